/*
 * Drives the XFilePrompt on-screen prompt through its static post calls and the shared
 * g_filePrompt pointer, which stays null until the first request creates the prompt. The tests
 * check that requests posted from any thread show or hide it in order. They also check that long
 * texts are shortened with an ellipsis, and that the prompt is sized to the drawn text in the font
 * below and centred on the primary screen. Hide requests and empty texts must write their log
 * lines. The slots depend on their order, because the first must run before any request exists.
 */
#include "support/logreader.h"
#include "support/testenv.h"

#include "dialogs/xfileprompt.h"

#include <QScreen>
#include <QTextCodec>

#include <thread>

using namespace fenrot::test;

namespace {

QFont promptFont()
{
    // The size check only holds if this matches the font the prompt draws with, at 16 pixels.
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(16);
    return font;
}

// The size the prompt takes for the text it draws.
QSize promptSizeFor(const QString& drawn, QWidget* prompt)
{
    const QFontMetrics metrics(promptFont(), prompt);
    // Adds ten pixels of width and six of height around one line of text. For example, text 100
    // pixels wide with ascent 15 and descent 4 gives a prompt of 110 by 25.
    return QSize(metrics.horizontalAdvance(drawn) + 10, metrics.ascent() + metrics.descent() + 6);
}

} // namespace

class TestFilePrompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hideBeforeAnyShowLogsZero(); // first: the prompt must not exist yet
    void longTextsAreShortened_data();
    void longTextsAreShortened();
    void emptyTextHides();
    void requestsFromAnotherThreadArriveInOrder();
};

void TestFilePrompt::initTestCase()
{
    // As start-up does: the local 8-bit form is UTF-8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Nothing has been posted yet, so no prompt exists.
    QVERIFY(!g_filePrompt.load());
}

void TestFilePrompt::hideBeforeAnyShowLogsZero()
{
    XFilePrompt::postHidePrompt();
    // The hide request alone creates the prompt, left hidden. Its log line reports an elapsed time
    // of 0 because no show came before it.
    QVERIFY(g_filePrompt.load());
    QTRY_VERIFY(logContent().contains("(Warning) | MyLog  hidePrompt elapsed: 0\r\n"));
    QVERIFY(!g_filePrompt.load()->isVisible());
}

void TestFilePrompt::longTextsAreShortened_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("drawn");

    // U+2026 is the single-character ellipsis that takes the place of the cut part in each
    // shortened row.
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("engine text: ten characters and an ellipsis")
        << QString("正在进行文件操作...") << QString("正在进行文件操作..") + ellipsis;
    QTest::newRow("25 letters: twenty and an ellipsis")
        << QString("abcdefghijklmnopqrstuvwxy") << QString("abcdefghijklmnopqrst") + ellipsis;
    QTest::newRow("ten Chinese characters are kept")
        << QString("一二三四五六七八九十") << QString("一二三四五六七八九十");
    QTest::newRow("twenty bytes are kept")
        << QString("abcdefghijklmnopqrst") << QString("abcdefghijklmnopqrst");
    QTest::newRow("mixed: cut where twenty bytes fit")
        << QString("abcdefghijk文件操作文件") << QString("abcdefghijk文件操") + ellipsis;
}

void TestFilePrompt::longTextsAreShortened()
{
    QFETCH(QString, text);
    QFETCH(QString, drawn);

    XFilePrompt::postShowPrompt(text);
    XFilePrompt* prompt = g_filePrompt.load();
    QTRY_VERIFY(prompt->isVisible());
    // Measured from the expected drawn string, so a prompt sized to the uncut text fails the
    // comparison.
    const QSize expected = promptSizeFor(drawn, prompt);
    QTRY_COMPARE(prompt->size(), expected);
    // Centred on the primary screen whatever the text's length.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTRY_COMPARE(prompt->pos(), QPoint(screen.x() + (screen.width() - expected.width()) / 2,
                                       screen.y() + (screen.height() - expected.height()) / 2));
}

void TestFilePrompt::emptyTextHides()
{
    XFilePrompt::postShowPrompt("abc");
    XFilePrompt* prompt = g_filePrompt.load();
    QTRY_VERIFY(prompt->isVisible());
    XFilePrompt::postShowPrompt(QString());
    QTRY_VERIFY(!prompt->isVisible());
    // An empty text hides the prompt and logs "showPrompt isEmpty!" instead of showing anything.
    QTRY_VERIFY(logContent().contains("showPrompt isEmpty!"));
}

void TestFilePrompt::requestsFromAnotherThreadArriveInOrder()
{
    XFilePrompt* prompt = g_filePrompt.load();
    // Starts hidden, so any visibility below comes only from the other thread's requests.
    XFilePrompt::postHidePrompt();
    QTRY_VERIFY(!prompt->isVisible());

    // join() ensures all three posts are made before the checks. The prompt must end visible with
    // the size of "abc", which proves the requests ran in order and "x" was not the last shown.
    std::thread([] {
        XFilePrompt::postShowPrompt("x");
        XFilePrompt::postHidePrompt();
        XFilePrompt::postShowPrompt("abc");
    }).join();
    QTRY_VERIFY(prompt->isVisible());
    QTRY_COMPARE(prompt->size(), promptSizeFor("abc", prompt));

    std::thread([] {
        XFilePrompt::postShowPrompt("y");
        XFilePrompt::postHidePrompt();
    }).join();
    // The hide posted last must win over the show of "y" posted just before it.
    QTRY_VERIFY(!prompt->isVisible());
}

FENROT_TEST_MAIN(TestFilePrompt)
#include "tst_fileengine_prompt.moc"
