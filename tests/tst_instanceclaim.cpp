#include "support/onmodal.h"
#include "support/testenv.h"

#include "app/singleinstance.h"
#include "dialogs/xmsgbox.h"
#include "log/xlogmanager.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSharedMemory>

#include <memory>
#include <unistd.h>

using namespace fenrot::test;

namespace {

struct BoxSeen
{
    QString text;
    QStringList buttons;
};

// Closes the first modal box with its OK button, noting what it showed.
void answerBox(BoxSeen* seen)
{
    onModal([seen](QWidget* modal) {
        auto* box = qobject_cast<XMsgBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        seen->text = box->findChild<QLabel*>()->text();
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(box)) {
                seen->buttons << button->text();
            }
        }
        box->okBtnPressed(false);
    });
}

QByteArray segmentContent()
{
    QSharedMemory reader("shareMem");
    if (!reader.attach(QSharedMemory::ReadOnly)) {
        return "(none)";
    }
    reader.lock();
    const QByteArray content(static_cast<const char*>(reader.constData()), reader.size());
    reader.unlock();
    return content.left(6);
}

} // namespace

class TestInstanceClaim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondClaimRefusedWithBox();
    void noNameNoStart();
};

void TestInstanceClaim::initTestCase()
{
    // The segment's key file lies in the temporary folder: keep it private.
    qputenv("TMPDIR", TestEnv::instance().makeScratchDir("tmp").toUtf8());
}

void TestInstanceClaim::secondClaimRefusedWithBox()
{
    auto first = std::make_unique<SingleInstance>();
    QVERIFY(first->claim());
    QVERIFY(first->fillSegment());
    QCOMPARE(segmentContent(), QByteArray("abcdef"));

    BoxSeen seen;
    answerBox(&seen);
    {
        SingleInstance second;
        QVERIFY(!second.claim());
        // Only the first instance makes the segment.
        QVERIFY(!second.fillSegment());
    }
    QCOMPARE(seen.text, QString::fromUtf8("进程已存在!"));
    QCOMPARE(seen.buttons.size(), 1);
    const QString logPath = XLogManager::instance()->getFile()->fileName();
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(readFile(logPath))
                                 .contains("(Warning) | tavnQX process already exists!\r\n"),
                             5000);
    // The refused instance let its attachment go, not the first's segment.
    QCOMPARE(segmentContent(), QByteArray("abcdef"));

    // Once the first lets the name go, a new instance may start.
    first->releaseName();
    SingleInstance third;
    QVERIFY(third.claim());
    first.reset();
    third.releaseSegment();
    QCOMPARE(segmentContent(), QByteArray("(none)"));
}

void TestInstanceClaim::noNameNoStart()
{
    // No folder of this user alone to keep the name in: links planted in the
    // temporary folder's place and in the home's.
    const QString scratch = TestEnv::instance().makeScratchDir("no name");
    QVERIFY(QDir().mkpath(scratch + "/tmp"));
    QVERIFY(QDir().mkpath(scratch + "/home/.cache"));
    QVERIFY(QDir().mkpath(scratch + "/elsewhere"));
    QVERIFY(QFile::link(scratch + "/elsewhere",
                        scratch + "/tmp/fenrot-runtime-" + QString::number(::geteuid())));
    QVERIFY(QFile::link(scratch + "/elsewhere", scratch + "/home/.cache/fenrot-runtime"));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    const QByteArray home = qgetenv("HOME");
    auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
        qputenv("HOME", home);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(scratch + "/tmp"));
    qputenv("HOME", QFile::encodeName(scratch + "/home"));

    // Kept past the case: a box the claim should not show is still answered.
    static BoxSeen seen;
    answerBox(&seen);
    SingleInstance instance;
    QVERIFY(!instance.claim());
    QVERIFY(QDir(scratch + "/elsewhere").isEmpty());
    QVERIFY2(seen.text.isEmpty(), qPrintable(seen.text));
    const QString logPath = XLogManager::instance()->getFile()->fileName();
    QTRY_VERIFY_WITH_TIMEOUT(
        QString::fromUtf8(readFile(logPath))
            .contains("(Critical) | MyLog SingleInstance::claim the name cannot be taken, this "
                      "start ends\r\n"),
        5000);
}

FENROT_TEST_MAIN(TestInstanceClaim)
#include "tst_instanceclaim.moc"
