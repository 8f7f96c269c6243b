#include "app/hosthandle.h"

int parseHostHandle(const QStringList& arguments)
{
    if (arguments.size() < 2) {
        return 0;
    }
    const QStringList items = arguments.at(1).split(';');
    for (const QString& item : items) {
        const QStringList parts = item.split(':');
        if (parts.size() >= 2 && item.contains("mainhandle")) {
            // The search ends here even when the number is not one.
            return parts.at(1).toInt();
        }
    }
    return 0;
}
