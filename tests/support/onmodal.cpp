/*
 * Defers to the next event loop a poll for a visible active modal widget, then hands that widget
 * to act.
 */
#include "support/onmodal.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

namespace fenrot::test {

void onModal(const std::function<void(QWidget*)>& act, int timeoutMs)
{
    // The zero-delay timer fires only once events run, as in the dialog's own exec(); act and
    // timeoutMs are copied since onModal returns first.
    QTimer::singleShot(0, [act, timeoutMs] {
        QWidget* modal = nullptr;
        (void)QTest::qWaitFor(
            [&modal] {
                modal = QApplication::activeModalWidget();
                return modal && modal->isVisible();
            },
            timeoutMs);
        if (modal) {
            act(modal);
        }
    });
}

} // namespace fenrot::test
