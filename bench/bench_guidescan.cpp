// The first-run guide over a desktop of 200 and of 2,000 items, as many
// launchers as documents as folders: the time from the guide's construction
// (which scans the desktop) to its third step's three lists painted, beside
// the floor that makes the frame the guide ends on, the least way: it lists
// the same folder, sorts the items into the three lists and fetches each
// distinct icon of its items once (which icons are distinct takes what
// decides an item's icon: a launcher's Icon= line, read from the file, else
// the kind of entry and its suffix), decodes the six pictures the third step
// draws, scales each distinct icon to the lists' size once and paints the
// background, the step's text and the three boxes with the rows that show
// (the buttons left out). Its lists and icons are compared with the guide's;
// its frame is drawn the least way, not to the guide's pixel. A second floor
// beside it only lists and fetches the icons, painting nothing: what the
// scan alone costs. The icons are looked up as iconfloor.h does, apart from
// the program's code, and kept between rounds as the program keeps its own.
// Floors and guide alternate, and the best of each is shown; the guide over
// an empty desktop shows what does not grow with the items.
// Goal: at most 1.5x the floor that paints the frame; above it the guide's
// dialog and buttons, and its lists drawn whole into their pixmaps.
#include "support/testenv.h"

#include "besttime.h"
#include "engine/bigicon.h"
#include "guide/xsplashactivity.h"
#include "iconfloor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include <cstdio>

using namespace fenrot::test;
using namespace fenrot::bench;

namespace {

constexpr int kRounds = 9;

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

struct FloorItem
{
    QString name;
    QByteArray icon;
};

// The floors' icons, kept between rounds: by type, and by a launcher's name.
struct FloorIconSource
{
    fenrot::bench::FloorIcons types;
    QHash<QByteArray, QPixmap> named;

    QPixmap of(const QFileInfo& info, const QByteArray& launcherName)
    {
        if (launcherName.isEmpty()) {
            return types.ofFile(info);
        }
        const auto known = named.constFind(launcherName);
        if (known != named.constEnd()) {
            return known.value();
        }
        QPixmap icon =
            fenrot::bench::floorBigImage(QIcon::fromTheme(QString::fromUtf8(launcherName)));
        if (icon.isNull()) {
            icon = types.ofFile(info);
        }
        named.insert(launcherName, icon);
        return icon;
    }
};

// Lists the folder, sorts out the three kinds and fetches each distinct icon
// once, scaled to a row's 50x50 when scaleIcons.
void listFloorItems(const QString& dir, bool scaleIcons, FloorIconSource* source,
                    QHash<QByteArray, QPixmap>* icons, QList<FloorItem> (&lists)[3])
{
    const QFileInfoList entries = QDir(dir).entryInfoList();
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        if (name == QLatin1String(".") || name == QLatin1String("..")) {
            continue;
        }
        const QString suffix = info.suffix().toLower();
        QByteArray key;
        QByteArray launcherName;
        int list = 0;
        if (info.isDir()) {
            key = "folder";
            list = 2;
        } else if (suffix == QLatin1String("desktop")) {
            launcherName = launcherIcon(info.filePath());
            key = "icon:" + launcherName;
        } else if (suffix == QLatin1String("txt")) {
            key = "suffix:" + suffix.toUtf8();
            list = 1;
        } else {
            continue;
        }
        if (!icons->contains(key)) {
            const QPixmap icon = source->of(info, launcherName);
            icons->insert(key, scaleIcons ? icon.scaled(50, 50, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation)
                                          : icon);
        }
        lists[list].append({name, key});
    }
}

// The three lists' names and each list's first icon, as a floor makes them
// and as the guide holds them.
struct ListedItems
{
    QStringList names[3];
    QImage firstIcons[3];
};

bool operator==(const ListedItems& a, const ListedItems& b)
{
    for (int i = 0; i < 3; ++i) {
        if (a.names[i] != b.names[i] || a.firstIcons[i] != b.firstIcons[i]) {
            return false;
        }
    }
    return true;
}

ListedItems listedBy(const XSplashActivity& guide)
{
    ListedItems listed;
    const QList<XDesktopItem>* lists[3] = {&guide.lnkItems(), &guide.fileItems(),
                                           &guide.dirItems()};
    for (int i = 0; i < 3; ++i) {
        for (const XDesktopItem& item : *lists[i]) {
            listed.names[i] << item.strName;
        }
        if (!lists[i]->isEmpty()) {
            listed.firstIcons[i] = lists[i]->first().pixIcon.toImage();
        }
    }
    return listed;
}

int floorRoad(const QString& dir, FloorIconSource* source, ListedItems* listed = nullptr)
{
    QHash<QByteArray, QPixmap> icons;
    QList<FloorItem> lists[3];
    listFloorItems(dir, false, source, &icons, lists);
    for (int i = 0; listed && i < 3; ++i) {
        for (const FloorItem& item : qAsConst(lists[i])) {
            listed->names[i] << item.name;
        }
        if (!lists[i].isEmpty()) {
            listed->firstIcons[i] = icons.value(lists[i].first().icon).toImage();
        }
    }
    return lists[0].size() + lists[1].size() + lists[2].size();
}

// What the third step's frame draws, decoded.
struct FramePictures
{
    QImage background;
    QImage strip;
    QImage box;
    QImage ticked;
    QImage unticked;
    QImage bar;
};

FramePictures decodeFramePictures()
{
    const auto load = [](const char* name) {
        return QImage(QStringLiteral(":/images/splashImgs/") + QLatin1String(name));
    };
    return {load("background.png"),    load("zelnorprompt.png"),
            load("selectBoxBG.png"),   load("selectItemChecked_default.png"),
            load("noSelectRound.png"), load("scrollBar.png")};
}

