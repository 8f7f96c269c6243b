// File names as bytes: the locale codec the program sets gives every name back
// unchanged, real files with such names are reached through the toolkit, and
// file URLs carry the bytes.

#include "support/rawnames.h"
#include "support/testenv.h"

#include "platform/fileurl.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextDecoder>
#include <QTextEncoder>
#include <QUrl>

#include <memory>

using namespace fenrot::test;

namespace {

bool isValidUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void namesComeBackUnchanged_data();
    void namesComeBackUnchanged();
    void streamsInPieces();
    void textThatNoNameGives();
    void fileUrls_data();
    void fileUrls();
};

void TestFileNames::namesComeBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("ASCII") << QByteArray("plain.txt");
    QTest::newRow("Chinese") << QByteArray("报告 2024.txt");
    QTest::newRow("a 0xFF byte") << QByteArray("bad\xFF.txt");
    QTest::newRow("Latin-1") << QByteArray("caf\xE9.txt");
    QTest::newRow("lone continuation bytes") << QByteArray("\x80\xBF x");
    QTest::newRow("sequence cut short") << QByteArray("\xE4\xB8.txt");
    QTest::newRow("sequence cut short at the end") << QByteArray("end\xF0\x9F\x98");
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF\xE0\x80\xAF");
    QTest::newRow("encoded surrogates") << QByteArray("\xED\xA0\xBD\xED\xB8\x80");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("leading byte-order mark") << QByteArray("\xEF\xBB\xBFmark.txt");
    QTest::newRow("noncharacters") << QByteArray("\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF");
    QTest::newRow("emoji, then a bad byte") << QByteArray("\xF0\x9F\x98\x80\xFE");
    QTest::newRow("backslash and colon") << QByteArray("a\\b:c.txt");
}

void TestFileNames::namesComeBackUnchanged()
{
    QFETCH(QByteArray, name);
    const QString text = QFile::decodeName(name);
    QCOMPARE(QFile::encodeName(text), name);
    if (isValidUtf8(name)) {
        // Valid UTF-8 reads as itself, a leading byte-order mark included,
        // which the toolkit's own UTF-8 drops.
        QCOMPARE(text, name.startsWith("\xEF\xBB\xBF")
                           ? QChar(0xFEFF) + QString::fromUtf8(name.mid(3))
                           : QString::fromUtf8(name));
    }
    QVERIFY(!text.contains(QChar(0xFFFD)));

    // A real file: the toolkit lists it under that text and reaches it by it.
    const QString dir = TestEnv::instance().makeScratchDir("names");
    QVERIFY(writeRawFile(QFile::encodeName(dir) + "/" + name, "content " + name));
    const QStringList listed = QDir(dir).entryList(QDir::Files);
    QCOMPARE(listed, QStringList{text});
    QFile file(dir + "/" + listed.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "content " + name);
    QVERIFY(QFile::rename(dir + "/" + text, dir + "/" + text + ".old"));
    QCOMPARE(rawEntries(QFile::encodeName(dir)), QList<QByteArray>{name + ".old"});
}

void TestFileNames::streamsInPieces()
{
    // Read and written a piece at a time, a stream gives back the bytes it
    // was given. (A reading piece that cuts a sequence carries its bytes one
    // by one: the toolkit's folder listing drops names that leave bytes over.)
    const QByteArray bytes("g\xF0\x9F\x98\x80h\xE4\xB8\xAD\xFFi\xE4\xB8j\xC3");
    const QString whole = QFile::decodeName(bytes);
    for (int piece = 1; piece <= 3; ++piece) {
        std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
        QString read;
        for (int i = 0; i < bytes.size(); i += piece) {
            read += decoder->toUnicode(bytes.mid(i, piece));
        }
        QCOMPARE(QFile::encodeName(read), bytes);

        std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForLocale()->makeEncoder());
        QByteArray written;
        for (int i = 0; i < whole.size(); i += piece) {
            written += encoder->fromUnicode(whole.mid(i, piece));
        }
        QCOMPARE(written, bytes);
    }
}

void TestFileNames::textThatNoNameGives()
{
    // Only bytes from 0x80 on are carried: text from outside cannot make a
    // separator, a dot or a zero byte out of a lone surrogate.
    const QString text = QString("x") + QChar(0xDC2F) + QChar(0xDC2E) + QChar(0xDC00) +
                         QChar(0xD800) + QChar(0xDBFF) + "y" + QChar(0xDC7F);
    QCOMPARE(QFile::encodeName(text), QByteArray("x?????y?"));
}

void TestFileNames::fileUrls_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("ASCII") << QByteArray("plain.txt") << QByteArray("plain.txt");
    QTest::newRow("a 0xFF byte") << QByteArray("bad\xFF.txt") << QByteArray("bad%FF.txt");
    QTest::newRow("Chinese") << QByteArray("报告") << QByteArray("%E6%8A%A5%E5%91%8A");
    QTest::newRow("a percent sign") << QByteArray("100%FF") << QByteArray("100%25FF");
    QTest::newRow("backslash") << QByteArray("a\\b.txt") << QByteArray("a%5Cb.txt");
    QTest::newRow("reserved characters")
        << QByteArray("x:y [1] #?&.txt") << QByteArray("x:y%20[1]%20%23%3F&.txt");
}

void TestFileNames::fileUrls()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    const QString path = TestEnv::instance().root() + "/" + QFile::decodeName(name);
    const QByteArray uri =
        "file://" + QFile::encodeName(TestEnv::instance().root()) + "/" + encoded;
    QCOMPARE(platformFileUrl(path).toEncoded(), uri);
    QCOMPARE(platformUrlLocalFile(QUrl::fromEncoded(uri)), path);
    if (isValidUtf8(name)) {
        // As the toolkit makes and reads them.
        QCOMPARE(QUrl::fromLocalFile(path).toEncoded(), uri);
        QCOMPARE(QUrl::fromEncoded(uri).toLocalFile(), path);
    }
    QCOMPARE(platformUrlLocalFile(QUrl("https://example.org/a")), QString());
    QCOMPARE(platformUrlLocalFile(QUrl("file://host/share/a")), QString("//host/share/a"));
}

FENROT_TEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
