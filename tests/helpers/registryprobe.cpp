// Reads or writes one value of a registry key through the settings layer, in a
// process of its own (the settings folder is fixed once per process).
//   registryprobe set KEY NAME string|bool VALUE
//   registryprobe get KEY NAME      prints the value, or "<missing>"
#include "platform/registrysettings.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        return 2;
    }
    std::unique_ptr<QSettings> settings = platformOpenRegistryKey(args.at(1));
    if (!settings) {
        std::printf("<no key>\n");
        return 1;
    }
    if (args.at(0) == "set" && args.size() == 5) {
        if (args.at(3) == "bool") {
            settings->setValue(args.at(2), args.at(4) == "true");
        } else {
            settings->setValue(args.at(2), args.at(4));
        }
        settings->sync();
        return settings->status() == QSettings::NoError ? 0 : 1;
    }
    if (args.at(0) == "get") {
        const QString value = settings->contains(args.at(2))
                                  ? settings->value(args.at(2)).toString()
                                  : QString("<missing>");
        std::printf("%s\n", value.toUtf8().constData());
        return 0;
    }
    return 2;
}
