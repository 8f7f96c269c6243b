/*
 * Tests the X11 copy-data channel, in which a receiver tied to a window id listens on a local
 * socket whose path comes from that id, and platformSendCopyData connects to that socket, sends a
 * frame with sender id, dwData and payload, and waits for an answer or its time-out. Senders run
 * in child processes (copydatapeer, fenrothost) or on a worker thread, because a sender blocking
 * this thread would stop the receiver here from answering. The tests check delivery, refusals and
 * time-outs that the log names, malformed frames, the bound on waiting peers, recovery after
 * descriptors run out, the refusal of another user and the choice of runtime folder. Tests that
 * need no real window use made-up ids of their own, so their socket paths and log lines do not
 * mix.
 */
#include "support/childoutput.h"
#include "support/copydatapayload.h"
#include "support/logreader.h"
#include "support/testenv.h"
#include "support/testpaths.h"

#include "platform/copydataframe.h"
#include "platform/copydatasender.h"
#include "platform/iswindow.h"
#include "platform/platformcopydatareceiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QWidget>
#include <QX11Info>
#include <QtEndian>

#include <chrono>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using namespace fenrot::test;

namespace {

// Sends from another thread while this one runs the event loop, so a receiver
// of this process can answer.
bool sendFromThread(WId receiver, WId sender, quintptr dwData, const QByteArray& payload,
                    int timeoutMs = 10000)
{
    // std::launch::async forces a new thread, and the lambda captures by value, so the thread
    // works on its own copies of the ids and the payload.
    std::future<bool> result = std::async(std::launch::async, [=] {
        return platformSendCopyData(receiver, sender, dwData, payload, timeoutMs);
    });
    // A sender that never returns is a failure; get() would wait for it.
    if (!QTest::qWaitFor(
            [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            timeoutMs + 10000)) {
        // qFatal ends the whole run rather than failing one test, because the future that
        // std::async returns blocks in its destructor until the thread ends, so returning with it
        // unfinished would hang.
        qFatal("the sender did not return");
    }
    // The future is ready at this point, so get() returns at once.
    return result.get();
}

// A child process whose output lines are collected while the event loop runs.
class Peer
{
public:
    // Standard error goes straight to the test's own, so only standard output reaches m_output as
    // lines.
    void start(const QString& program, const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, args);
    }
    // The first output line that starts with prefix; empty after a time-out.
    QString waitForLine(const QString& prefix) { return m_output.waitForLine(prefix); }
    QStringList lines() const { return m_output.lines(); }
    bool waitForExit()
    {
        // Polls while running the event loop, so the output keeps being collected, for at most 15
        // s.
        return QTest::qWaitFor([this] { return !isRunning(); }, 15000);
    }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QProcess& process() { return m_process; }
    // A child still running when a test ends or fails is killed, so it does not outlive the test
    // or keep its socket in use.
    ~Peer()
    {
        if (isRunning()) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    // Declared after m_process, so it is built once the process object exists and is destroyed
    // before it.
    ChildOutput m_output{m_process};
};

// A 100 by 100 top-level widget, shown on construction; exposed records whether it was exposed
// before the wait timed out.
struct ShownWindow
{
    ShownWindow()
    {
        widget.resize(100, 100);
        widget.show();
        exposed = QTest::qWaitForWindowExposed(&widget);
    }
    // winId() makes the native X window if the widget has none yet.
    WId id() { return widget.winId(); }
    QWidget widget;
    bool exposed = false;
};

} // namespace

class TestX11CopyData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void isWindow_data();
    void isWindow();
    void messageFromAnotherProcess_data();
    void messageFromAnotherProcess();
    void hostProgramExchange();
    void hostStartsProgramWithItsHandle();
    void undeliverable_data();
    void undeliverable();
    void secondReceiverLeavesFirstAlone();
    void hungReceiverTimesOut();
    void badFramesAreDropped_data();
    void badFramesAreDropped();
    void messageInSmallPiecesIsAssembled();
    void silentPeerDoesNotBlockOthers();
    void peersOverTheBoundDropTheOldest();
    void listensAgainAfterDescriptorsRanOut();
    void peerOfAnotherUserIsRefused();
    void runtimeFolderFallback_data();
    void runtimeFolderFallback();
};

void TestX11CopyData::initTestCase()
{
    // Every test here makes X11 calls, so the run stops unless Qt runs on X11.
    QVERIFY(QX11Info::isPlatformX11());
}

