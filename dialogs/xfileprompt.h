#pragma once

#include <QMutex>
#include <QRect>
#include <QString>
#include <QTime>
#include <QWidget>

#include <atomic>

class XBusyPrompt;

// The busy prompt: a small translucent label centred on the primary screen.
// A process-wide singleton; any thread may ask it to show or hide, and the
// requests are carried out on the GUI thread, in request order.
class XFilePrompt : public QWidget
{
    Q_OBJECT

public:
    explicit XFilePrompt(QWidget* parent = nullptr);
    ~XFilePrompt() override;

    // Any thread. The parent counts only for the call that creates the prompt.
    static void postShowPrompt(QString text, QWidget* parent = nullptr);
    static void postHidePrompt();
    // The two above as the file engine asks for them; lives as long as the process.
    static XBusyPrompt* busyPrompt();

    // GUI thread.
    void showPrompt();
    void hidePrompt();

signals:
    void sigShowPrompt();
    void sigHidePrompt();

private slots:
    void slotShowPrompt();
    void slotHidePrompt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text();

    QString m_text;     // written by any thread, under m_mutex
    QRect m_screenRect; // taken once, at construction
    QMutex m_mutex;
    QTime m_showTime;    // the last show, for the hide log line
    QString m_shownText; // the text of the last show that repainted, GUI thread
};

// Made by the first request, on the GUI thread; lives until the process ends.
extern std::atomic<XFilePrompt*> g_filePrompt;
