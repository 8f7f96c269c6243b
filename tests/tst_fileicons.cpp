/*
 * Tests the big-icon functions. getBigIcon and getCachedBigIcon turn a path into a pixmap,
 * platformFileTypeIcon and platformCachedFileTypeIcon name the theme icon chosen, and
 * isJumboIconFilled judges whether a 256-pixel picture uses its lower half. Fixture images are
 * written once in initTestCase, and launcher (.desktop) files name their own icons, some pointing
 * at FIFOs, devices, huge or packed files. Each read that could block runs on another thread, with
 * a writer ready to free it. Other tests require the cached road to match the full one, require
 * pixmaps to be shared per type and across threads, and run both roads at once from three threads.
 */
#include "support/hostileicons.h"
#include "support/logreader.h"
#include "support/testenv.h"

#include "engine/bigicon.h"
#include "platform/fileicons.h"
#include "platform/iconfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fenrot::test;

namespace {

void runOnNewThread(const std::function<void()>& work)
{
    // QThread::create wraps the callable and the thread is joined for up to 60 seconds. A QVERIFY
    // failing here returns from this helper, not from the calling test, which carries on.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    QVERIFY(thread->wait(60000));
}

QString fixtureDir()
{
    // A fixed folder under the test root, shared by every test and row, unlike the scratch folders
    // made per call.
    return TestEnv::instance().root() + "/iconfixture";
}

// Images a launcher may name, written once: a full 256x256 picture, one whose
// lower half is empty, and a small one.
void writeImages()
{
    QDir().mkpath(fixtureDir());
    QImage full(256, 256, QImage::Format_ARGB32);
    full.fill(QColor(200, 30, 30));
    QVERIFY(full.save(fixtureDir() + "/full.png"));
    QImage upper(256, 256, QImage::Format_ARGB32);
    upper.fill(Qt::transparent);
    QPainter(&upper).fillRect(0, 0, 256, 120, QColor(30, 200, 30));
    QVERIFY(upper.save(fixtureDir() + "/upper.png"));
    QImage small(32, 32, QImage::Format_ARGB32);
    small.fill(QColor(30, 30, 200));
    QVERIFY(small.save(fixtureDir() + "/small.png"));
    // Both vector fixtures come from packedSvg. bigIcon expects pure red at pixel (128, 200) of
    // either once drawn at 256.
    QVERIFY(writeFile(fixtureDir() + "/red.svg", packedSvg(0, 0)));
    QVERIFY(writeFile(fixtureDir() + "/red.svgz", packedSvg(0)));
}

bool hasVisiblePixel(const QImage& image)
{
    // Scans row by row and stops at the first pixel with any alpha. A null or fully transparent
    // image gives false.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestFileIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oleInitOncePerThread(); // first: the GUI thread has not called getBigIcon before
    void bigIcon_data();
    void bigIcon();
    void missingPathGetsTheUnknownIcon();
    void launcherIconOfNoRegularFile_data();
    void launcherIconOfNoRegularFile();
    void iconsOfOneTypeSharePixels();
    void launcherIconOnlyFromRegularFile_data();
    void launcherIconOnlyFromRegularFile();
    void launcherIconWithinBounds_data();
    void launcherIconWithinBounds();
    void cachedRoadGivesTheFullRoadsIcon_data();
    void cachedRoadGivesTheFullRoadsIcon();
    void concurrentCalls();
    void jumboFilled_data();
    void jumboFilled();
};

void TestFileIcons::initTestCase()
{
    makeUserIconFolder();
    writeImages();
}

void TestFileIcons::oleInitOncePerThread()
{
    // Starts non-null at 16 by 16, so the isNull check below proves getBigIcon returned a null
    // pixmap for the empty path.
    QPixmap empty(16, 16);
    // Keeps the expected debug line of the first initialisation out of the test output.
    QTest::ignoreMessage(QtDebugMsg, "getBigIcon----oleInit success");
    const QByteArray log = logDuring([&] {
        empty = getBigIcon(QString());
        getBigIcon(QString());
    });
    QVERIFY(empty.isNull());
    // Two calls on the GUI thread must initialise only once. This slot has to run first, before
    // any other test has called getBigIcon on this thread.
    QCOMPARE(log.count("oleInit success!"), 1);

    const QByteArray threads = logDuring([] {
        for (int i = 0; i < 2; ++i) {
            runOnNewThread([] {
                QVERIFY(getBigIcon(QString()).isNull());
                QVERIFY(getBigIcon(QString()).isNull());
            });
        }
        getBigIcon(QString());
    });
    // Each of the two new threads initialises once for its two calls. The GUI thread was already
    // initialised above and adds none, so the count is 2.
    QCOMPARE(threads.count("oleInit success!"), 2);
}

void TestFileIcons::bigIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // a null content makes a folder
    QTest::addColumn<int>("size");

