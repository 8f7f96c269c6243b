// Loading config.json (Widget::initConfig: reading the file, building and
// linking every cell) and saving it (Widget::saveConfig until the worker has
// written the file: building the whole text and writing it) for 200 cells of
// 25 nodes and four times that. The load's floor, in turns with it, is the
// least load that ends with the same cells (loadfloor.h: the toolkit's parse,
// a record per node with its key in the key maps, the links along the stored
// keys, a look at each stored file, the folder scans); its cells are compared
// with the program's. The save has three floors, in turns with it, each
// writing the bytes the save wrote with plain system calls (one write,
// fdatasync, a rename), from the nodes' values held as plain records:
// 'direct' writes the text straight into one buffer, the least a save does;
// 'document' builds it with the toolkit's QJsonDocument and makes its line
// ends CR LF; 'bytes' writes the ready bytes alone. The ratios should stay
// flat from 1x to 4x.
// Then loading one cell of 1,000, 2,000 and 4,000 members on a block of rows,
// each naming its six neighbours, against the same load floor: the ratio
// should stay flat as the cell grows.
// The stored files do not exist, so no icon is read: icons have their own
// benchmark (bench_bigicon).
//
// Goals. Load at most 1.5x its floor: above it the program keeps its nodes
// as the window's objects (geometry, paint state), takes the lock for each
// link and builds a log line per node, each a small part of what a node's
// record, parse and links cost. Save at most 1.5x the direct floor: above it
// the walk over the links, a key-map look-up and the relative paths per
// node, and the hand-over to the worker thread; the toolkit's document is
// no part of what a save must do (its text is the program's own, nothing to
// check), and its ratio shows what building one costs.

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
#include "blockcells.h"
#include "configfloor.h"
#include "loadfloor.h"
#include "windowcells.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using fenrot::test::WidgetState;

using fenrot::bench::bestMs;
using fenrot::bench::configPath;
using fenrot::bench::dropCells;

