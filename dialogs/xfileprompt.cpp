#include "dialogs/xfileprompt.h"

#include "engine/xbusyprompt.h"
#include "log/localclock.h"
#include "log/xlogmanager.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <QTextOption>
#include <QThread>

std::atomic<XFilePrompt*> g_filePrompt{nullptr};

namespace {

// The prompt, made on first use. A widget can only be made on the GUI
// thread, so a request from elsewhere that comes before the first one from
// the GUI thread finds none and is dropped. For a hide request that is right
// (nothing is showing); the file worker, started just before the first job's
// show request, can make one.
XFilePrompt* promptFor(QWidget* parent, bool showing)
{
    XFilePrompt* prompt = g_filePrompt.load();
    if (prompt) {
        return prompt;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        if (showing) {
            writeLog("showPrompt before the prompt exists, off the GUI thread: dropped",
                     LogLevel_Warning);
        }
        return nullptr;
    }
    prompt = new XFilePrompt(parent);
    g_filePrompt = prompt;
    return prompt;
}

// Long texts are cut to at most 20 bytes in the locale's encoding (but never
// below ten characters) and end in an ellipsis.
QString shortened(QString t)
{
    if (t.toLocal8Bit().size() <= 20 || t.size() <= 10) {
        return t;
    }
    int n = 20;
    for (;;) {
        t = t.left(n);
        if (t.toLocal8Bit().size() <= 20) {
            break;
        }
        --n;
        if (n <= 10) {
            break;
        }
    }
    return t.left(n) + QChar(0x2026);
}

// The file engine's requests: the prompt's own, from any thread.
class EngineRequests : public XBusyPrompt
{
public:
    void postShow(QString text) override { XFilePrompt::postShowPrompt(text); }
    void postHide() override { XFilePrompt::postHidePrompt(); }
};

} // namespace

XFilePrompt::XFilePrompt(QWidget* parent) : QWidget(parent)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_screenRect = screen->geometry();
    }
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    connect(this, &XFilePrompt::sigShowPrompt, this, &XFilePrompt::slotShowPrompt,
            Qt::QueuedConnection);
    connect(this, &XFilePrompt::sigHidePrompt, this, &XFilePrompt::slotHidePrompt,
            Qt::QueuedConnection);
}

XFilePrompt::~XFilePrompt()
{
    // Only a parent given at creation can delete the prompt; the next request
    // then makes a new one instead of using a dead pointer.
    XFilePrompt* self = this;
    g_filePrompt.compare_exchange_strong(self, nullptr);
}

void XFilePrompt::postShowPrompt(QString text, QWidget* parent)
{
    XFilePrompt* prompt = promptFor(parent, true);
    if (!prompt) {
        return;
    }
    {
        QMutexLocker locker(&prompt->m_mutex);
        prompt->m_text = text;
    }
    emit prompt->sigShowPrompt();
}

void XFilePrompt::postHidePrompt()
{
    XFilePrompt* prompt = promptFor(nullptr, false);
    if (!prompt) {
        return;
    }
    emit prompt->sigHidePrompt();
}

XBusyPrompt* XFilePrompt::busyPrompt()
{
    static EngineRequests requests;
    return &requests;
}

QString XFilePrompt::text()
{
    QMutexLocker locker(&m_mutex);
    return m_text;
}

void XFilePrompt::showPrompt()
{
    const QString shown = text();
    if (shown.isEmpty()) {
        hide();
        writeLog("showPrompt isEmpty!", LogLevel_Normal);
        return;
    }
    m_showTime = currentLocalTime();
    writeLog("MyLog showPrompt!", LogLevel_Normal);
    // Every queued job asks again: while the same text shows, the prompt
    // already looks as asked, and repainting it would only cost the GUI
    // thread a text layout per job.
    if (isVisible() && shown == m_shownText) {
        return;
    }
    m_shownText = shown;
    show();
    update();
}

void XFilePrompt::hidePrompt()
{
    const int elapsed = m_showTime.msecsTo(currentLocalTime());
    writeLog("MyLog  hidePrompt elapsed: " + QString::number(elapsed), LogLevel_Warning);
    hide();
}

void XFilePrompt::slotShowPrompt()
{
    showPrompt();
}

void XFilePrompt::slotHidePrompt()
{
    hidePrompt();
}

void XFilePrompt::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(16);
    painter.setFont(font);

    const QString t = shortened(text());
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(t);
    const int a = metrics.ascent();
    const int d = metrics.descent();
    resize(w + 10, a + d + 6);
    move(m_screenRect.left() + (m_screenRect.width() - width()) / 2,
         m_screenRect.top() + (m_screenRect.height() - height()) / 2);

    painter.setBrush(QBrush(QColor(0, 0, 0, 102), Qt::SolidPattern));
    painter.setPen(QPen(QColor(63, 151, 255, 150), 1));
    painter.drawRoundedRect(QRect(0, 0, width(), height()), 2, 2, Qt::AbsoluteSize);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.drawText(QRectF(5, 3, w, a + d), t, QTextOption());
}