void TestX11CopyData::isWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("expected");
    QTest::newRow("shown window") << "shown" << true;
    // winId() creates the X window without mapping it, so a window that was never shown must still
    // count as a window.
    QTest::newRow("window never shown") << "hidden" << true;
    QTest::newRow("zero") << "zero" << false;
    QTest::newRow("unused id") << "unused" << false;
    QTest::newRow("destroyed window") << "destroyed" << false;
    // A pixmap id names a live X resource that is not a window, so the check must tell kinds of
    // resource apart.
    QTest::newRow("pixmap") << "pixmap" << false;
}

void TestX11CopyData::isWindow()
{
    QFETCH(QString, kind);
    QFETCH(bool, expected);
    xcb_connection_t* connection = QX11Info::connection();
    WId id = 0;
    if (kind == "shown") {
        ShownWindow window;
        QVERIFY(window.exposed);
        QCOMPARE(platformIsWindow(window.id()), expected);
        return;
    }
    if (kind == "hidden") {
        QWidget widget;
        id = widget.winId();
        QCOMPARE(platformIsWindow(id), expected);
        return;
    }
    if (kind == "unused") {
        // xcb_generate_id only reserves an id from this client's range; no resource exists under
        // it yet.
        id = xcb_generate_id(connection); // an id of ours that names nothing yet
    } else if (kind == "destroyed") {
        auto* widget = new QWidget;
        widget->show();
        id = widget->winId();
        QVERIFY(platformIsWindow(id));
        // Deleting the widget destroys its X window, so the same id, true just above, must now be
        // false.
        delete widget;
    } else if (kind == "pixmap") {
        id = xcb_generate_id(connection);
        // A 4 by 4 pixmap of depth 24 on the root window, under the id just generated.
        xcb_create_pixmap(connection, 24, id, QX11Info::appRootWindow(), 4, 4);
    }
    QCOMPARE(platformIsWindow(id), expected);
    if (kind == "pixmap") {
        // Freed only after the check, so the id named a pixmap while it was checked.
        xcb_free_pixmap(connection, id);
    }
}

void TestX11CopyData::messageFromAnotherProcess_data()
{
    QTest::addColumn<QString>("dwData");
    QTest::addColumn<QString>("payloadArg");
    QTest::addColumn<QByteArray>("payload");
    // UTF-16 with a terminating zero: 2 bytes for each code unit plus 2, which is the count the
    // host reports in hostProgramExchange.
    const QByteArray text = utf16WithZero(QStringLiteral("fenrot:12345 新分类"));
    // The peer gets the payload as hex on its command line, and the row expects the same bytes
    // undecoded on arrival.
    QTest::newRow("UTF-16 text") << "2" << QString::fromLatin1(text.toHex()) << text;
    QTest::newRow("empty payload") << "1263"
                                   << "" << QByteArray();
    QTest::newRow("zero bytes inside") << "0"
                                       << "00ff0000ff" << QByteArray::fromHex("00ff0000ff");
    // 18446744073709551615 is 2^64 − 1, so dwData must pass through at its full unsigned width.
    QTest::newRow("largest dwData") << "18446744073709551615"
                                    << "01" << QByteArray("\x01");
    // This row passes '@' and a length instead of hex; the expected bytes are patternBytes of
    // exactly kCopyDataMaxPayload, the largest payload allowed.
    QTest::newRow("largest payload") << "3" << QStringLiteral("@%1").arg(kCopyDataMaxPayload)
                                     << patternBytes(int(kCopyDataMaxPayload));
}

