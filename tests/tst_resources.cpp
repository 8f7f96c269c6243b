/*
 * Checks the compiled-in resource file against the rest of the program. A fixed table gives every
 * picture with its expected size, and data-driven slots load each one, check that it is not flat,
 * and probe chosen pixels for clear or solid alpha. The table, the image folder on disk, the
 * resource file and the output of the image generator must all hold the same set of paths. A small
 * scanner pulls resource references out of quoted literals in the sources and the style sheet so
 * that each can be checked to exist. The application style sheet is applied to a translucent menu
 * and the rendered pixels are checked.
 */
#include "support/testenv.h"
#include "support/testpaths.h"

#include <QDirIterator>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace fenrot::test;

namespace {

// Taken while the test program's own statics are built, before main: the
// library's resource file must already be registered by then.
const bool g_styleSheetBeforeMain = QFile::exists(QStringLiteral(":/qss/app.qss"));

// One row of the picture table: a resource path and the width and height that loading it must
// yield.
struct ImageEntry
{
    const char* path;
    int width;
    int height;
};

// Every picture the program loads, at the size its drawing code relies on.
const ImageEntry kImages[] = {
    {":/images/imgs/rootnode.png", 66, 76},
    {":/images/imgs/hoverlight.png", 168, 170},
    {":/images/imgs/upPoint.png", 16, 7},
    {":/images/imgs/downPoint.png", 16, 7},
    {":/images/imgs/msg_bg.png", 222, 122},
    {":/images/imgs/msg_ok_default.png", 72, 26},
    {":/images/imgs/msg_ok_hover.png", 72, 26},
    {":/images/imgs/msg_cancel_default.png", 72, 26},
    {":/images/imgs/msg_cancel_hover.png", 72, 26},
    {":/images/imgs/newGrid_default.png", 20, 20},
    {":/images/imgs/removeGrid_default.png", 20, 20},
    {":/images/imgs/opacity_background.png", 224, 54},
    {":/images/imgs/subtract_opactiy_defalut.png", 25, 25},
    {":/images/imgs/subtract_opacity_hover.png", 25, 25},
    {":/images/imgs/add_opactiy_defalut.png", 25, 25},
    {":/images/imgs/add_opacity_hover.png", 25, 25},
    {":/images/thirdImages/main_bg.png", 1920, 1080},
    {":/images/thirdImages/main_bg_light.png", 1920, 1080},
    {":/images/thirdImages/scaleplate.png", 1920, 1080},
    {":/images/thirdImages/left_bg.png", 960, 1080},
    {":/images/thirdImages/right_bg.png", 960, 1080},
    {":/images/thirdImages/itemshadow.png", 300, 300},
    {":/images/thirdImages/rolldirection.png", 143, 54},
    {":/images/splashImgs/background.png", 1200, 720},
    {":/images/splashImgs/dynamicPoint.png", 20, 20},
    {":/images/splashImgs/handle.png", 63, 74},
    {":/images/splashImgs/logo.png", 76, 76},
    {":/images/splashImgs/logoHexagon.png", 91, 105},
    {":/images/splashImgs/mouse.png", 19, 71},
    {":/images/splashImgs/mouseLine.png", 238, 47},
    {":/images/splashImgs/mouseNight.png", 25, 27},
    {":/images/splashImgs/nextBtn_default.png", 32, 32},
    {":/images/splashImgs/nextBtn_hover.png", 32, 32},
    {":/images/splashImgs/nodeBG.png", 122, 116},
    {":/images/splashImgs/noSelectRound.png", 17, 17},
    {":/images/splashImgs/preBtn_default.png", 32, 32},
    {":/images/splashImgs/preBtn_hover.png", 32, 32},
    {":/images/splashImgs/RMenu.png", 209, 142},
    {":/images/splashImgs/rootNode.png", 91, 105},
    {":/images/splashImgs/scrollBar.png", 5, 186},
    {":/images/splashImgs/selectAllItem_default.png", 15, 15},
    {":/images/splashImgs/selectAllItem_hover.png", 15, 15},
    {":/images/splashImgs/selectBoxBG.png", 252, 384},
    {":/images/splashImgs/selectItemChecked_default.png", 17, 17},
    {":/images/splashImgs/zelnorprompt.png", 172, 15},
};

// Top-level source folders, relative to the source tree, whose .cpp and .h files codePathsResolve
// scans for resource references.
const char* const kSourceDirs[] = {"app",     "window", "cells",    "engine",  "log",
                                   "dialogs", "guide",  "carousel", "platform"};

// What a source text asks of the resource file: full ":/" paths (also inside
// longer literals such as "url(:/...)"), folders ending in "/" that names are
// appended to, and bare image names that may be appended to those folders.
struct ResourceRefs
{
    QStringList paths;
    QStringList folders;
    QStringList names;
};

// Finds every double-quoted literal in the text, then looks for ":/" references inside each
// literal's body. A whole body that is a bare image or style sheet name is also kept. Text outside
// quotes is never looked at, which is why the style sheet is quoted before it is scanned.
ResourceRefs findResourceRefs(const QString& text)
{
    // A quoted literal: any run of characters other than a quote, a backslash or a newline, or a
    // backslash followed by any character, so an escaped quote such as a\"b stays inside one
    // literal.
    static const QRegularExpression literal(QString::fromUtf8("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression ref(
        QString::fromUtf8("(?:^|[^A-Za-z0-9_]):(/[A-Za-z0-9_./-]*)"));
    // Anchored at both ends, so the whole literal must be one name: "logo.png" matches, while
    // "a.png b" (blank) and "x.txt" (extension not listed) do not.
    static const QRegularExpression name(
        QString::fromUtf8("^[A-Za-z0-9_]+\\.(?:png|gif|jpg|qss)$"));
    ResourceRefs refs;
    auto literals = literal.globalMatch(text);
    while (literals.hasNext()) {
        const QString body = literals.next().captured(1);
        auto hits = ref.globalMatch(body);
        while (hits.hasNext()) {
            // Adds back the colon that the capture leaves out. A path ending in "/" counts as a
            // folder, so ":/images/splashImgs/" goes to folders and ":/images/imgs/a.png" goes to
            // paths.
            const QString path = QLatin1Char(':') + hits.next().captured(1);
            (path.endsWith(QLatin1Char('/')) ? refs.folders : refs.paths).append(path);
        }
        // Checked on the literal's body whether or not it held a path, so a literal is kept as a
        // name only when it is nothing but the name.
        if (name.match(body).hasMatch()) {
            refs.names.append(body);
        }
    }
    return refs;
}

// The table's paths as a set, for comparing with the paths found on disk, in the resource file and
// in the generator output; a row listed twice would count only once here.
QSet<QString> statedPaths()
{
    QSet<QString> paths;
    for (const ImageEntry& e : kImages) {
        paths.insert(QString::fromLatin1(e.path));
    }
    return paths;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void registeredBeforeMain();
    void images_data();
    void images();
    void imageShapes_data();
    void imageShapes();
    void everyImageListed();
    void generatorRedraws();
    void refScanner_data();
    void refScanner();
    void codePathsResolve();
    void styleSheetStylesMenus();
};

// Apart from the flag taken before main, the three image folders must exist as folders inside the
// resource file.
void TestResources::registeredBeforeMain()
{
    QVERIFY(g_styleSheetBeforeMain);
    QVERIFY(QDir(QStringLiteral(":/images/imgs/")).exists());
    QVERIFY(QDir(QStringLiteral(":/images/thirdImages/")).exists());
    QVERIFY(QDir(QStringLiteral(":/images/splashImgs/")).exists());
}

// One test row per table entry, tagged with its resource path, so a failure names the picture.
void TestResources::images_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const ImageEntry& e : kImages) {
        QTest::newRow(e.path) << QString::fromLatin1(e.path) << QSize(e.width, e.height);
    }
}