    const QString images = fixtureDir();
    QTest::newRow("text") << "note.txt" << QByteArray("hello") << 256;
    // bigIcon overwrites these bytes with the real 32 by 32 small.png, so the file is a valid
    // picture. Its icon must still be 256 and fill its lower half.
    QTest::newRow("png picture") << "picture.png" << QByteArray("replaced") << 256;
    QTest::newRow("shell script") << "run.sh" << QByteArray("#!/bin/sh\n") << 256;
    QTest::newRow("folder") << "Folder" << QByteArray() << 256;
    // The explicit length 5 keeps the zero byte and the one after it in the content.
    QTest::newRow("unknown type") << "blob.zzqx" << QByteArray("\x01\x02\x03\x00\xff", 5) << 256;
    // The theme has this type at 48 and below only.
    QTest::newRow("signature") << "mail.sig" << QByteArray("x") << 48;
    // Up to 128: a 256 list would hold it small in its corner.
    QTest::newRow("awk script") << "tool.awk" << QByteArray("{ print }") << 48;
    // A launcher shows its own icon, not the one of launchers in general.
    QTest::newRow("launcher, theme icon of 48")
        << "a.desktop" << launcherText("application-pgp-signature") << 48;
    QTest::newRow("launcher, theme icon of 256")
        << "b.desktop" << launcherText("accessories-calculator") << 256;
    QTest::newRow("launcher, full 256 image")
        << "c.desktop" << launcherText(images + "/full.png") << 256;
    // upper.png is coloured only in rows 0 to 119, above the half a 256 icon must use, and this
    // row expects 48.
    QTest::newRow("launcher, 256 image empty below")
        << "d.desktop" << launcherText(images + "/upper.png") << 48;
    QTest::newRow("launcher, small image")
        << "e.desktop" << launcherText(images + "/small.png") << 48;
    // Drawn at the size asked for, as the theme's own scalable icons are.
    QTest::newRow("launcher, SVG image") << "g.desktop" << launcherText(images + "/red.svg") << 256;
    QTest::newRow("launcher, packed SVG image")
        << "h.desktop" << launcherText(images + "/red.svgz") << 256;
    QTest::newRow("launcher, unknown icon name")
        << "f.desktop" << launcherText("no-such-icon-anywhere") << 256;
}

void TestFileIcons::bigIcon()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, size);
    const QString path = TestEnv::instance().makeScratchDir("icon") + "/" + name;
    // A null QByteArray marks the folder row. An empty but non-null one would be written as an
    // empty file.
    if (content.isNull()) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(writeFile(path, content));
        // Replaces the placeholder bytes, so a file named .png also holds a valid picture.
        if (path.endsWith(".png")) {
            QVERIFY(QImage(fixtureDir() + "/small.png").save(path));
        }
    }

    const QPixmap icon = getBigIcon(path);
    QCOMPARE(icon.size(), QSize(size, size));
    const QImage image = icon.toImage();
    // Only 256 icons must fill their lower half; smaller sizes need just one visible pixel.
    if (size == 256) {
        QVERIFY(isJumboIconFilled(image));
    } else {
        QVERIFY(hasVisiblePixel(image));
    }
    const QHash<QString, QColor> centres{
        {"c.desktop", QColor(200, 30, 30)}, {"g.desktop", Qt::red}, {"h.desktop", Qt::red}};
    if (centres.contains(name)) {
        // Pixel (128, 200) lies in the lower half, where full.png is (200, 30, 30) and both SVGs
        // are pure red. This shows the launcher's own image is drawn at full size.
        QCOMPARE(image.pixelColor(128, 200), centres.value(name));
    }
}

