// Loading config.json (Widget::initConfig: reading the file, building and
// linking every cell) and saving it (Widget::saveConfig until the worker has
// written the file: building the whole text and writing it) for 200 cells of
// 25 nodes and four times that. Floors, measured in the same run on the same
// text: QJsonDocument parsing it, and writing the bytes the save wrote with
// plain system calls (one write, fdatasync, a rename), in turns with the
// save. The ratios should stay flat from 1x to 4x.
// Then loading one cell of 1,000, 2,000 and 4,000 members on a block of rows,
// each naming its six neighbours, against parsing its text: the ratio should
// stay flat as the cell grows.
// The stored files do not exist, so no icon is read: icons have their own
// benchmark (bench_bigicon).

#include "support/testenv.h"

#include "app/appglobals.h"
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

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using fenrot::bench::bestMs;

namespace {

const int kNodesPerCell = 25;

QString configPath()
{
    return g_userFilePath + "/" + g_configDirName + "/" + g_configFileName;
}

void dropCells(Widget* w)
{
    qDeleteAll(w->m_xHexagonTreeList);
    w->m_xHexagonTreeList.clear();
    QMutexLocker locker(&g_nodeMapMutex);
    g_nodeRealNameMap.clear();
    g_nodeFullPathMap.clear();
}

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

// The best of rounds loads of text as config.json, each into a window
// without cells.
double loadMs(Widget* w, const QByteArray& text, int rounds)
{
    QFile file(configPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(configPath()));
        std::exit(1);
    }
    file.close();
    double load = 1e18;
    for (int i = 0; i < rounds; ++i) {
        dropCells(w);
        load = std::min(load, bestMs(1, [w] { w->initConfig(); }));
        QCoreApplication::processEvents();
    }
    return load;
}

double parseFloorMs(const QByteArray& text, int rounds)
{
    return bestMs(rounds, [&text] {
        volatile bool ok = QJsonDocument::fromJson(text).isArray();
        (void)ok;
    });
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

    std::printf("bench_config: ms per load or save of the whole file (floors: QJsonDocument "
                "parsing the same text / writing the saved bytes)\n");
    std::printf("  %6s %6s  %9s %9s %6s   %9s %9s %6s\n", "cells", "nodes", "load", "floor",
                "ratio", "save", "floor", "ratio");
    for (int cells : {200, 800}) {
        const QByteArray text = makeText(&window, cells);
        dropCells(&window);
        const int rounds = cells == 200 ? 9 : 5;

        const double loadFloor = parseFloorMs(text, rounds);

        const double load = loadMs(&window, text, rounds);
        double save = 1e18;
        double saveFloor = 1e18;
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
            saveFloor =
                std::min(saveFloor, fenrot::bench::configSaveFloorSeconds(floorPath, bytes) * 1e3);
        }
        dropCells(&window);

        std::printf("  %6d %6d  %9.2f %9.2f %6.2f   %9.2f %9.2f %6.2f\n", cells,
                    cells * kNodesPerCell, load, loadFloor, load / loadFloor, save, saveFloor,
                    save / saveFloor);
    }

    std::printf("one cell: ms per load (floor: QJsonDocument parsing the same text)\n");
    std::printf("  %7s  %9s %9s %6s  %s\n", "members", "load", "floor", "ratio",
                "growth per member vs 1,000");
    double firstPerMember = 0;
    for (int members : {1000, 2000, 4000}) {
        fenrot::bench::BlockCells block;
        block.nodesPerCell = members + 1;
        block.columns = 50;
        const QByteArray text = fenrot::bench::blockCellsText(block);
        const int rounds = 3;
        const double floor = parseFloorMs(text, rounds);
        const double load = loadMs(&window, text, rounds);
        dropCells(&window);
        const double perMember = load / members;
        if (firstPerMember == 0) {
            firstPerMember = perMember;
        }
        std::printf("  %7d  %9.2f %9.2f %6.2f  %.2f\n", members, load, floor, load / floor,
                    perMember / firstPerMember);
        std::fflush(stdout);
    }
    XNodeFileManager::releaseInstance();
    return 0;
}
