// Empties the clipboard from a process of its own, as a file manager does
// after it has pasted a cut: afterwards the clipboard has no owner.
#include <QClipboard>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    return 0;
}