void TestFileIcons::missingPathGetsTheUnknownIcon()
{
    const QString dir = TestEnv::instance().makeScratchDir("missing");
    QVERIFY(writeFile(dir + "/blob.zzqx", QByteArray("\x01\x02\x00", 3)));
    const QImage unknown = getBigIcon(dir + "/blob.zzqx").toImage();
    const QImage missing = getBigIcon(dir + "/not-here.txt").toImage();
    QCOMPARE(missing.size(), QSize(256, 256));
    // A path that does not exist gets the same pixels as an unclaimed type, and a folder's icon
    // must differ from both.
    QCOMPARE(missing, unknown);
    QVERIFY(missing != getBigIcon(dir).toImage());
}

void TestFileIcons::launcherIconOfNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to a FIFO") << "link";
    QTest::newRow("a folder") << "folder";
}

void TestFileIcons::launcherIconOfNoRegularFile()
{
    QFETCH(QString, kind);
    const QString dir = TestEnv::instance().makeScratchDir("noregular");
    const QString fifo = dir + "/icon.png";
    // The FIFO is made in every row, though only the fifo and link rows name it as the icon.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString named = fifo;
    if (kind == "link") {
        named = dir + "/link.png";
        QVERIFY(QFile::link(fifo, named));
    } else if (kind == "folder") {
        named = dir + "/folder.png";
        QVERIFY(QDir().mkpath(named));
    }
    QVERIFY(writeFile(dir + "/app.desktop", launcherText(named)));
    QVERIFY(writeFile(dir + "/plain.desktop", launcherText("no-such-icon-anywhere")));

    // A read of the FIFO would wait for a writer forever: the icon comes from
    // another thread, and a writer frees it should it wait.
    QImage icon;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { icon = getBigIcon(dir + "/app.desktop").toImage(); }));
    thread->start();
    const bool done = thread->wait(10000);
    if (!done) {
        // A blocking open for writing returns once the stuck reader has the FIFO open. Closing it
        // at once gives that reader end of file, so the thread can end before the failure is
        // reported.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        ::close(writer);
        thread->wait();
    }
    // done is false only when the read still had not finished after ten seconds.
    QVERIFY2(done, "the icon was read from a FIFO");
    // The launcher's own icon cannot be read: it shows as a launcher
    // without one does.
    QCOMPARE(icon, getBigIcon(dir + "/plain.desktop").toImage());
}

void TestFileIcons::iconsOfOneTypeSharePixels()
{
    const QString dir = TestEnv::instance().makeScratchDir("shared");
    QVERIFY(writeFile(dir + "/a.txt", "a"));
    QVERIFY(writeFile(dir + "/b.txt", "b"));
    QVERIFY(writeFile(dir + "/c.sig", "c"));
    QVERIFY(writeFile(dir + "/d.sig", "d"));
    const QPixmap a = getBigIcon(dir + "/a.txt");
    // Equal cache keys mean one shared pixmap for two files of the same type, not just equal
    // pixels.
    QCOMPARE(getBigIcon(dir + "/b.txt").cacheKey(), a.cacheKey());
    QCOMPARE(getBigIcon(dir + "/c.sig").cacheKey(), getBigIcon(dir + "/d.sig").cacheKey());
    qint64 onWorker = 0;
    runOnNewThread([&] { onWorker = getBigIcon(dir + "/b.txt").cacheKey(); });
    // A worker thread gets the very pixmap the GUI thread got for b.txt.
    QCOMPARE(onWorker, a.cacheKey());
}

