/*
 * Chains a message handler that drops the offscreen platform's raise() and propagateSizeHints()
 * warnings and passes every other message to the previous handler.
 */
#include "support/offscreenquiet.h"

#include <QString>
#include <QtGlobal>

namespace fenrot::test {

void quietOffscreenWindowWarnings()
{
    // Static, because the lambda must capture nothing to convert to the function pointer
    // qInstallMessageHandler takes.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(QLatin1String("does not support raise()")) &&
                !message.contains(QLatin1String("does not support propagateSizeHints()"))) {
                previous(type, context, message);
            }
        });
}

} // namespace fenrot::test