void TestX11CopyData::messageFromAnotherProcess()
{
    QFETCH(QString, dwData);
    QFETCH(QString, payloadArg);
    QFETCH(QByteArray, payload);
    ShownWindow window;
    // The receiver binds the socket for this window's id; isListening is false if it could not.
    PlatformCopyDataReceiver receiver(window.id());
    QVERIFY(receiver.isListening());
    QSignalSpy spy(&receiver, &PlatformCopyDataReceiver::sigCopyData);

    Peer peer;
    // Peer arguments: the target window, the sender id 4242, dwData and the payload argument.
    peer.start(binPath("copydatapeer"),
               {"send", QString::number(window.id()), "4242", dwData, payloadArg});
    // The count is checked without waiting, so the signal must have arrived by the time the peer's
    // send has returned true.
    QCOMPARE(peer.waitForLine("result"), QString("result true"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<WId>(), WId(4242));
    // dwData travels as a decimal string and is compared as quintptr, so the row with 2^64 − 1
    // checks every bit.
    QCOMPARE(spy.at(0).at(1).value<quintptr>(), quintptr(dwData.toULongLong()));
    QCOMPARE(spy.at(0).at(2).toByteArray(), payload);
}

void TestX11CopyData::hostProgramExchange()
{
    ShownWindow window;
    Peer host;
    host.start(binPath("fenrothost"), {});
    const QString windowLine = host.waitForLine("window ");
    QVERIFY2(!windowLine.isEmpty(), qPrintable(host.lines().join('\n')));
    // The host prints "window <id>"; the section after the first space is the id.
    const WId hostWindow = windowLine.section(' ', 1).toULongLong();
    QVERIFY(platformIsWindow(hostWindow)); // a window of another client

    // The organiser's greeting: the host prints what it got.
    const QString greeting = QStringLiteral("fenrot:%1").arg(window.id());
    // Sent from this thread: the receiver is in the host process, so blocking here does not hold
    // it up.
    QVERIFY(platformSendCopyData(hostWindow, window.id(), 2, utf16WithZero(greeting)));
    // bytes follows from UTF-16 with a terminator; for a window id of 8 digits the greeting has 7
    // + 8 = 15 characters, so 2 * 15 + 2 = 32.
    QCOMPARE(host.waitForLine("received"),
             QStringLiteral("received dwData=2 sender=%1 bytes=%2 text=%3")
                 .arg(window.id())
                 .arg(2 * greeting.size() + 2)
                 .arg(greeting));

    // The host's new-cell request, asked for on its standard input.
    PlatformCopyDataReceiver receiver(window.id());
    // The receiver and the spy exist before the host is asked to send, so the socket is there when
    // it connects.
    QSignalSpy spy(&receiver, &PlatformCopyDataReceiver::sigCopyData);
    // The host reads commands from its standard input; this one asks it to send dwData 1263 to
    // this window.
    host.process().write(QStringLiteral("send1263 %1\n").arg(window.id()).toUtf8());
    QCOMPARE(host.waitForLine("sent"),
             QStringLiteral("sent dwData=1263 to=%1 result=true").arg(window.id()));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<WId>(), hostWindow);
    QCOMPARE(spy.at(0).at(1).value<quintptr>(), quintptr(1263));
    // The payload is two zero bytes.
    QCOMPARE(spy.at(0).at(2).toByteArray(), QByteArray(2, '\0'));

    host.process().write("quit\n");
    QVERIFY(host.waitForExit());
    QCOMPARE(host.process().exitCode(), 0);
    // The window goes away some time after the process exits, so the check is retried for up to 10
    // s.
    QTRY_VERIFY_WITH_TIMEOUT(!platformIsWindow(hostWindow), 10000);
}

void TestX11CopyData::hostStartsProgramWithItsHandle()
{
    Peer host;
    // The host starts copydatapeer itself.
    host.start(binPath("fenrothost"), {"--start", binPath("copydatapeer")});
    const WId hostWindow = host.waitForLine("window ").section(' ', 1).toULongLong();
    QVERIFY(hostWindow != 0);
    QVERIFY(!host.waitForLine("started pid=").isEmpty());
    // The started program read "mainhandle:<id>" and greeted that window
    // from a window of its own.
    const QString greeted = host.waitForLine("greeted ");
    QVERIFY2(greeted.endsWith(" result true"), qPrintable(host.lines().join('\n')));
    // The second word of the "greeted" line is the peer's own window id.
    const QString peerWindow = greeted.section(' ', 1, 1);
    // "copydatapeer:" is 13 characters; with a peer window id of 8 digits the text has 21, so
    // bytes is 2 * 21 + 2 = 44.
    QCOMPARE(host.waitForLine("received"),
             QStringLiteral("received dwData=2 sender=%1 bytes=%2 text=copydatapeer:%1")
                 .arg(peerWindow)
                 .arg(2 * (13 + peerWindow.size()) + 2));
}

void TestX11CopyData::undeliverable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("window without a receiver") << "none";
    QTest::newRow("receiver destroyed") << "destroyed";
    QTest::newRow("receiver killed, socket file left") << "killed";
}