void TestFileIcons::launcherIconOnlyFromRegularFile_data()
{
    QTest::addColumn<QString>("icon"); // %D is the case's folder
    QTest::newRow("named pipe") << "%D/pipe.png";
    // /dev/zero is a character device whose reads never reach an end, so it can never be read
    // whole as a picture.
    QTest::newRow("device") << "/dev/zero";
}

void TestFileIcons::launcherIconOnlyFromRegularFile()
{
    QFETCH(QString, icon);
    const QString dir = TestEnv::instance().makeScratchDir("pipe");
    const QString pipe = dir + "/pipe.png";
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(writeFile(dir + "/a.desktop", launcherText(icon.replace("%D", dir))));
    QVERIFY(writeFile(dir + "/b.desktop", launcherText("no-such-icon-anywhere")));
    QImage image;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { image = getBigIcon(dir + "/a.desktop").toImage(); }));
    thread->start();
    // Taking ten seconds or more counts as stuck on the pipe or device.
    if (!thread->wait(10000)) {
        // Let a reader stuck on the pipe go before failing.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
        QVERIFY(thread->wait(60000));
        QFAIL("the launcher's icon was read from something that is not a regular file");
    }
    // The launcher shows the icon of launchers in general.
    QCOMPARE(image, getBigIcon(dir + "/b.desktop").toImage());
}

void TestFileIcons::launcherIconWithinBounds_data()
{
    QTest::addColumn<QString>("icon"); // %D is the case's folder
    QTest::addColumn<QString>("reason");

    const QString notPlain = "neither a plain name nor an absolute path";
    // These reasons are the exact texts the log line must end with, built from the same limits the
    // code under test uses.
    const QString tooLong = "longer than " + QString::number(kMaxIconFileBytes) + " bytes";
    const QString unpacksLong =
        "unpacks to more than " + QString::number(kMaxIconFileBytes) + " bytes";
    QTest::newRow("name climbing to a FIFO") << climbingIconName("%D/evil") << notPlain;
    QTest::newRow("name climbing to a picture") << climbingIconName("%D/picture") << notPlain;
    QTest::newRow("huge sparse file") << "%D/huge.svg" << tooLong;
    QTest::newRow("packed SVG that unpacks to 16 MiB") << "%D/bomb.svgz" << unpacksLong;
    // The contents choose the reader, whatever the name says.
    QTest::newRow("packed SVG named as a PNG") << "%D/bomb.png" << unpacksLong;
    QTest::newRow("SVG packed twice") << "%D/twice.svgz"
                                      << "packed twice";
    QTest::newRow("packed SVG cut short") << "%D/cut.svgz"
                                          << "damaged gzip data";
    QTest::newRow("picture of 3000 x 3000")
        << "%D/large.png"
        << "more than " + QString::number(kMaxIconPixels) + " pixels";
}