// Loads one picture, fails with its path if it cannot be read, and compares its size with the
// table.
void TestResources::images()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // A null QImage means the path is absent or the data could not be decoded.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    // A picture that came out blank or flat would still load at its size.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Every pixel is compared with the top-left one; the scan stops on the first row holding any
    // different pixel. Converting to ARGB32 first gives each pixel as one QRgb, so a scan line can
    // be read as an array of them.
    const QRgb first = argb.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < argb.height() && !drawn; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        drawn = std::any_of(line, line + argb.width(), [&](QRgb c) { return c != first; });
    }
    QVERIFY2(drawn, qPrintable(path));
}

// The guide tests presses against the alpha of its pictures, and a few
// pictures are laid over others: where they must be clear or solid.
void TestResources::imageShapes_data()
{
    // Each row is a picture, a pixel inside it, and whether that pixel's alpha must be above zero
    // (solid) or exactly zero (clear).
    QTest::addColumn<QString>("path");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("solid");

    // Points on rootNode.png, which is 91 by 105: (2,2) and (88,102) lie near opposite corners,
    // and (45,52) is close to its centre.
    const QString root = ":/images/splashImgs/rootNode.png";
    QTest::newRow("root corner is clear") << root << QPoint(2, 2) << false;
    QTest::newRow("root bottom corner is clear") << root << QPoint(88, 102) << false;
    QTest::newRow("root centre is solid") << root << QPoint(45, 52) << true;
    QTest::newRow("logo centre is solid")
        << ":/images/splashImgs/logo.png" << QPoint(38, 38) << true;
    QTest::newRow("menu first row, left")
        << ":/images/splashImgs/RMenu.png" << QPoint(3, 3) << true;
    QTest::newRow("menu first row, right")
        << ":/images/splashImgs/RMenu.png" << QPoint(200, 30) << true;
    QTest::newRow("shadow centre is clear")
        << ":/images/thirdImages/itemshadow.png" << QPoint(150, 150) << false;
    // itemshadow.png is 300 by 300. Its centre at (150,150) must be clear, while (60,150) lies 90
    // pixels left of the centre and must be solid.
    QTest::newRow("shadow at card edge")
        << ":/images/thirdImages/itemshadow.png" << QPoint(60, 150) << true;
    QTest::newRow("node image corner is clear")
        << ":/images/imgs/rootnode.png" << QPoint(1, 1) << false;
    QTest::newRow("node image centre") << ":/images/imgs/rootnode.png" << QPoint(32, 37) << true;
    QTest::newRow("hover light fades out")
        << ":/images/imgs/hoverlight.png" << QPoint(0, 0) << false;
}