void TestX11CopyData::undeliverable()
{
    QFETCH(QString, kind);
    ShownWindow window;
    Peer peer;
    // Static, so each data row uses its own dwData (501, 502, 503) and waitForLog cannot match a
    // line left by an earlier row.
    static quintptr dwData = 500;
    ++dwData;
    if (kind == "destroyed") {
        // The temporary receiver is destroyed at the end of this statement, so its socket file
        // must be gone by the next check.
        const QString path = PlatformCopyDataReceiver(window.id()).socketPath();
        QVERIFY(!path.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    } else if (kind == "killed") {
        // The listener runs in another process; killing it gives it no chance to clean up, so its
        // socket file stays behind.
        peer.start(binPath("copydatapeer"), {"listen", QString::number(window.id())});
        const QString path = peer.waitForLine("listening ").section(' ', 1);
        QVERIFY(!path.isEmpty());
        peer.process().kill();
        QVERIFY(peer.waitForExit());
        QVERIFY(QFileInfo::exists(path));
    }
    // Refused at once by the system, not left to the time-out: the log names
    // the missing listener.
    QVERIFY(!platformSendCopyData(window.id(), 77, dwData, "x", 60000));
    QVERIFY(waitForLog(QStringLiteral("dwData %1 from window 77 to window %2: no receiver listens")
                           .arg(dwData)
                           .arg(window.id())));

    if (kind == "killed") {
        // A new receiver for the window replaces the dead one's file.
        PlatformCopyDataReceiver receiver(window.id());
        QVERIFY(receiver.isListening());
        // The receiver runs in this process, so the send goes through a worker thread.
        QVERIFY(sendFromThread(window.id(), 77, dwData, "x"));
    }
}

void TestX11CopyData::secondReceiverLeavesFirstAlone()
{
    // No X window is needed here: the id only chooses the socket path.
    const WId window = 905001;
    PlatformCopyDataReceiver first(window);
    QVERIFY(first.isListening());
    {
        PlatformCopyDataReceiver second(window);
        // The second receiver must fail rather than take over the path the first one is listening
        // on.
        QVERIFY(!second.isListening());
        QVERIFY(waitForLog(
            QStringLiteral("window %1: cannot listen: another receiver listens").arg(window)));
    }
    // The file still exists after the second receiver is gone, so that receiver did not delete a
    // socket it never owned.
    QVERIFY(QFileInfo::exists(first.socketPath()));
    QSignalSpy spy(&first, &PlatformCopyDataReceiver::sigCopyData);
    QVERIFY(sendFromThread(window, 1, 2, "x"));
    QCOMPARE(spy.count(), 1);
}

void TestX11CopyData::hungReceiverTimesOut()
{
    // Something listens on the window's socket but never answers.
    const WId window = 910001;
    QLocalServer hung;
    // copyDataSocketPath gives the path a receiver of this window would use; the bare QLocalServer
    // accepts but never reads or answers.
    QVERIFY(hung.listen(copyDataSocketPath(window)));
    // With a 300 ms time-out the send must give up and return false.
    QVERIFY(!sendFromThread(window, 5, 6, "x", 300));
    QVERIFY(waitForLog(
        QStringLiteral("dwData 6 from window 5 to window %1: timed out after 300 ms").arg(window)));
}

void TestX11CopyData::badFramesAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("clientCloses");
    QTest::addColumn<QString>("logged");
    // The tests write the length field at bytes 20 to 23 as little-endian, and 25 bytes are header
    // plus part of the payload, so the header is 24 bytes and the payload starts at byte 24.
    const QByteArray good = encodeCopyDataFrame(1263, 9, "abc");
    QByteArray badMagic = good;
    // Changes the first byte of the magic.
    badMagic[0] = 'X';
    QByteArray oversized = encodeCopyDataFrame(1263, 9, QByteArray());
    // All four length bytes 0xff give 4294967295, the count the log line names.
    oversized.replace(20, 4, QByteArray(4, '\xff'));
    // A header alone: a receiver that waited for the payload would time out.
    QByteArray justOver = encodeCopyDataFrame(1263, 9, QByteArray());
    // Only the header is sent, with a length one over the limit; a receiver that waited for the
    // payload would log the 300 ms time-out, not this line.
    qToLittleEndian<quint32>(kCopyDataMaxPayload + 1, justOver.data() + 20);

    QTest::newRow("bad magic") << badMagic << false << "dropped a peer: bad magic";
    QTest::newRow("length over the limit")
        << oversized << false << "dropped a peer: payload of 4294967295 bytes is over the limit";
    QTest::newRow("one byte over the limit, payload not sent")
        << justOver << false
        << QStringLiteral("dropped a peer: payload of %1 bytes is over the limit of %2")
               .arg(kCopyDataMaxPayload + 1)
               .arg(kCopyDataMaxPayload);
    QTest::newRow("bytes after the message")
        << good + "zz" << false << "dropped a peer: 2 bytes after the end of the message";
    QTest::newRow("half a header, then closed")
        << good.left(10) << true << "a peer left before a whole message (10 bytes)";
    QTest::newRow("half a payload, then closed")
        << good.left(25) << true << "a peer left before a whole message (25 bytes)";
    // Nothing is sent and the client stays open, so the receiver drops it at the 300 ms peer
    // time-out set below.
    QTest::newRow("says nothing") << QByteArray() << false
                                  << "dropped a peer: no whole message within 300 ms (0 bytes)";
}