void TestFileIcons::launcherIconWithinBounds()
{
    QFETCH(QString, icon);
    QFETCH(QString, reason);
    const QString dir = TestEnv::instance().makeScratchDir("bounds");
    // Every row builds every fixture in its own scratch folder, so each icon string only has to
    // agree with these file names.
    QCOMPARE(::mkfifo(QFile::encodeName(dir + "/evil.png").constData(), 0600), 0);
    QVERIFY(QFile::copy(fixtureDir() + "/full.png", dir + "/picture.png"));
    QFile huge(dir + "/huge.svg");
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write(packedSvg(0, 0));
    // 256 << 20 is 268435456 bytes, 256 MiB. resize extends the small real SVG, so nearly all of
    // the file is a hole.
    QVERIFY(huge.resize(qint64(256) << 20));
    huge.close();
    // 16 << 20 is 16777216 bytes, the 16 MiB of the row name. bomb.png is a byte-for-byte copy
    // under a PNG name.
    QVERIFY(writeFile(dir + "/bomb.svgz", packedSvg(16 << 20)));
    QVERIFY(QFile::copy(dir + "/bomb.svgz", dir + "/bomb.png"));
    QVERIFY(writeFile(dir + "/twice.svgz", packedSvg(16 << 20, 2)));
    // Keeps only the first 40 bytes of a packed SVG, so its gzip data ends early.
    QVERIFY(writeFile(dir + "/cut.svgz", packedSvg(0).left(40)));
    // 3000 by 3000 is 9,000,000 pixels.
    QImage large(3000, 3000, QImage::Format_RGB32);
    large.fill(Qt::red);
    QVERIFY(large.save(dir + "/large.png"));
    // The replaced string is also the one quoted in the expected log line below.
    icon.replace("%D", dir);
    const QString app = dir + "/app.desktop";
    QVERIFY(writeFile(app, launcherText(icon)));
    QVERIFY(writeFile(dir + "/plain.desktop", launcherText("no-such-icon-anywhere")));

    // Both roads, off the test's thread: a read that waits is freed and fails.
    QImage full;
    QImage cached;
    // Watches evil.png. A true result from stop() below fails the test as a read from the FIFO.
    FifoRelease release(dir + "/evil.png");
    const QByteArray log = logDuring([&] {
        runOnNewThread([&] {
            full = getBigIcon(app).toImage();
            // Both roads run on one worker thread, and each must log its refusal once.
            cached = getCachedBigIcon(QFileInfo(app)).toImage();
        });
    });
    QVERIFY2(!release.stop(), "the icon was read from a FIFO");
    // A refused icon shows as a launcher without one does, and says why.
    const QImage fallback = getBigIcon(dir + "/plain.desktop").toImage();
    QVERIFY(full == fallback);
    QVERIFY(cached == fallback);
    const QByteArray line = logLine("Warning", "MyLog getBigIcon icon not used: " + icon + " in " +
                                                   app + " (" + reason + ")");
    // Once from getBigIcon and once from getCachedBigIcon, so the exact line must appear exactly
    // twice.
    QCOMPARE(log.count(line), 2);
}

void TestFileIcons::cachedRoadGivesTheFullRoadsIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, folder, fifo, link (to "photo.png"), none
    QTest::addColumn<QByteArray>("content");

    // png and gzip hold the leading bytes used as file contents. They let rows check whether
    // contents or the name chooses the icon.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const QByteArray gzip("\x1f\x8b\x08\0\0\0\0\0", 8);
    // In this order, so that what one row leaves in the cache meets the next.
    QTest::newRow("text") << "plain.txt"
                          << "file" << QByteArray("hello");
    QTest::newRow("suffix in capitals") << "SHOUT.TXT"
                                        << "file" << QByteArray("hello");
    QTest::newRow("whole name claimed") << "CMakeLists.txt"
                                        << "file" << QByteArray("project(x)");
    QTest::newRow("two suffixes") << "archive.tar.gz"
                                  << "file" << gzip;
    QTest::newRow("the last of them") << "plain.gz"
                                      << "file" << gzip;
    QTest::newRow("no suffix, text") << "README"
                                     << "file" << QByteArray("read me\n");
    QTest::newRow("no suffix, picture") << "notes"
                                        << "file" << png;
    QTest::newRow("suffix over contents") << "photo.png"
                                          << "file" << QByteArray("not a picture");
    QTest::newRow("unclaimed suffix, picture") << "blob.zzqx"
                                               << "file" << png;
    QTest::newRow("unclaimed suffix, text") << "other.zzqx"
                                            << "file" << QByteArray("words\n");
    QTest::newRow("C source") << "source.c"
                              << "file" << QByteArray("int x;");
    QTest::newRow("C++ source by case") << "source.C"
                                        << "file" << QByteArray("int x;");
    QTest::newRow("manual page") << "manual.1"
                                 << "file" << QByteArray(".TH X 1\n");
    QTest::newRow("backup") << "plain.txt~"
                            << "file" << QByteArray("hello");
    QTest::newRow("folder") << "Folder"
                            << "folder" << QByteArray();
    QTest::newRow("folder with a suffix") << "folder.txt"
                                          << "folder" << QByteArray();
    QTest::newRow("launcher, own icon") << "app.desktop"
                                        << "file" << launcherText("accessories-calculator");
    QTest::newRow("launcher, own image") << "image.desktop"
                                         << "file" << launcherText(fixtureDir() + "/full.png");
    QTest::newRow("launcher, no icon") << "bare.desktop"
                                       << "file" << QByteArray("[Desktop Entry]\n");
    // Nothing is created for this row, so both roads must agree on a path that does not exist.
    QTest::newRow("missing") << "missing.txt"
                             << "none" << QByteArray();
    QTest::newRow("named pipe") << "pipe.txt"
                                << "fifo" << QByteArray();
    // The link points at photo.png, written by the earlier "suffix over contents" row in the same
    // fixed folder, so this row needs the rows before it.
    QTest::newRow("link to a file") << "link.txt"
                                    << "link" << QByteArray();
}

