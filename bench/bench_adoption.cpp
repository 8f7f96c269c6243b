// Start-up of a data root whose cell folder holds 2,000 files that no node
// names: each is adopted, made a node and placed at the first free place
// around the cell's root, with the icon read from its file. Its floor, in
// turns with it (adoption, floor, adoption, floor, ...), is the least load
// that ends with the same cell (loadfloor.h): the stored cell read and made,
// the folder listed, and each file a record at its free place, linked to its
// neighbours, with the icon of its type looked up once. The two cells are
// compared: the same files at the same places, the same icons.
// Goal: at most 1.5x the floor; above it the program's node objects, the
// lock taken for each attach, the walk to the free place through the links
// and a log line per file.

#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "window/widget.h"
#include "window/xconfigdocument.h"

#include "besttime.h"
#include "loadfloor.h"
#include "windowcells.h"

#include <QDir>
#include <QFile>
#include <QReadLocker>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using fenrot::test::WidgetState;

using fenrot::bench::bestMs;
using fenrot::bench::configPath;
using fenrot::bench::dropCells;

namespace {

const int kFiles = 2000;
const int kRounds = 5;

void writeConfig(const QByteArray& text)
{
    QFile file(configPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(configPath()));
        std::exit(1);
    }
}

// The cell "big" without members, as config.json stores it.
QByteArray bareCellText(Widget* w)
{
    dropCells(w);
    XHexagonTree* tree = w->createTree(QString(), QPoint(2000, 2000), false);
    tree->renameRootNode("big", false);
    QReadLocker locker(&WidgetState(*w).rwLock());
    return XConfigDocument::toJson(WidgetState(*w).xHexagonTreeList());
}

// The cells' nodes, each its file name, place and neighbours; and their
// icons: each distinct image once, with the count of nodes that have none.
struct Shape
{
    QStringList nodes;
    QList<QImage> icons;
    int withoutIcon = 0;

    void addIcon(const QPixmap& icon, QSet<qint64>* seen)
    {
        if (icon.isNull()) {
            ++withoutIcon;
        } else if (!seen->contains(icon.cacheKey())) {
            seen->insert(icon.cacheKey());
            icons << icon.toImage();
        }
    }
    bool operator!=(const Shape& other) const
    {
        return nodes != other.nodes || icons != other.icons || withoutIcon != other.withoutIcon;
    }
};

Shape shape(Widget* w)
{
    Shape out;
    QSet<qint64> seen;
    for (const XHexagonTree* tree : qAsConst(WidgetState(*w).xHexagonTreeList())) {
        out.nodes << fenrot::bench::cellNodeLines(tree);
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        for (XHexagon* node : qAsConst(nodes)) {
            const QList<QSize> sizes = node->getIcon().availableSizes();
            if (!node->isRootNode()) {
                out.addIcon(sizes.isEmpty() ? QPixmap() : node->getIcon().pixmap(sizes.first()),
                            &seen);
            }
        }
    }
    return out;
}

Shape shape(const fenrot::bench::FloorLoad& load)
{
    Shape out;
    QSet<qint64> seen;
    for (const auto& cell : load.cells) {
        out.nodes << fenrot::bench::floorCellLines(*cell);
        for (const auto& node : cell->nodes()) {
            if (node.get() != cell->root()) {
                out.addIcon(node->icon, &seen);
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    QFile::remove(configPath());
    Widget window(false, 0);
    // The log writer would only measure the disk; the lines are dropped.
    XLogManager::releaseInstance();

    QStringList names;
    const QString folder = g_userFilePath + "/config/big";
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QString("file %1.txt").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(folder + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("stored\n") != 7) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        names << name;
    }
    const QByteArray bare = bareCellText(&window);
    dropCells(&window);
    writeConfig(bare);
    const QRect screen = window.getPrimaryScreenLocalRect();
    const QPointF newCellsAt(screen.left() + (screen.right() - screen.left() + 1) / 2,
                             screen.top() + 100);

    double adoption = 1e18;
    double floor = 1e18;
    Shape adopted;
    Shape made;
    fenrot::bench::FloorIcons icons;
    for (int round = 0; round < kRounds; ++round) {
        dropCells(&window);
        adoption = std::min(adoption, bestMs(1, [&window] { window.initConfig(); }));
        if (round == 0) {
            adopted = shape(&window);
        }
        dropCells(&window);
        fenrot::bench::FloorLoad load;
        floor = std::min(floor, bestMs(1, [&] {
                             QFile in(configPath());
                             if (in.open(QIODevice::ReadOnly)) {
                                 fenrot::bench::floorLoadText(in.readAll(), g_userFilePath,
                                                              newCellsAt, &icons, &load);
                             }
                         }));
        if (round == 0) {
            made = shape(load);
        }
    }
    dropCells(&window);
    if (adopted != made || adopted.nodes.size() != kFiles + 1 || adopted.withoutIcon != 0) {
        std::fprintf(stderr,
                     "the floor made another cell than the adoption (%d and %d nodes, %d and %d "
                     "icons, %d and %d members without one)\n",
                     int(adopted.nodes.size()), int(made.nodes.size()), int(adopted.icons.size()),
                     int(made.icons.size()), adopted.withoutIcon, made.withoutIcon);
        return 1;
    }
    std::printf("bench_adoption: start-up of one cell whose folder holds %d files "
                "(floor: the least load that ends with the same cell, in turns)\n",
                kFiles);
    std::printf("  %-22s %9s %14s\n", "", "ms", "us per member");
    std::printf("  %-22s %9.2f %14.2f\n", "adopted from folder", adoption,
                adoption * 1000 / kFiles);
    std::printf("  %-22s %9.2f %14.2f\n", "floor", floor, floor * 1000 / kFiles);
    std::printf("  ratio %.2f (goal <= 1.5: above the floor the node objects, the locked "
                "attaches, the walk to each free place, a log line a file)\n",
                adoption / floor);
    XNodeFileManager::releaseInstance();
    return 0;
}