void TestX11CopyData::badFramesAreDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, clientCloses);
    QFETCH(QString, logged);
    // Static, so each row gets its own window (920001, 920002, …) and with it its own socket and
    // log lines.
    static WId window = 920000;
    ++window;
    PlatformCopyDataReceiver receiver(window);
    // 300 ms matches the time-out named in the "says nothing" row's log line.
    receiver.setPeerTimeout(300);
    QSignalSpy spy(&receiver, &PlatformCopyDataReceiver::sigCopyData);

    QLocalSocket client;
    client.connectToServer(receiver.socketPath());
    QVERIFY(client.waitForConnected(5000));
    client.write(bytes);
    client.flush();
    if (clientCloses) {
        client.disconnectFromServer();
    }
    // In rows where the client does not close, only the receiver closing the connection can make
    // the state Unconnected.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 10000);
    QVERIFY(waitForLog(QStringLiteral("window %1: %2").arg(window).arg(logged)));
    // Data already received stays readable after the disconnect, so an empty result means no
    // answer was ever written.
    QCOMPARE(client.readAll(), QByteArray()); // never answered
    QCOMPARE(spy.count(), 0);

    // The receiver is still good for the next message.
    QVERIFY(sendFromThread(window, 9, 1263, "abc"));
    QCOMPARE(spy.count(), 1);
}