void TestFileIcons::cachedRoadGivesTheFullRoadsIcon()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    // A fixed folder, not a scratch one, so the files and the cache filled by earlier rows remain
    // for later ones.
    const QString dir = TestEnv::instance().root() + "/cachedroad";
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    if (kind == "file") {
        QVERIFY(writeFile(path, content));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "link") {
        QVERIFY(QFile::link(dir + "/photo.png", path));
    }

    // The full road's theme icon name and picture are the reference that every cached call below
    // must match.
    const QString fullName = platformFileTypeIcon(path).name();
    const QImage full = getBigIcon(path).toImage();
    QVERIFY(!full.isNull());
    // Twice: once filling the cache, once answered from it.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(platformCachedFileTypeIcon(QFileInfo(path)).name(), fullName);
        QVERIFY(getCachedBigIcon(QFileInfo(path)).toImage() == full);
        if (kind == "file" || kind == "folder") {
            // Told what is there, the look-up gives the same without a look.
            QCOMPARE(platformCachedFileTypeIcon(path, kind == "folder").name(), fullName);
            QVERIFY(getCachedBigIcon(path, kind == "folder").toImage() == full);
        }
    }
}

void TestFileIcons::concurrentCalls()
{
    const QString dir = TestEnv::instance().makeScratchDir("concurrent");
    // Five file types and one folder; each file is written with the single byte "x".
    const QStringList names{"a.txt", "b.png", "c.sig", "d.awk", "e.zzqx", "Folder"};
    QStringList paths;
    for (const QString& name : names) {
        paths << dir + "/" + name;
        QVERIFY(name == QLatin1String("Folder") ? QDir().mkpath(paths.last())
                                                : writeFile(paths.last(), "x"));
    }
    QList<QImage> expected;
    // The expected pixels are taken first on the GUI thread, before any calls run at the same
    // time.
    for (const QString& path : qAsConst(paths)) {
        expected << getBigIcon(path).toImage();
    }
    auto work = [&](QList<QImage>* results) {
        for (int round = 0; round < 20; ++round) {
            for (const QString& path : qAsConst(paths)) {
                // Even rounds use the full road and odd rounds the cached one, so each thread
                // mixes both. 20 rounds of 6 paths give 120 results per list.
                results->append(round % 2 ? getCachedBigIcon(QFileInfo(path)).toImage()
                                          : getBigIcon(path).toImage());
            }
        }
    };
    QList<QImage> first;
    QList<QImage> second;
    QList<QImage> gui;
    std::unique_ptr<QThread> one(QThread::create(work, &first));
    std::unique_ptr<QThread> two(QThread::create(work, &second));
    // The start-up's preparation runs beside the load's first look-ups.
    std::unique_ptr<QThread> prepare(QThread::create(platformPrepareFileIcons));
    // Started before the workers, so the preparation is still running as the workers' first
    // look-ups begin.
    prepare->start();
    one->start();
    two->start();
    // The GUI thread does the same work alongside the two workers, then waits for all three
    // threads.
    work(&gui);
    QVERIFY(one->wait(60000));
    QVERIFY(two->wait(60000));
    QVERIFY(prepare->wait(60000));
    for (const QList<QImage>* results : {&first, &second, &gui}) {
        QCOMPARE(results->size(), 20 * paths.size());
        for (int i = 0; i < results->size(); ++i) {
            // Result i belongs to path i % 6. For example, result 13 is paths[1], b.png, from
            // round 2.
            QVERIFY(results->at(i) == expected.at(i % paths.size()));
        }
    }
}

