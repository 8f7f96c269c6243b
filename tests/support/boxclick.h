#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace fenrot::test {

// Answers each message box that comes up while it lives with a real click
// (xdotool) on its button of that caption. A box runs its own event loop deep
// inside the handler that opened it, so the answer comes from a timer running
// in that loop. before runs just ahead of each click.
class BoxClick : public QObject
{
public:
    explicit BoxClick(QString button, std::function<void()> before = {});
    ~BoxClick() override;

    int count = 0;
    QStringList texts;

private:
    void poll();

    QString m_button;
    std::function<void()> m_before;
    QTimer m_timer;
    QProcess m_click;
    bool m_answering = false;
};

} // namespace fenrot::test