void TestX11CopyData::messageInSmallPiecesIsAssembled()
{
    const WId window = 930001;
    PlatformCopyDataReceiver receiver(window);
    QSignalSpy spy(&receiver, &PlatformCopyDataReceiver::sigCopyData);
    const QByteArray payload = patternBytes(100);
    Peer peer;
    // The raw mode writes the given frame, as hex, straight to the socket path; "drip" sends it in
    // small pieces, so the receiver must gather it across several reads.
    peer.start(binPath("copydatapeer"),
               {"raw", receiver.socketPath(),
                QString::fromLatin1(encodeCopyDataFrame(2, 3, payload).toHex()), "drip"});
    QCOMPARE(peer.waitForLine("answer"), QString("answer 1"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(2).toByteArray(), payload);
}

void TestX11CopyData::silentPeerDoesNotBlockOthers()
{
    const WId window = 940001;
    PlatformCopyDataReceiver receiver(window);
    // A minute-long peer time-out keeps the silent client connected for the whole test.
    receiver.setPeerTimeout(60000);
    QLocalSocket silent;
    silent.connectToServer(receiver.socketPath());
    QVERIFY(silent.waitForConnected(5000));
    QVERIFY(sendFromThread(window, 1, 2, "x", 10000));
    // The sender got its answer while the silent peer was still connected and was not dropped.
    QCOMPARE(silent.state(), QLocalSocket::ConnectedState);
}

void TestX11CopyData::peersOverTheBoundDropTheOldest()
{
    const WId window = 945001;
    PlatformCopyDataReceiver receiver(window);
    receiver.setPeerTimeout(60000);
    QSignalSpy spy(&receiver, &PlatformCopyDataReceiver::sigCopyData);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Fills the pending set exactly to its bound with peers that never send anything.
    for (int i = 0; i < PlatformCopyDataReceiver::kMaxPendingPeers; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(receiver.socketPath());
        QVERIFY(idle.back()->waitForConnected(5000));
        // Processing events after each connection makes the receiver accept them one by one, which
        // fixes the order that "waited longest" refers to.
        QCoreApplication::processEvents(); // accepted in this order
    }
    // Gives a wrongful drop time to show before the states are checked.
    QTest::qWait(100);
    for (const auto& socket : idle) {
        QCOMPARE(socket->state(), QLocalSocket::ConnectedState);
    }

    // A sender among a full set of idle peers gets through; the peer that
    // waited longest makes room.
    QVERIFY(sendFromThread(window, 1, 2, "x"));
    QCOMPARE(spy.count(), 1);
    // idle.front() connected first, so it is the one to go.
    QTRY_COMPARE(idle.front()->state(), QLocalSocket::UnconnectedState);
    QVERIFY(waitForLog(QStringLiteral("window %1: dropped a peer: %2 peers wait already, the one "
                                      "waiting longest goes")
                           .arg(window)
                           .arg(PlatformCopyDataReceiver::kMaxPendingPeers)));
    // Room for one again; the one after it drops the next longest waiting.
    QLocalSocket newcomers[2];
    // After the send, idle[1] onward leaves one slot free: the first newcomer fills it and the
    // second goes over the bound, so idle[1] is dropped.
    for (QLocalSocket& newcomer : newcomers) {
        newcomer.connectToServer(receiver.socketPath());
        QVERIFY(newcomer.waitForConnected(5000));
        // The wait after each newcomer keeps the receiver accepting them in order.
        QTest::qWait(100);
    }
    QCOMPARE(idle.at(1)->state(), QLocalSocket::UnconnectedState);
    for (size_t i = 2; i < idle.size(); ++i) {
        QCOMPARE(idle.at(i)->state(), QLocalSocket::ConnectedState);
    }
    QCOMPARE(newcomers[0].state(), QLocalSocket::ConnectedState);
    QCOMPARE(newcomers[1].state(), QLocalSocket::ConnectedState);
}

void TestX11CopyData::listensAgainAfterDescriptorsRanOut()
{
    // The receiver runs in a process allowed few descriptors, from a folder
    // of its own, so that its log is its own.
    const QString dir = TestEnv::instance().makeScratchDir("fewfiles");
    // The copy runs from the scratch folder, and its log files go to a logs folder in that folder,
    // which childLog reads.
    QVERIFY(QFile::copy(binPath("copydatapeer"), dir + "/copydatapeer"));
    auto childLog = [&dir] {
        QString text;
        for (const QFileInfo& file : QDir(dir + "/logs").entryInfoList(QDir::Files)) {
            QFile log(file.filePath());
            // Joins every file in the logs folder; with no folder the text is empty and the waits
            // below keep polling.
            log.open(QIODevice::ReadOnly);
            text += QString::fromUtf8(log.readAll());
        }
        return text;
    };
    const WId window = 970001;
    Peer peer;
    peer.start(dir + "/copydatapeer", {"listen", QString::number(window), "32", "300"});
    const QString path = peer.waitForLine("listening ").section(' ', 1);
    QVERIFY(!path.isEmpty());

    // More connections than the process has descriptors: an accept fails,
    // and the server closes and takes its socket file with it.
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    // 100 connections, more than the child has descriptors for.
    for (int i = 0; i < 100; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(path);
    }
    QVERIFY2(QTest::qWaitFor([&] { return childLog().contains("stopped"); }, 10000),
             qPrintable(childLog()));
    const QString stopped =
        QStringLiteral("window %1: the server on %2 stopped (").arg(window).arg(path);
    QVERIFY2(childLog().contains(stopped), qPrintable(childLog()));
    // Closing every flood socket frees the child's descriptors, so it can listen again.
    flood.clear();

    const QString again = QStringLiteral("window %1: listening again on %2").arg(window).arg(path);
    QVERIFY2(QTest::qWaitFor([&] { return childLog().contains(again); }, 20000),
             qPrintable(childLog()));
    // The receiver is in the child process, so this thread may block on the send.
    QVERIFY(platformSendCopyData(window, 77, 1263, "x"));
    QCOMPARE(peer.waitForLine("received"), QStringLiteral("received 1263 77 78"));
    // The child survived running out of descriptors and did not exit.
    QVERIFY(peer.isRunning());
}

void TestX11CopyData::peerOfAnotherUserIsRefused()
{
    // setpriv can change to another user only when run as root.
    if (::geteuid() != 0) {
        QSKIP("needs root to run a peer as user nobody");
    }
    Peer probe;
    // Checks first whether the peer program can run as user nobody at all, so that a setup problem
    // leads to a skip rather than a failure.
    probe.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                            binPath("copydatapeer"), "probe"});
    if (probe.waitForLine("probe").isEmpty()) {
        QSKIP("cannot run the peer program as user nobody (setpriv or file permissions)");
    }

    const WId window = 950001;
    PlatformCopyDataReceiver receiver(window);
    QSignalSpy spy(&receiver, &PlatformCopyDataReceiver::sigCopyData);
    // Open the way to the socket for the other user, so that only the
    // receiver's own check stands between them.
    const QString runtime = TestEnv::instance().runtimeDir();
    const QStringList opened = {TestEnv::instance().root(), runtime};
    for (const QString& dir : opened) {
        // 0711 lets other users pass through the folders without listing them.
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0711) == 0);
    }
    // The socket open to everyone: file permissions no longer refuse the connection, so any
    // refusal comes from the receiver.
    QVERIFY(::chmod(QFile::encodeName(receiver.socketPath()).constData(), 0777) == 0);
    // Puts the folders back to 0700 if a check below ends the test early.
    auto restore = qScopeGuard([&] {
        for (const QString& dir : opened) {
            ::chmod(QFile::encodeName(dir).constData(), 0700);
        }
    });

    Peer stranger;
    stranger.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                               binPath("copydatapeer"), "raw", receiver.socketPath(),
                               QString::fromLatin1(encodeCopyDataFrame(1263, 7, "x").toHex())});
    // The prefix "c" matches the peer's "closed" line, printed when the receiver shut the
    // connection.
    QCOMPARE(stranger.waitForLine("c"), QString("closed"));
    QVERIFY(
        waitForLog(QStringLiteral("window %1: refused a peer of another user (pid ").arg(window)));
    QCOMPARE(spy.count(), 0);

    // The guard is dismissed so that the restore below can be checked for success.
    restore.dismiss();
    for (const QString& dir : opened) {
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0700) == 0);
    }
    // A sender of this process's own user still gets through after the refusal.
    QVERIFY(sendFromThread(window, 7, 1263, "x"));
    QCOMPARE(spy.count(), 1);
}