namespace {

const int kNodesPerCell = 25;

void waitIdle()
{
    while (XNodeFileManager::isBusy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
}

// cells cells of kNodesPerCell nodes, each member placed at the first free
// place around its root, as dropped files are; returns the saved text.
QByteArray makeText(Widget* w, int cells)
{
    dropCells(w);
    for (int c = 0; c < cells; ++c) {
        XHexagonTree* tree = w->createTree(
            "cell " + QString::number(c), QPoint(100 + (c % 20) * 600, 100 + (c / 20) * 600), true);
        XHexagon* root = tree->getRootNode();
        for (int n = 1; n < kNodesPerCell; ++n) {
            XHexagon* node = XHexagon::createHexagon(w, nullptr, QPointF(0, 0), 37);
            const QString name = "stored file " + QString::number(n) + ".txt";
            node->setText(name);
            node->setFullPath(g_userFilePath + "/config/cell " + QString::number(c) + "/" + name);
            setNodeRealName(node->getNodeKey(), name);
            w->attachNode(root, node);
        }
    }
    QReadLocker locker(&WidgetState(*w).rwLock());
    return XConfigDocument::toJson(WidgetState(*w).xHexagonTreeList());
}

struct LoadTimes
{
    double load = 1e18;  // Widget::initConfig, best of the rounds
    double floor = 1e18; // the least load of the same file, best of the rounds
};

// The window's cells as the floors' cells are compared: each cell's nodes,
// their places and neighbours, cell by cell in the list's order.
QStringList windowCellLines(Widget* w)
{
    QStringList out;
    for (const XHexagonTree* tree : qAsConst(WidgetState(*w).xHexagonTreeList())) {
        out << QString("cell %1 expanded %2").arg(tree->getRootNodeName()).arg(tree->isExpand())
            << fenrot::bench::cellNodeLines(tree);
    }
    return out;
}

QStringList floorCellLines(const fenrot::bench::FloorLoad& load)
{
    QStringList out;
    for (const auto& cell : load.cells) {
        out << QString("cell %1 expanded %2").arg(cell->root()->text).arg(cell->expanded)
            << fenrot::bench::floorCellLines(*cell);
    }
    return out;
}

// Loads of text as config.json, each into a window without cells, in turns
// with the floor's loads of the same file.
LoadTimes loadAndFloorMs(Widget* w, const QByteArray& text, int rounds)
{
    QFile file(configPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(configPath()));
        std::exit(1);
    }
    file.close();
    fenrot::bench::FloorIcons icons;
    const QRect screen = w->getPrimaryScreenLocalRect();
    const QPointF newCellsAt(screen.left() + (screen.right() - screen.left() + 1) / 2,
                             screen.top() + 100);
    LoadTimes best;
    for (int i = 0; i < rounds; ++i) {
        dropCells(w);
        best.load = std::min(best.load, bestMs(1, [w] { w->initConfig(); }));
        QCoreApplication::processEvents();
        fenrot::bench::FloorLoad floor;
        best.floor = std::min(best.floor, bestMs(1, [&floor, &icons, newCellsAt] {
                                  QFile in(configPath());
                                  if (in.open(QIODevice::ReadOnly)) {
                                      fenrot::bench::floorLoadText(in.readAll(), g_userFilePath,
                                                                   newCellsAt, &icons, &floor);
                                  }
                              }));
        if (i == 0 && floorCellLines(floor) != windowCellLines(w)) {
            std::fprintf(stderr, "the load floor did not make the load's cells\n");
            std::exit(1);
        }
    }
    return best;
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

    std::printf("bench_config: ms per load or save of the whole file; floors in turns with "
                "each: the least load of the same cells / the save's bytes written straight from "
                "the nodes' records ('direct'), through the toolkit's QJsonDocument ('document'), "
                "or ready ('bytes'); growth: ms per node against the first row\n"
                "  goals: load at most 1.5x its floor (above it: the window's node objects, the "
                "locked links, a log line per node); save at most 1.5x the direct floor (above "
                "it: the walk, the key maps, the relative paths, the hand-over to the worker)\n");
    std::printf("  %6s %6s  %8s %8s %5s %6s %6s   %8s %8s %5s %8s %5s %8s %5s\n", "cells", "nodes",
                "load", "floor", "ratio", "growth", "floor", "save", "direct", "ratio", "document",
                "ratio", "bytes", "ratio");
    double firstLoadPerNode = 0;
    double firstFloorPerNode = 0;
    for (int cells : {200, 800}) {
        const QByteArray text = makeText(&window, cells);
        dropCells(&window);
        const int rounds = cells == 200 ? 9 : 5;

        const LoadTimes load = loadAndFloorMs(&window, text, rounds);
        const int nodes = cells * kNodesPerCell;
        if (firstLoadPerNode == 0) {
            firstLoadPerNode = load.load / nodes;
            firstFloorPerNode = load.floor / nodes;
        }
        double save = 1e18;
        double directFloor = 1e18;
        double documentFloor = 1e18;
        double bytesFloor = 1e18;
        const QString floorPath =
            fenrot::test::TestEnv::instance().makeScratchDir("save-floor") + "/config.json";
        for (int i = 0; i < rounds; ++i) {
            save = std::min(save, bestMs(1, [&window] {
                                window.saveConfig();
                                waitIdle();
                            }));
            QFile written(configPath());
            const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : "";
            if (bytes.count("\"realName\": \"stored file ") != cells * (kNodesPerCell - 1)) {
                std::fprintf(stderr, "the save did not write every node\n");
                std::exit(1);
            }
            const QVector<fenrot::bench::SavedCell> records = fenrot::bench::savedCells(bytes);
            QByteArray directBytes;
            directFloor = std::min(directFloor, fenrot::bench::configDirectSaveFloorSeconds(
                                                    floorPath, records, &directBytes) *
                                                    1e3);
            QByteArray documentBytes;
            documentFloor =
                std::min(documentFloor, fenrot::bench::configSerialiseAndSaveFloorSeconds(
                                            floorPath, records, &documentBytes) *
                                            1e3);
            if (directBytes != bytes || documentBytes != bytes) {
                std::fprintf(stderr,
                             "a save floor did not write the save's bytes (direct %s, "
                             "document %s)\n",
                             directBytes == bytes ? "same" : "differs",
                             documentBytes == bytes ? "same" : "differs");
                std::exit(1);
            }
            bytesFloor =
                std::min(bytesFloor, fenrot::bench::configSaveFloorSeconds(floorPath, bytes) * 1e3);
        }
        dropCells(&window);

        std::printf("  %6d %6d  %8.2f %8.2f %5.2f %6.2f %6.2f   %8.2f %8.2f %5.2f %8.2f %5.2f "
                    "%8.2f %5.2f\n",
                    cells, nodes, load.load, load.floor, load.load / load.floor,
                    load.load / nodes / firstLoadPerNode, load.floor / nodes / firstFloorPerNode,
                    save, directFloor, save / directFloor, documentFloor, save / documentFloor,
                    bytesFloor, save / bytesFloor);
    }

    std::printf("one cell: ms per load (floor: the least load of the same cell, in turns; "
                "goal: at most 1.5x); growth: ms per member against 1,000\n");
    std::printf("  %7s  %9s %9s %6s %6s %6s\n", "members", "load", "floor", "ratio", "growth",
                "floor");
    double firstPerMember = 0;
    double firstFloorPerMember = 0;
    for (int members : {1000, 2000, 4000}) {
        fenrot::bench::BlockCells block;
        block.nodesPerCell = members + 1;
        block.columns = 50;
        const QByteArray text = fenrot::bench::blockCellsText(block);
        const LoadTimes load = loadAndFloorMs(&window, text, 3);
        dropCells(&window);
        if (firstPerMember == 0) {
            firstPerMember = load.load / members;
            firstFloorPerMember = load.floor / members;
        }
        std::printf("  %7d  %9.2f %9.2f %6.2f %6.2f %6.2f\n", members, load.load, load.floor,
                    load.load / load.floor, load.load / members / firstPerMember,
                    load.floor / members / firstFloorPerMember);
        std::fflush(stdout);
    }
    XNodeFileManager::releaseInstance();
    return 0;
}