// A list's name split as the guide shows it: the longest start of at most
// eight characters that fits, the rest shortened to the same width.
void drawName(QPainter& painter, const QString& name, int x, int y)
{
    const QFontMetrics fm = painter.fontMetrics();
    const int lineHeight = fm.ascent() + fm.descent();
    if (name.size() <= 8) {
        painter.drawText(x, y + fm.ascent(), name);
        return;
    }
    int n = 8;
    while (n > 5 && fm.horizontalAdvance(name.left(n)) >= 50) {
        --n;
    }
    painter.drawText(x, y + fm.ascent(), name.left(n));
    painter.drawText(x, y + lineHeight + fm.ascent(),
                     fm.elidedText(name.mid(n), Qt::ElideRight, 50));
}

// Lists the folder and fetches each distinct icon once as the first floor
// does, then paints the third step's frame with the lists' first rows.
int framedFloorRoad(const QString& dir, FloorIconSource* source, QImage& canvas)
{
    const FramePictures pictures = decodeFramePictures();
    QHash<QByteArray, QPixmap> icons;
    QList<FloorItem> lists[3];
    listFloorItems(dir, true, source, &icons, lists);

    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, pictures.background);
    painter.drawImage(20, 12, pictures.strip);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 16, 75));
    painter.drawText(QRect(0, 500, 1200, 40), Qt::AlignHCenter | Qt::AlignBaseline,
                     QStringLiteral("勾选设置初始收纳格 3/3"));
    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 12));
    painter.drawText(QRect(0, 540, 1200, 30), Qt::AlignHCenter,
                     QStringLiteral("勾选桌面文件进行收纳，让你的桌面更加整洁"));
    const QString titles[3] = {QStringLiteral("快捷方式"), QStringLiteral("文档"),
                               QStringLiteral("文件夹")};
    const QFont titleFont(QStringLiteral("Microsoft YaHei"), 12, 75);
    const QFont nameFont(QStringLiteral("Microsoft YaHei"), 8);
    for (int box = 0; box < 3; ++box) {
        const int x = 182 + box * 292;
        const int y = 118;
        painter.drawImage(x, y, pictures.box);
        painter.setFont(titleFont);
        painter.drawText(x + 90, y + 26, titles[box]);
        painter.drawImage(x + 160, y + 12, box == 0 ? pictures.ticked : pictures.unticked);
        painter.save();
        painter.setClipRect(x, y + 40, 252, 340);
        painter.setFont(nameFont);
        const QList<FloorItem>& items = lists[box];
        for (int i = 0; i < std::min(12, int(items.size())); ++i) {
            const int cx = x + 20 + i % 3 * 69;
            const int cy = y + 40 + 20 + i / 3 * 109;
            painter.drawPixmap(cx, cy, icons.value(items.at(i).icon));
            drawName(painter, items.at(i).name, cx, cy + 55);
            painter.drawImage(cx + 42, cy - 8, box == 0 ? pictures.ticked : pictures.unticked);
        }
        painter.restore();
        if (items.size() > 9) {
            painter.setOpacity(0.4);
            painter.drawImage(x + 247, y + 45, pictures.bar);
            painter.setOpacity(1);
        }
    }
    return lists[0].size() + lists[1].size() + lists[2].size();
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
    double previousFloor = 0;
    int previousItems = 0;
    FloorIconSource source;
    bool same = true;
    for (int items : {200, 2000}) {
        fillDesktop(desktop, items);
        guideRoad(canvas); // warms the theme and the caches
        QImage floorCanvas(canvas.size(), canvas.format());
        framedFloorRoad(desktop, &source, floorCanvas);
        {
            XSplashActivity guide;
            ListedItems floorListed;
            floorRoad(desktop, &source, &floorListed);
            if (!(listedBy(guide) == floorListed)) {
                std::printf("  the floor listed other items or icons than the guide\n");
                same = false;
            }
        }
        double road = 1e18;
        double floor = 1e18;
        double framedFloor = 1e18;
        for (int round = 0; round < kRounds; ++round) {
            floor = std::min(floor, bestMs(1, [&] { floorRoad(desktop, &source); }));
            road = std::min(road, bestMs(1, [&] { guideRoad(canvas); }));
            framedFloor = std::min(
                framedFloor, bestMs(1, [&] { framedFloorRoad(desktop, &source, floorCanvas); }));
        }
        std::printf("  %5d items: guide %8.1f ms  floor that paints the frame, no buttons %7.1f ms"
                    "  ratio %5.2fx (goal <= 1.5x)  %.1f us an item beyond the empty guide",
                    items, road, framedFloor, road / framedFloor, (road - fixed) * 1000 / items);
        if (previous > 0) {
            std::printf("  growth %.1fx for 10x the items", road / previous);
        }
        std::printf("\n");
        std::printf(
            "               floor that lists and fetches the icons, painting nothing %7.1f ms"
            "  ratio %5.2fx\n",
            floor, road / floor);
        if (previous > 0) {
            // What one more item costs, without what the first rows cost once.
            const int more = items - previousItems;
            std::printf(
                "               from %d to %d items: guide %.1f us an item, floor %.1f us\n",
                previousItems, items, (road - previous) * 1000 / more,
                (framedFloor - previousFloor) * 1000 / more);
        }
        previous = road;
        previousFloor = framedFloor;
        previousItems = items;
    }
    return same ? 0 : 1;
}
