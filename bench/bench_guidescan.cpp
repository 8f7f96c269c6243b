// The first-run guide over a desktop of 200 and of 2,000 items, as many
// launchers as documents as folders: the time from the guide's construction
// (which scans the desktop) to its third step's three lists painted, beside
// the floor of listing the same folder and fetching each distinct icon of
// its items once. Which icons are distinct takes what decides an item's
// icon: a launcher's Icon= line, read from the file, else the kind of entry
// and its suffix. Floor and guide alternate, and the best of each is shown;
// the guide over an empty desktop shows what does not grow with the items.
#include "support/testenv.h"

#include "besttime.h"
#include "engine/bigicon.h"
#include "guide/xsplashactivity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace fenrot::test;
using namespace fenrot::bench;

namespace {

constexpr int kRounds = 5;

void fillDesktop(const QString& dir, int items)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (int i = 0; i < items; ++i) {
        const QString stem = dir + QString("/item%1").arg(i, 5, 10, QChar('0'));
        switch (i % 3) {
        case 0:
            writeFile(stem + ".desktop", "[Desktop Entry]\nType=Application\nName=Tool\n"
                                         "Exec=true\nIcon=accessories-calculator\n");
            break;
        case 1:
            writeFile(stem + ".txt", "text");
            break;
        default:
            QDir().mkpath(stem);
            break;
        }
    }
}

// Constructs the guide, goes to its last step and paints it once the boxes stand.
int guideRoad(QImage& canvas)
{
    XSplashActivity guide;
    guide.okStepClick();
    guide.okStepClick();
    for (int tick = 0; tick < 25; ++tick) {
        guide.animationTimer();
    }
    guide.render(&canvas);
    QStringList out;
    guide.getCheckedLnks(out);
    return out.size();
}

// The Icon= value of a launcher, read the shortest way.
QByteArray launcherIcon(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    for (const QByteArray& line : file.read(4096).split('\n')) {
        if (line.startsWith("Icon=")) {
            return line.mid(5);
        }
    }
    return QByteArray();
}

// Lists the folder, sorts out the three kinds and fetches each distinct icon once.
int floorRoad(const QString& dir)
{
    const QFileInfoList entries = QDir(dir).entryInfoList();
    QHash<QByteArray, QPixmap> icons;
    int listed = 0;
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (name == QLatin1String(".") || name == QLatin1String("..")) {
            continue;
        }
        const QString suffix = info.suffix().toLower();
        QByteArray key;
        if (info.isDir()) {
            key = "folder";
        } else if (suffix == QLatin1String("desktop")) {
            key = "icon:" + launcherIcon(info.filePath());
        } else if (suffix == QLatin1String("txt")) {
            key = "suffix:" + suffix.toUtf8();
        } else {
            continue;
        }
        if (!icons.contains(key)) {
            icons.insert(key, getBigIcon(info.filePath()));
        }
        ++listed;
    }
    return listed;
}

} // namespace

int main(int argc, char** argv)
{
    TestEnv::prepare();
    QApplication app(argc, argv);
    TestEnv::instance().applyDataRoot();
    const QString desktop = TestEnv::instance().desktopDir();
    QImage canvas(1200, 720, QImage::Format_ARGB32_Premultiplied);
    getBigIcon(QString()); // the icon machinery, once

    std::printf("guide: construction to the third step painted, best of %d\n", kRounds);
    fillDesktop(desktop, 0);
    guideRoad(canvas);
    double fixed = 1e18;
    for (int round = 0; round < kRounds; ++round) {
        fixed = std::min(fixed, bestMs(1, [&] { guideRoad(canvas); }));
    }
    std::printf("      0 items: guide %8.1f ms (what does not grow with the items)\n", fixed);
    double previous = 0;
    for (int items : {200, 2000}) {
        fillDesktop(desktop, items);
        guideRoad(canvas); // warms the theme and the caches
        double road = 1e18;
        double floor = 1e18;
        for (int round = 0; round < kRounds; ++round) {
            floor = std::min(floor, bestMs(1, [&] { floorRoad(desktop); }));
            road = std::min(road, bestMs(1, [&] { guideRoad(canvas); }));
        }
        std::printf("  %5d items: guide %8.1f ms  floor %7.1f ms  ratio %5.2fx (goal <= 2x)"
                    "  %.1f us an item beyond the empty guide",
                    items, road, floor, road / floor, (road - fixed) * 1000 / items);
        if (previous > 0) {
            std::printf("  growth %.1fx for 10x the items", road / previous);
        }
        std::printf("\n");
        previous = road;
    }
    return 0;
}