// Reads only the alpha of the chosen pixel. A solid point needs any alpha above zero, and a clear
// point needs exactly zero.
void TestResources::imageShapes()
{
    QFETCH(QString, path);
    QFETCH(QPoint, point);
    QFETCH(bool, solid);
    const QImage image(path);
    QVERIFY(!image.isNull());
    const int alpha = qAlpha(image.pixel(point));
    if (solid) {
        QVERIFY2(alpha > 0, qPrintable(QString::number(alpha)));
    } else {
        QCOMPARE(alpha, 0);
    }
}

// The folder on disk, the resource file and the table above hold the same
// pictures, so a new picture cannot slip in without a stated size.
void TestResources::everyImageListed()
{
    // Each path on disk is mapped into resource form by cutting the disk root and adding a colon:
    // "<source>/resources/images/imgs/a.png" becomes ":/images/imgs/a.png". Both comparisons must
    // hold, so a file that is missing from the table, from disk or from the resource file fails
    // one of them.
    const QSet<QString> stated = statedPaths();
    const QString diskRoot = QStringLiteral(FENROT_SOURCE_DIR "/resources");
    QDirIterator onDisk(diskRoot + "/images", QDir::Files, QDirIterator::Subdirectories);
    QSet<QString> disk;
    while (onDisk.hasNext()) {
        disk.insert(":" + onDisk.next().mid(diskRoot.size()));
    }
    QDirIterator inResource(QStringLiteral(":/images"), QDir::Files, QDirIterator::Subdirectories);
    QSet<QString> resource;
    while (inResource.hasNext()) {
        resource.insert(inResource.next());
    }
    QCOMPARE(disk, stated);
    QCOMPARE(resource, stated);
}

