/*
 * A timer started here polls every 20 ms for a visible, exposed modal message box centred on the
 * primary screen that shows a visible button with the wanted caption. It then counts the box,
 * keeps its label texts, runs the before hook and clicks the button through an xdotool process.
 * m_answering holds off a second click on the same box until the box's finished signal clears it.
 */
#include "support/boxclick.h"

#include "dialogs/xmsgbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace fenrot::test {

BoxClick::BoxClick(QString button, std::function<void()> before)
    : m_button(std::move(button)), m_before(std::move(before))
{
    connect(&m_timer, &QTimer::timeout, this, &BoxClick::poll);
    m_timer.start(20);
}

BoxClick::~BoxClick()
{
    // Lets a click that is still running end, since destroying a running QProcess would kill it.
    m_click.waitForFinished(10000);
}

void BoxClick::poll()
{
    auto* box = qobject_cast<XMsgBox*>(QApplication::activeModalWidget());
    if (m_answering || !box || !box->isVisible() || !box->windowHandle() ||
        !box->windowHandle()->isExposed()) {
        return;
    }
    // The box centres itself at its first paint; click only after that.
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Within 4 pixels of the screen centre by Manhattan length: a box centred at (962,541) against
    // (960,540) is 3 away and passes.
    if ((box->geometry().center() - centre).manhattanLength() > 4) {
        return;
    }
    QPushButton* button = nullptr;
    for (QPushButton* candidate : box->findChildren<QPushButton*>()) {
        if (candidate->isVisible() && candidate->text() == m_button) {
            button = candidate;
        }
    }
    if (!button) {
        return;
    }
    m_answering = true;
    connect(box, &QDialog::finished, this, [this] { m_answering = false; });
    ++count;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        texts << label->text();
    }
    if (m_before) {
        m_before();
    }
    const QPoint at = button->mapToGlobal(button->rect().center());
    m_click.waitForFinished(10000);
    m_click.start(QStringLiteral("xdotool"),
                  {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

} // namespace fenrot::test
