// Loading config.json (Widget::initConfig: reading the file, building and
// linking every cell) and saving it (Widget::saveConfig until the worker has
// written the file: building the whole text and writing it) for 200 cells of
// 25 nodes and four times that. Floors, measured in the same run on the same
// text: reading the file and parsing it with QJsonDocument (in turns with the
// load); for the save, in turns with it, building one QJsonDocument from the
// nodes' values held as plain records, serialising it, making its line ends
// CR LF and writing it with plain system calls (one write, fdatasync, a
// rename), the same bytes as the save's; and, beside it, writing the ready
// bytes alone that way, which leaves out the serialising. The ratios should
// stay flat from 1x to 4x.
// Then loading one cell of 1,000, 2,000 and 4,000 members on a block of rows,
// each naming its six neighbours, against reading and parsing its text: the
// ratio should stay flat as the cell grows.
// The stored files do not exist, so no icon is read: icons have their own
// benchmark (bench_bigicon).

#include "support/testenv.h"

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
#include "windowcells.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    QReadLocker locker(&w->m_rwLock);
    return XConfigDocument::toJson(w->m_xHexagonTreeList);
}

struct LoadTimes
{
    double load = 1e18;  // Widget::initConfig, best of the rounds
    double floor = 1e18; // reading the same file and parsing it, best of the rounds
};

// Loads of text as config.json, each into a window without cells, in turns
// with the floor: reading the same file whole and parsing it as JSON.
LoadTimes loadAndFloorMs(Widget* w, const QByteArray& text, int rounds)
{
    QFile file(configPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(configPath()));
        std::exit(1);
    }
    file.close();
    LoadTimes best;
    for (int i = 0; i < rounds; ++i) {
        dropCells(w);
        best.load = std::min(best.load, bestMs(1, [w] { w->initConfig(); }));
        QCoreApplication::processEvents();
        best.floor = std::min(best.floor, bestMs(1, [] {
                                  QFile in(configPath());
                                  volatile bool ok =
                                      in.open(QIODevice::ReadOnly) &&
                                      QJsonDocument::fromJson(in.readAll()).isArray();
                                  (void)ok;
                              }));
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

    std::printf(
        "bench_config: ms per load or save of the whole file (floors: reading the file "
        "and parsing it, in turns with the load / building the same text with QJsonDocument "
        "from the nodes' records and writing it with plain system calls, in turns with the "
        "save; 'bytes' writes the ready bytes alone, no serialising); growth: ms per node "
        "against the first row (goals: load and save at most 2x their floors)\n");
    std::printf("  %6s %6s  %9s %9s %6s %6s %6s   %9s %9s %6s %9s %6s\n", "cells", "nodes", "load",
                "floor", "ratio", "growth", "floor", "save", "floor", "ratio", "bytes", "ratio");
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
        double saveFloor = 1e18;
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
            QByteArray floorBytes;
            saveFloor = std::min(saveFloor, fenrot::bench::configSerialiseAndSaveFloorSeconds(
                                                floorPath, records, &floorBytes) *
                                                1e3);
            if (floorBytes != bytes) {
                std::fprintf(stderr, "the floor did not write the save's bytes\n");
                std::exit(1);
            }
            bytesFloor =
                std::min(bytesFloor, fenrot::bench::configSaveFloorSeconds(floorPath, bytes) * 1e3);
        }
        dropCells(&window);

        std::printf("  %6d %6d  %9.2f %9.2f %6.2f %6.2f %6.2f   %9.2f %9.2f %6.2f %9.2f %6.2f\n",
                    cells, nodes, load.load, load.floor, load.load / load.floor,
                    load.load / nodes / firstLoadPerNode, load.floor / nodes / firstFloorPerNode,
                    save, saveFloor, save / saveFloor, bytesFloor, save / bytesFloor);
    }

    std::printf("one cell: ms per load (floor: reading the file and parsing it, in turns); "
                "growth: ms per member against 1,000\n");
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
