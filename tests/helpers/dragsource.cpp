// Another program's window that items are dragged out of:
//   dragsource X,Y,W,H urls URL...   (a list of URLs, files or web links)
//   dragsource X,Y,W,H text TEXT     (plain text only)
// Shows a window at that geometry and prints "ready" once it is on screen. A
// press of the left button in it starts the drag ("dragging"); when the drag
// ends it prints "result N" (the Qt::DropAction of the drag). The target's
// own answer to the drop comes later, as "finished accepted 0|1". The items
// stay on offer until standard input closes: the target reads them after the
// drag has ended.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Reports the target's XdndFinished: whether it accepted the drop.
class FinishedWatch : public QAbstractNativeEventFilter
{
public:
    FinishedWatch()
    {
        const char name[] = "XdndFinished";
        xcb_connection_t* connection = QX11Info::connection();
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->type == m_atom) {
            say("finished accepted " + QByteArray::number(client->data.data32[1] & 1));
        }
        return false;
    }

private:
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

class Source : public QWidget
{
public:
    Source(QString kind, QStringList items) : m_kind(std::move(kind)), m_items(std::move(items)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_started) {
            return;
        }
        m_started = true;
        auto* mime = new QMimeData;
        if (m_kind == QLatin1String("text")) {
            mime->setText(m_items.join(QLatin1Char(' ')));
        } else {
            QList<QUrl> urls;
            for (const QString& item : qAsConst(m_items)) {
                urls << (item.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(item)
                                                           : QUrl(item));
            }
            mime->setUrls(urls);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        say("dragging");
        const Qt::DropAction result =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        say("result " + QByteArray::number(int(result)));
    }

private:
    QString m_kind;
    QStringList m_items;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: dragsource X,Y,W,H urls|text ITEM...\n");
        return 2;
    }
    const QStringList box = args.at(1).split(QLatin1Char(','));
    if (box.size() != 4) {
        return 2;
    }
    FinishedWatch finished;
    app.installNativeEventFilter(&finished);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    Source source(args.at(2), args.mid(3));
    source.setWindowFlags(Qt::FramelessWindowHint);
    source.setGeometry(box.at(0).toInt(), box.at(1).toInt(), box.at(2).toInt(), box.at(3).toInt());
    source.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (source.windowHandle() && source.windowHandle()->isExposed()) {
            poll.stop();
            say("ready");
        }
    });
    poll.start(10);
    return app.exec();
}