void TestFileIcons::jumboFilled_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("filled");

    // Returns a transparent 256 by 256 image, premultiplied unless another format is given.
    auto canvas = [](QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
        QImage image(256, 256, format);
        image.fill(Qt::transparent);
        return image;
    };
    // The image is taken by value, so each row gets its own copy with one pixel set.
    auto with = [](QImage image, int x, int y, const QColor& colour) {
        image.setPixelColor(x, y, colour);
        return image;
    };
    QImage whiteBelow = canvas();
    // Rows 129 to 255 are white, the whole lower part, yet white alone must not count as filled.
    QPainter(&whiteBelow).fillRect(0, 129, 256, 127, Qt::white);
    QImage blackBelow = canvas(QImage::Format_RGB32);
    blackBelow.fill(Qt::black);
    QImage smallInCorner = canvas();
    QPainter(&smallInCorner).fillRect(0, 0, 48, 48, QColor(10, 120, 220));

    QTest::newRow("null") << QImage() << false;
    QTest::newRow("transparent") << canvas() << false;
    QTest::newRow("small icon in the corner") << smallInCorner << false;
    QTest::newRow("white lower half") << whiteBelow << false;
    QTest::newRow("black everywhere") << blackBelow << false;
    // Marks the boundary. At height 256 a colour in row 128 does not count and one in row 129
    // does. At height 5 below, row 2 does not and row 3 does.
    QTest::newRow("colour in row 128 only") << with(canvas(), 100, 128, Qt::red) << false;
    QTest::newRow("colour in row 129") << with(canvas(), 0, 129, Qt::red) << true;
    QTest::newRow("colour in the last pixel") << with(canvas(), 255, 255, Qt::green) << true;
    // Grey and yellow count as colour, while plain white and plain black do not.
    QTest::newRow("grey") << with(canvas(), 7, 200, QColor(128, 128, 128)) << true;
    QTest::newRow("yellow (two bytes 0xFF)") << with(canvas(), 7, 200, Qt::yellow) << true;
    // Colour under zero alpha is not seen; a half transparent white is grey.
    QTest::newRow("transparent red, unpremultiplied")
        << with(canvas(QImage::Format_ARGB32), 7, 200, QColor(255, 0, 0, 0)) << false;
    QTest::newRow("half transparent white")
        << with(canvas(), 7, 200, QColor(255, 255, 255, 128)) << true;
    // An RGB32 image of odd height 5, all black, so only the one red pixel can count.
    QImage odd(5, 5, QImage::Format_RGB32);
    odd.fill(Qt::black);
    QTest::newRow("height 5, colour in row 2") << with(odd, 4, 2, Qt::red) << false;
    QTest::newRow("height 5, colour in row 3") << with(odd, 4, 3, Qt::red) << true;
}

void TestFileIcons::jumboFilled()
{
    QFETCH(QImage, image);
    QFETCH(bool, filled);
    QCOMPARE(isJumboIconFilled(image), filled);
}

FENROT_TEST_MAIN(TestFileIcons)
#include "tst_fileicons.moc"
