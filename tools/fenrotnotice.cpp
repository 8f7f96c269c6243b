// The crash notice. The crash handler starts this program beside the crashed
// one, because a window cannot be shown safely from a signal handler.
//
// FENROT_NOTICE_OUTPUT=FILE: append the text (UTF-8, one line) to FILE and
// exit instead of showing the box, so tests can see that the notice ran.
#include "dialogs/xmsgautobox.h"
#include "platform/fontsubstitution.h"

#include <QApplication>
#include <QFile>
#include <QString>

int main(int argc, char** argv)
{
    const QString text = QString::fromUtf8("程序遇到异常退出,需要手动重新启动本程序");
    const QByteArray output = qgetenv("FENROT_NOTICE_OUTPUT");
    if (!output.isEmpty()) {
        QFile file(QFile::decodeName(output));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return 1;
        }
        file.write(text.toUtf8() + "\n");
        return 0;
    }
    QApplication app(argc, argv);
    installFontSubstitutions();
    XMsgAutoBox(nullptr, text, 2).exec(); // mode 2: OK alone
    return 0;
}
