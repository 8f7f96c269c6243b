// Loading config.json (Widget::initConfig: reading the file, building and
// linking every cell) and saving it (Widget::saveConfig: building the whole
// text and queuing it) for 200 cells of 25 nodes and four times that. Floors,
// measured in the same run on the same text: QJsonDocument parsing it, and
// serialising the parsed document. The ratios should stay flat from 1x to 4x.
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

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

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

// One cell: the root and members on a block of kBlockColumns columns, odd
// rows half a place to the right, every node naming its six neighbours.
const int kBlockColumns = 50;

QString blockKey(int node)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(node), QCryptographicHash::Md5).toHex());
}

QString blockNeighbourKey(int node, int count, int side)
{
    const int row = node / kBlockColumns;
    const int shift = row % 2;
    int r = row;
    int c = node % kBlockColumns;
    switch (side) {
    case 1:
        c -= 1;
        break;
    case 2:
        r -= 1;
        c += shift - 1;
        break;
    case 3:
        r -= 1;
        c += shift;
        break;
    case 4:
        c += 1;
        break;
    case 5:
        r += 1;
        c += shift;
        break;
    case 6:
        r += 1;
        c += shift - 1;
        break;
    }
    const int neighbour = r * kBlockColumns + c;
    if (r < 0 || c < 0 || c >= kBlockColumns || neighbour >= count) {
        return QString();
    }
    return blockKey(neighbour);
}

QByteArray bigCellText(int members)
{
    static const char* const kSides[] = {"pLeftNode",  "pLeftTopNode",     "pRightTopNode",
                                         "pRightNode", "pRightBottomNode", "pLeftBottomNode"};
    const int count = members + 1;
    const double pitch = 2 * 37 * 0.8660254037844386;
    QJsonObject root;
    QJsonArray array;
    for (int node = 0; node < count; ++node) {
        const int row = node / kBlockColumns;
        const QString name = "stored file " + QString::number(node) + ".txt";
        QJsonObject object;
        object["nodeKey"] = blockKey(node);
        object["x"] = 60 + (node % kBlockColumns) * pitch + (row % 2) * pitch / 2;
        object["y"] = 60 + row * 55.5;
        object["isRootNode"] = node == 0;
        object["nodeopacity"] = 1.0;
        QJsonObject borders;
        for (int side = 1; side <= 6; ++side) {
            borders[kSides[side - 1]] = blockNeighbourKey(node, count, side);
        }
        object["nodeBorderPtr"] = borders;
        if (node == 0) {
            object["viewText"] = "big cell";
            object["fullpath"] = "/config/big cell";
            object["configfullpath"] = "/config/big cell";
            object["realName"] = "";
            object["isLockmove"] = false;
            object["isExpand"] = true;
            root = object;
        } else {
            object["viewText"] = name;
            object["fullpath"] = "/config/big cell/" + name;
            object["configfullpath"] = "/config/big cell/" + name;
            object["realName"] = name;
            array.append(object);
        }
    }
    return QJsonDocument(QJsonArray{QJsonObject{{"rootNode", root}, {"treeMember", array}}})
        .toJson(QJsonDocument::Indented);
}

template <typename Work> double bestMs(int rounds, Work work)
{
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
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

    std::printf("bench_config: ms per load or save of the whole file (floors: QJsonDocument "
                "parsing / serialising the same text)\n");
    std::printf("  %6s %6s  %9s %9s %6s   %9s %9s %6s\n", "cells", "nodes", "load", "floor",
                "ratio", "save", "floor", "ratio");
    for (int cells : {200, 800}) {
        const QByteArray text = makeText(&window, cells);
        dropCells(&window);
        const int rounds = cells == 200 ? 9 : 5;

        const double loadFloor = bestMs(rounds, [&text] {
            volatile bool ok = QJsonDocument::fromJson(text).isArray();
            (void)ok;
        });
        const QJsonDocument parsed = QJsonDocument::fromJson(text);
        const double saveFloor = bestMs(rounds, [&parsed] {
            volatile int size = parsed.toJson(QJsonDocument::Indented).size();
            (void)size;
        });

        QFile file(configPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        double load = 1e18;
        for (int i = 0; i < rounds; ++i) {
            dropCells(&window);
            load = std::min(load, bestMs(1, [&window] { window.initConfig(); }));
            QCoreApplication::processEvents();
        }
        double save = 1e18;
        for (int i = 0; i < rounds; ++i) {
            save = std::min(save, bestMs(1, [&window] { window.saveConfig(); }));
            // The worker's write is not part of the figure.
            waitIdle();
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
        const QByteArray text = bigCellText(members);
        const int rounds = 3;
        const double floor = bestMs(rounds, [&text] {
            volatile bool ok = QJsonDocument::fromJson(text).isArray();
            (void)ok;
        });
        QFile file(configPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        double load = 1e18;
        for (int i = 0; i < rounds; ++i) {
            dropCells(&window);
            load = std::min(load, bestMs(1, [&window] { window.initConfig(); }));
            QCoreApplication::processEvents();
        }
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