void TestX11CopyData::runtimeFolderFallback_data()
{
    QTest::addColumn<bool>("unset");
    QTest::addColumn<bool>("tempOpen"); // the temporary folder's one is open to others
    QTest::newRow("XDG_RUNTIME_DIR unset") << true << false;
    QTest::newRow("XDG_RUNTIME_DIR open to others") << false << false;
    QTest::newRow("temporary folder's one open to others") << true << true;
}

void TestX11CopyData::runtimeFolderFallback()
{
    QFETCH(bool, unset);
    QFETCH(bool, tempOpen);
    // Both variables are saved and written back by the guard, so later tests see the environment
    // unchanged.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", saved);
        qputenv("TMPDIR", savedTemp);
    });
    if (unset) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        const QString open = TestEnv::instance().makeScratchDir("openruntime");
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0755) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    }
    // The data tag gives each row its own temporary folder.
    const QString temp = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    qputenv("TMPDIR", QFile::encodeName(temp));
    // The first fallback is TMPDIR/fenrot-runtime-<euid>; with euid 1000 that is
    // <temp>/fenrot-runtime-1000.
    QString expected = temp + "/fenrot-runtime-" + QString::number(::geteuid());
    if (tempOpen) {
        // Made in advance and left open to others, so that folder must be refused too and the next
        // fallback under home is expected.
        QVERIFY(QDir().mkdir(expected));
        QVERIFY(::chmod(QFile::encodeName(expected).constData(), 0755) == 0);
        // The lock of the single instance goes there too.
        expected = TestEnv::instance().home() + "/.cache/fenrot-runtime";
    }
    // Each row uses its own window id.
    const WId window = unset ? (tempOpen ? 960003 : 960001) : 960002;
    PlatformCopyDataReceiver receiver(window);
    QVERIFY(receiver.isListening());
    const QString folder = QFileInfo(receiver.socketPath()).absolutePath();
    QCOMPARE(folder, expected);
    struct stat st;
    // lstat does not follow a symbolic link, so a link in place of the folder would fail S_ISDIR.
    QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode));
    // Whichever folder is picked must be private: mode 0700 and owned by this user.
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(st.st_uid, ::geteuid());
    QVERIFY(sendFromThread(window, 1, 2, "x"));
}

FENROT_TEST_MAIN(TestX11CopyData)
#include "tst_x11_copydata.moc"
