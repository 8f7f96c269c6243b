/*
 * Reads a style sheet file as UTF-8 and applies it to the whole application. A file that cannot be
 * opened gets a warning box and false.
 */
#include "app/stylesheet.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

bool applyStyleSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Whatever the answer, start-up goes on.
        QMessageBox::warning(nullptr, "warning", "Open failed", QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Yes);
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}
