// Start-up of a data root whose cell folder holds 2,000 files that no node
// names (each is adopted: made a node and placed at the first free place
// around the cell's root), against the floor of the same cell loaded with
// those 2,000 files as stored members of config.json. Both roads end with the
// same cell: the same files at the same places, each with the icon read from
// its file. Measured in turns (adoption, floor, adoption, floor, ...); the
// adoption should cost at most 2x the floor per member.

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
#include "windowcells.h"

#include <QDir>
#include <QFile>
#include <QReadLocker>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

// The cell "big" as config.json stores it, with or without its members; the
// members stand in name order at the first free places, where adoption puts
// them.
QByteArray cellText(Widget* w, const QStringList& names, bool withMembers)
{
    dropCells(w);
    XHexagonTree* tree = w->createTree(QString(), QPoint(2000, 2000), false);
    tree->renameRootNode("big", false);
    if (withMembers) {
        for (const QString& name : names) {
            XHexagon* node = XHexagon::createHexagon(w, nullptr, QPointF(0, 0), 37);
            node->setText(name);
            node->setFullPath(g_userFilePath + "/config/big/" + name);
            setNodeRealName(node->getNodeKey(), name);
            w->attachNode(tree->getRootNode(), node, kFiles);
        }
    }
    QReadLocker locker(&w->m_rwLock);
    return XConfigDocument::toJson(w->m_xHexagonTreeList);
}

// The cell's member file names in walk order, to tell that both roads built
// the same cell.
QStringList shape(Widget* w)
{
    QStringList out;
    for (XHexagonTree* tree : qAsConst(w->m_xHexagonTreeList)) {
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        for (XHexagon* node : qAsConst(nodes)) {
            out << node->getText() + QString(" %1,%2 %3")
                                         .arg(node->getHeartpos().x())
                                         .arg(node->getHeartpos().y())
                                         .arg(node->getIcon().isNull());
        }
    }
    return out;
}

double loadMs(Widget* w, const QByteArray& text, QStringList* result)
{
    writeConfig(text);
    dropCells(w);
    const double ms = bestMs(1, [w] { w->initConfig(); });
    *result = shape(w);
    dropCells(w);
    return ms;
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
    const QByteArray stored = cellText(&window, names, true);
    const QByteArray bare = cellText(&window, names, false);
    dropCells(&window);

    double adoption = 1e18;
    double floor = 1e18;
    QStringList adopted;
    QStringList loaded;
    for (int round = 0; round < kRounds; ++round) {
        adoption = std::min(adoption, loadMs(&window, bare, &adopted));
        floor = std::min(floor, loadMs(&window, stored, &loaded));
    }
    if (adopted != loaded || adopted.size() != kFiles + 1) {
        std::fprintf(stderr, "the two roads built different cells (%d and %d nodes)\n",
                     int(adopted.size()), int(loaded.size()));
        return 1;
    }
    std::printf("bench_adoption: start-up of one cell whose folder holds %d files "
                "(floor: the same files loaded as stored members of config.json)\n",
                kFiles);
    std::printf("  %-22s %9s %14s\n", "", "ms", "us per member");
    std::printf("  %-22s %9.2f %14.2f\n", "adopted from folder", adoption,
                adoption * 1000 / kFiles);
    std::printf("  %-22s %9.2f %14.2f\n", "stored members (floor)", floor, floor * 1000 / kFiles);
    std::printf("  ratio %.2f (at most 2 expected)\n", adoption / floor);
    XNodeFileManager::releaseInstance();
    return 0;
}