// The committed pictures can be drawn again: the generator writes the same
// set of files at the same sizes.
void TestResources::generatorRedraws()
{
    // Runs the generator into a fresh scratch folder and waits up to 120000 ms (two minutes). It
    // must end normally with exit code zero before its output is read.
    const QString out = TestEnv::instance().makeScratchDir("redraw");
    QProcess generator;
    generator.start(binPath("makeimages"), {out});
    QVERIFY(generator.waitForFinished(120000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(generator.exitCode(), 0);

    // Each generated file is mapped to its resource path the same way as in everyImageListed, and
    // its size must match the compiled-in picture. The set of generated paths must then equal the
    // table's paths.
    QSet<QString> drawn;
    QDirIterator it(out + "/images", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString path = ":" + file.mid(out.size());
        drawn.insert(path);
        QCOMPARE(QImage(file).size(), QImage(path).size());
    }
    QCOMPARE(drawn, statedPaths());
}

void TestResources::refScanner_data()
{
    // Each row gives a piece of source text and the paths, folders and names the scanner must
    // return, in order of appearance.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("plain literal")
        << "QPixmap p(\":/images/imgs/msg_bg.png\");" << QStringList{":/images/imgs/msg_bg.png"}
        << QStringList() << QStringList();
    QTest::newRow("inside a style sheet")
        << "b->setStyleSheet(\"x{background-image:url(:/images/imgs/a.png);}y{border-image:url(:/"
           "b.png)}\");"
        << QStringList{":/images/imgs/a.png", ":/b.png"} << QStringList() << QStringList();
    QTest::newRow("folder and names")
        << "const QString dir = \":/images/splashImgs/\"; load(dir + \"logo.png\"); f(\"x.txt\");"
        << QStringList() << QStringList{":/images/splashImgs/"} << QStringList{"logo.png"};
    // None of these may match: a drive letter before the colon, a colon after "http", an escaped
    // quote that keeps "b:/c" inside one literal with a letter before the colon, and a name with a
    // blank.
    QTest::newRow("not resources")
        << "open(\"C:/Users/x\"); url(\"http://host/a.png\"); s = \"a\\\"b:/c\"; t = \"a.png b\";"
        << QStringList() << QStringList() << QStringList();
}

void TestResources::refScanner()
{
    QFETCH(QString, source);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, names);
    const ResourceRefs refs = findResourceRefs(source);
    QCOMPARE(refs.paths, paths);
    QCOMPARE(refs.folders, folders);
    QCOMPARE(refs.names, names);
}

// Every resource the code names must be in the resource file. Names built
// from a folder and a file name are checked against the folders that the
// same source file names.
void TestResources::codePathsResolve()
{
    // Gathers every .cpp and .h file below the listed folders, then adds the style sheet from the
    // source tree.
    QStringList files;
    for (const char* dir : kSourceDirs) {
        QDirIterator it(QStringLiteral(FENROT_SOURCE_DIR "/") + dir, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
    }
    files.append(QStringLiteral(FENROT_SOURCE_DIR "/resources/qss/app.qss"));

    QStringList missing;
    for (const QString& file : files) {
        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        QString text = QString::fromUtf8(f.readAll());
        // In a style sheet, url(:/x.png) is wrapped to read "url(:/x.png)" so the scanner sees it
        // as a literal. Arguments that hold a quote are left alone by the pattern.
        if (file.endsWith(".qss")) {
            // A style sheet's url() arguments are not quoted; quote them.
            text.replace(QRegularExpression(QString::fromUtf8("url\\(([^)\"]*)\\)")),
                         QStringLiteral("\"url(\\1)\""));
        }
        // Paths are checked with QFileInfo against the resource file, and folders must be folders
        // there. Every failure is collected, so one run reports all of them.
        const ResourceRefs refs = findResourceRefs(text);
        for (const QString& path : refs.paths) {
            if (!QFileInfo(path).isFile()) {
                missing.append(file + ": " + path);
            }
        }
        for (const QString& folder : refs.folders) {
            if (!QFileInfo(folder).isDir()) {
                missing.append(file + ": " + folder);
            }
        }
        // Bare names are only checked in files that also name a folder, because a name is only
        // taken as a resource when it is joined to one.
        if (refs.folders.isEmpty()) {
            continue;
        }
        // A name passes if it exists as a file under any folder named in the same source file:
        // with folder ":/images/splashImgs/" and name "logo.png", ":/images/splashImgs/logo.png"
        // must exist.
        for (const QString& name : refs.names) {
            const bool found =
                std::any_of(refs.folders.cbegin(), refs.folders.cend(), [&](const QString& folder) {
                    return QFileInfo(folder + name).isFile();
                });
            if (!found) {
                missing.append(file + ": " + name + " in " + refs.folders.join(", "));
            }
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
}

namespace {

// Messages gathered by collectStyleWarnings while the style sheet is applied and the menu is
// rendered.
QStringList g_styleWarnings;

// Keeps warnings, critical and fatal messages and drops debug and info, so any complaint Qt makes
// about the style sheet fails the test.
void collectStyleWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        g_styleWarnings.append(text);
    }
}

} // namespace

// Applies the style sheet read from the resource file to the whole application, renders a two-item
// menu twice (with no item active and with the second one active), and checks font, text colour,
// border, background and highlight from the pixels.
void TestResources::styleSheetStylesMenus()
{
    QFile file(QStringLiteral(":/qss/app.qss"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(file.readAll());
    QVERIFY(!sheet.trimmed().isEmpty());

    g_styleWarnings.clear();
    // The previous handler is kept so it can be put back. No check runs between installing and
    // restoring, so the handler is always restored, and the failure message of the QVERIFY2 below
    // goes through the usual handler.
    const QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
    qApp->setStyleSheet(sheet);

    // The program's menus are translucent windows; render one the same way.
    QMenu menu;
    // Both renders go into images filled with transparent pixels, so the menu's translucent
    // background keeps its alpha in the result.
    menu.setAttribute(Qt::WA_TranslucentBackground);
    menu.addAction(QStringLiteral("新建收纳格"));
    QAction* second = menu.addAction(QStringLiteral("重命名"));
    menu.ensurePolished();
    menu.adjustSize();
    QImage plain(menu.size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    menu.render(&plain);
    menu.setActiveAction(second);
    QImage selected(menu.size(), QImage::Format_ARGB32_Premultiplied);
    selected.fill(Qt::transparent);
    menu.render(&selected);
    // Restored only after polishing and both renders, because these steps are where style sheet
    // warnings would appear.
    qInstallMessageHandler(previous);
    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join('\n')));

    // Font and text colour.
    QCOMPARE(menu.font().family(), QStringLiteral("Microsoft YaHei"));
    // pixelSize is compared, so the sheet must give the font size in pixels rather than points.
    QCOMPARE(menu.font().pixelSize(), 14);
    QCOMPARE(menu.palette().color(QPalette::WindowText), QColor(255, 255, 255));

    // The 1-pixel border: opaque, between #009CFF and #00FAFF.
    const int w = menu.width();
    // Samples the middle of the left, top and right edges. The allowed green range 156 to 250 is
    // 0x9C to 0xFA, the green of #009CFF and #00FAFF. Red must be 0, blue 255 and alpha fully
    // opaque.
    const int h = menu.height();
    for (const QPoint& p : {QPoint(0, h / 2), QPoint(w / 2, 0), QPoint(w - 1, h / 2)}) {
        const QColor c = plain.pixelColor(p);
        QVERIFY2(
            c.alpha() == 255 && c.red() == 0 && c.blue() == 255 && c.green() >= 156 &&
                c.green() <= 250,
            qPrintable(QString("%1,%2: %3").arg(p.x()).arg(p.y()).arg(c.name(QColor::HexArgb))));
    }
    // Inside the border and away from the text: translucent black.
    const QRect item = menu.actionGeometry(second);
    // Taken from the render with no active item, 2 pixels in from the second item's right and top
    // edges so it misses the text. This alpha is later the baseline for the highlight.
    const QColor bg = plain.pixelColor(item.right() - 2, item.top() + 2);
    QVERIFY2(bg.red() == 0 && bg.green() == 0 && bg.blue() == 0 && bg.alpha() > 0 &&
                 bg.alpha() < 255,
             qPrintable(bg.name(QColor::HexArgb)));

    // The selected item: a blue gradient, strong at its left, gone at its right.
    const QColor left = selected.pixelColor(item.left() + 1, item.top() + 1);
    // Both samples are 1 pixel inside the second item on its top row, in the render where that
    // item is active.
    const QColor right = selected.pixelColor(item.right() - 1, item.top() + 1);
    // At the left the colour must lean to blue (blue above green above red, blue over 150) and be
    // more opaque than the plain background.
    QVERIFY2(left.blue() > left.green() && left.green() > left.red() && left.blue() > 150,
             qPrintable(left.name(QColor::HexArgb)));
    QVERIFY2(left.alpha() > bg.alpha(), qPrintable(left.name(QColor::HexArgb)));
    // At the right, blue must have dropped below a quarter of its value at the left.
    QVERIFY2(right.blue() < left.blue() / 4, qPrintable(right.name(QColor::HexArgb)));

    // Clears the application style sheet so it does not stay on the application after this slot.
    qApp->setStyleSheet(QString());
}

FENROT_TEST_MAIN(TestResources)
#include "tst_resources.moc"
