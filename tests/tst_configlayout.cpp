// Cells come out of loading config.json, and out of attaching nodes as drops
// and drags do, exactly as recorded in tests/fixtures/configlayout: every
// node's place and anchor bit for bit, its links, show type and mark bits,
// the walk order, the saved text and the log lines of the load. The inputs
// are made here from a fixed seed: lines, rings, discs, random blobs named
// in full, by a spanning tree only or at random, collapsed and pinned cells,
// a cell around a plain node, members no key reaches and clashing keys. When
// a layout differs, the one found is written beside the test program.

#include "support/animationclock.h"
#include "support/hexagongrid.h"
#include "support/logreader.h"
#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"
#include "window/xconfigdocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QReadLocker>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <random>

using namespace fenrot::test;

namespace {

const char* const kBorderNames[7] = {
    "",           "pLeftNode",        "pLeftTopNode",   "pRightTopNode",
    "pRightNode", "pRightBottomNode", "pLeftBottomNode"};

// One cell to write: places on the grid (index 0 the root at (0, 0)) and, per
// node, the nodes it names and the side it names each under.
struct CellPlan
{
    QVector<QPoint> places;
    QVector<QVector<QPair<int, int>>> names;
    QStringList keys;
    // Nodes with an index in here are named by no one and name no one.
    QSet<int> loose;
    bool expand = true;
    bool lock = false;
    bool plainRoot = false;
};

class Maker
{
public:
    explicit Maker(unsigned seed) : m_rng(seed) {}

    unsigned below(unsigned n) { return n == 0 ? 0 : unsigned(m_rng() % n); }

    // Grows a connected shape of count places from the root; parents[i] is
    // (node i was added next to, at that node's side).
    QVector<QPoint> grow(int count, QVector<QPair<int, int>>* parents)
    {
        QVector<QPoint> places{QPoint(0, 0)};
        QHash<quint64, int> at{{placeKey(QPoint(0, 0)), 0}};
        *parents = {qMakePair(-1, 0)};
        while (places.size() < count) {
            const int from = int(below(unsigned(places.size())));
            const int side = 1 + int(below(6));
            const QPoint p = places.at(from) + sideOffset(side);
            if (!at.contains(placeKey(p))) {
                at.insert(placeKey(p), places.size());
                places.append(p);
                parents->append(qMakePair(from, side));
            }
        }
        return places;
    }

    // Every node names every neighbour, each name kept with the given odds.
    void nameAll(CellPlan* cell, unsigned keepPercent)
    {
        QHash<quint64, int> at;
        for (int i = 0; i < cell->places.size(); ++i) {
            at.insert(placeKey(cell->places.at(i)), i);
        }
        cell->names.fill(QVector<QPair<int, int>>(), cell->places.size());
        for (int i = 0; i < cell->places.size(); ++i) {
            for (int side = 1; side <= 6; ++side) {
                const int j = at.value(placeKey(cell->places.at(i) + sideOffset(side)), -1);
                if (j >= 0 && below(100) < keepPercent) {
                    cell->names[i].append(qMakePair(side, j));
                }
            }
        }
    }

    // Keys in a shuffled order, so the walk's smallest-key rule matters.
    void giveKeys(CellPlan* cell, const QString& prefix)
    {
        QStringList keys;
        for (int i = 0; i < cell->places.size(); ++i) {
            keys << prefix + QString::number(100 + i);
        }
        for (int i = keys.size() - 1; i > 0; --i) {
            keys.swapItemsAt(i, int(below(unsigned(i + 1))));
        }
        cell->keys = keys;
    }

    std::mt19937 m_rng;
};

QJsonObject nodeObject(const CellPlan& cell, int i, const QString& folder, Maker* maker)
{
    QJsonObject borders;
    for (int side = 1; side <= 6; ++side) {
        borders.insert(kBorderNames[side], QString());
    }
    if (!cell.loose.contains(i)) {
        for (const auto& name : cell.names.at(i)) {
            if (!cell.loose.contains(name.second)) {
                borders.insert(kBorderNames[name.first], cell.keys.at(name.second));
            }
        }
    }
    const QString file = QString("f%1.txt").arg(i);
    QJsonObject object;
    object.insert("nodeKey", cell.keys.at(i));
    // Stored places are replaced by grid places, all but the root's.
    object.insert("x", 300 + int(maker->below(900)) + 0.25 * maker->below(4));
    object.insert("y", 200 + int(maker->below(600)) + 0.5 * maker->below(2));
    object.insert("nodeopacity", 0.5 + 0.1 * maker->below(5));
    object.insert("nodeBorderPtr", borders);
    if (i == 0) {
        object.insert("isRootNode", !cell.plainRoot);
        object.insert("viewText", cell.plainRoot ? file : folder);
        object.insert("fullpath", "/config/" + folder + (cell.plainRoot ? "/" + file : ""));
        object.insert("configfullpath", "/config/" + folder + (cell.plainRoot ? "/" + file : ""));
        object.insert("realName", cell.plainRoot ? file : "");
        object.insert("isExpand", cell.expand);
        object.insert("isLockmove", cell.lock);
    } else {
        object.insert("isRootNode", false);
        object.insert("viewText", file);
        object.insert("fullpath", "/config/" + folder + "/" + file);
        object.insert("configfullpath", "/config/" + folder + "/" + file);
        object.insert("realName", file);
    }
    return object;
}

QJsonObject cellObject(const CellPlan& cell, const QString& folder, Maker* maker)
{
    QJsonArray members;
    for (int i = 1; i < cell.places.size(); ++i) {
        members.append(nodeObject(cell, i, folder, maker));
    }
    return QJsonObject{{"rootNode", nodeObject(cell, 0, folder, maker)}, {"treeMember", members}};
}

// The config.json of one shape, from its own seed.
QByteArray makeConfig(const QString& shape)
{
    Maker maker(qHash(shape));
    QVector<CellPlan> cells;
    QVector<QPair<int, int>> parents;
    CellPlan cell;
    if (shape == "line") {
        for (int q = 0; q < 25; ++q) {
            cell.places << QPoint(q, 0);
        }
        maker.nameAll(&cell, 100);
        cells << cell;
    } else if (shape == "ring") {
        // Around an empty middle, each node naming the next only, so the
        // last attach closes the ring by its place alone.
        QPoint p(0, 0);
        for (int side : {6, 1, 2, 3, 4, 5}) {
            for (int step = 0; step < 3; ++step) {
                cell.places << p;
                p += sideOffset(side);
            }
        }
        cell.names.fill(QVector<QPair<int, int>>(), cell.places.size());
        for (int i = 0; i + 1 < cell.places.size(); ++i) {
            for (int s = 1; s <= 6; ++s) {
                if (cell.places.at(i) + sideOffset(s) == cell.places.at(i + 1)) {
                    cell.names[i].append(qMakePair(s, i + 1));
                }
            }
        }
        cells << cell;
        // A ring two wide, named in full, with the root on its outside.
        CellPlan wide;
        for (int q = -4; q <= 4; ++q) {
            for (int r = -4; r <= 4; ++r) {
                const int d = hexDistance(QPoint(q, r) - QPoint(-3, 0));
                if ((d == 2 || d == 3) && QPoint(q, r) != QPoint(0, 0)) {
                    wide.places << QPoint(q, r);
                }
            }
        }
        wide.places.prepend(QPoint(0, 0));
        maker.nameAll(&wide, 100);
        cells << wide;
    } else if (shape == "disc") {
        cell.places << QPoint(0, 0);
        for (int q = -4; q <= 4; ++q) {
            for (int r = -4; r <= 4; ++r) {
                if (QPoint(q, r) != QPoint(0, 0) && hexDistance(QPoint(q, r)) <= 4) {
                    cell.places << QPoint(q, r);
                }
            }
        }
        maker.nameAll(&cell, 100);
        cells << cell;
    } else if (shape == "tree") {
        // Named only along the path each node grew from: every other link
        // comes from the places alone.
        cell.places = maker.grow(150, &parents);
        cell.names.fill(QVector<QPair<int, int>>(), cell.places.size());
        for (int i = 1; i < cell.places.size(); ++i) {
            cell.names[parents.at(i).first].append(qMakePair(parents.at(i).second, i));
        }
        cells << cell;
    } else if (shape == "partial") {
        cell.places = maker.grow(120, &parents);
        maker.nameAll(&cell, 35);
        cells << cell;
    } else if (shape == "collapsed") {
        cell.places = maker.grow(40, &parents);
        maker.nameAll(&cell, 100);
        cell.expand = false;
        cell.lock = true;
        cells << cell;
        CellPlan line;
        for (int r = 0; r < 6; ++r) {
            line.places << QPoint(0, r);
        }
        maker.nameAll(&line, 100);
        line.expand = false;
        cells << line;
    } else if (shape == "plainroot") {
        cell.places = maker.grow(30, &parents);
        maker.nameAll(&cell, 70);
        cell.plainRoot = true;
        cells << cell;
    } else if (shape == "strays") {
        // Members no key reaches take free places around the root, and the
        // members they name follow them.
        cell.places = maker.grow(40, &parents);
        maker.nameAll(&cell, 100);
        for (int i : {5, 11, 17, 23, 29, 31}) {
            cell.loose.insert(i);
        }
        cells << cell;
        CellPlan heads;
        heads.places = maker.grow(30, &parents);
        maker.nameAll(&heads, 100);
        // Named by no one, but naming their neighbours.
        for (int i = 0; i < heads.places.size(); ++i) {
            for (int j : {7, 13, 19}) {
                for (int k = heads.names.at(i).size() - 1; k >= 0; --k) {
                    if (heads.names.at(i).at(k).second == j) {
                        heads.names[i].remove(k);
                    }
                }
            }
        }
        cells << heads;
    } else if (shape == "wrongsides") {
        // Names at random sides, of nodes that do not stand there.
        cell.places = maker.grow(50, &parents);
        cell.names.fill(QVector<QPair<int, int>>(), cell.places.size());
        for (int i = 0; i < cell.places.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                cell.names[i].append(qMakePair(1 + int(maker.below(6)),
                                               int(maker.below(unsigned(cell.places.size())))));
            }
        }
        cells << cell;
    } else if (shape == "keys") {
        // A member with another member's key, one with the root's and one
        // with none: fresh keys are made for them.
        cell.places = maker.grow(14, &parents);
        maker.nameAll(&cell, 100);
        maker.giveKeys(&cell, "k");
        cell.keys[5] = cell.keys.at(9);
        cell.keys[7] = cell.keys.at(0);
        cell.keys[11] = QString();
        cells << cell;
        // A second cell that reuses keys of the first.
        CellPlan second;
        second.places = maker.grow(8, &parents);
        maker.nameAll(&second, 100);
        maker.giveKeys(&second, "k");
        cells << second;
    } else if (shape == "large") {
        cell.places = maker.grow(300, &parents);
        maker.nameAll(&cell, 60);
        cells << cell;
    }

    QJsonArray array;
    for (int c = 0; c < cells.size(); ++c) {
        if (cells.at(c).keys.isEmpty()) {
            maker.giveKeys(&cells[c], QString("%1%2-").arg(shape).arg(c));
        }
        array.append(cellObject(cells.at(c), QString("%1 %2").arg(shape).arg(c), &maker));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString num(double v)
{
    return QString::number(v, 'g', 17);
}

// Keys the load made itself depend on the time and on addresses.
QString maskFreshKeys(QString text)
{
    static const QRegularExpression fresh(QStringLiteral("[0-9a-f]{32}[0-9]*"));
    return text.replace(fresh, QStringLiteral("*"));
}

QStringList dumpCells(const QList<XHexagonTree*>& trees)
{
    QStringList out;
    for (XHexagonTree* tree : trees) {
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        out << QString("cell named=%1 expand=%2 lock=%3 nodes=%4")
                   .arg(tree->hasRootNode())
                   .arg(tree->isExpand())
                   .arg(tree->isLockmove())
                   .arg(nodes.size());
        for (const XHexagon* n : qAsConst(nodes)) {
            QStringList borders;
            for (int side = 1; side <= 6; ++side) {
                const XHexagon* b = n->getBorderNode(side);
                borders << (b ? b->getNodeKey() : QString("-"));
            }
            const QPointF at = n->getHeartpos();
            const QPointF anchor = n->getAnchorPos();
            out << maskFreshKeys(
                QString("  %1 %2 at %3 %4 anchor %5 shown %6 marks %7 cell %8 [%9]")
                    .arg(n->getNodeKey(), n->getText(), num(at.x()), num(at.y()),
                         anchor == at ? QString("=") : num(anchor.x()) + " " + num(anchor.y()))
                    .arg(n->getShowType())
                    .arg(n->getMarkFlags())
                    .arg(n->getNodeTree() == tree)
                    .arg(borders.join(' ')));
        }
    }
    const QByteArray saved =
        maskFreshKeys(QString::fromUtf8(XConfigDocument::toJson(trees))).toUtf8();
    out << "saved " + QCryptographicHash::hash(saved, QCryptographicHash::Md5).toHex();
    return out;
}

// The load's own lines, from its first to its last, without time stamps,
// data root and fresh keys; as a digest, with the number of lines.
QString logDigest(const QByteArray& log)
{
    const QString text = QString::fromUtf8(log);
    const int first = text.indexOf("configJsonPath: ");
    const int last = text.indexOf("configJson is loaded!", first);
    if (first < 0 || last < 0) {
        return "log incomplete";
    }
    QStringList lines;
    const QStringList raw = text.mid(first, last - first).split("\r\n");
    for (QString line : raw) {
        const int bar = line.indexOf(" | ");
        if (bar >= 0 && line.startsWith('[')) {
            line = line.mid(line.indexOf("] ") + 2);
        }
        lines << maskFreshKeys(line.replace(g_userFilePath, "<root>"));
    }
    return QString("log lines=%1 %2")
        .arg(lines.size())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(lines.join('\n').toUtf8(), QCryptographicHash::Md5).toHex()));
}

void clearKeyMaps()
{
    QMutexLocker locker(&g_nodeMapMutex);
    g_nodeRealNameMap.clear();
    g_nodeFullPathMap.clear();
}

// The main window deletes no cell of its own; the tests do.
struct WindowDeleter
{
    void operator()(Widget* w) const
    {
        qDeleteAll(WidgetState(*w).xHexagonTreeList());
        WidgetState(*w).xHexagonTreeList().clear();
        delete w;
        clearKeyMaps();
    }
};
using Window = std::unique_ptr<Widget, WindowDeleter>;

QString fixturePath(const QString& name)
{
    return QString(FENROT_SOURCE_DIR) + "/tests/fixtures/configlayout/" + name + ".txt";
}

// Compares with the recorded layout; on a difference the layout found goes
// beside the test program and the first differing line is reported.
void compareWithRecord(const QString& name, const QStringList& found)
{
    const QString actualPath = QCoreApplication::applicationDirPath() + "/" + name + ".actual.txt";
    QFile::remove(actualPath);
    const QStringList recorded =
        QString::fromUtf8(readFile(fixturePath(name))).split('\n', Qt::SkipEmptyParts);
    if (recorded == found) {
        return;
    }
    writeFile(actualPath, found.join('\n').toUtf8() + '\n');
    int line = 0;
    while (line < recorded.size() && line < found.size() && recorded.at(line) == found.at(line)) {
        ++line;
    }
    QFAIL(qPrintable(
        QString("%1: line %2 differs (found layout written to %3)\n  recorded: %4\n"
                "  found:    %5")
            .arg(name)
            .arg(line + 1)
            .arg(actualPath, recorded.value(line, "(end)"), found.value(line, "(end)"))));
}

XHexagon* makeFileNode(Widget* w, const QString& name)
{
    XHexagon* node = XHexagon::createHexagon(w, nullptr, QPointF(0, 0), 37);
    node->setNodeKey(name);
    node->setText(name);
    node->setFullPath(g_userFilePath + "/config/drops/" + name);
    return node;
}

} // namespace

class TestConfigLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadMatchesRecordedLayout_data();
    void loadMatchesRecordedLayout();
    void attachesMatchRecordedLayout();

private:
    std::unique_ptr<AnimationClock> m_clock;
};

void TestConfigLayout::initTestCase()
{
    m_clock = std::make_unique<AnimationClock>();
}

void TestConfigLayout::loadMatchesRecordedLayout_data()
{
    QTest::addColumn<QString>("shape");
    for (const char* shape : {"line", "ring", "disc", "tree", "partial", "collapsed", "plainroot",
                              "strays", "wrongsides", "keys", "large"}) {
        QTest::newRow(shape) << QString(shape);
    }
}

void TestConfigLayout::loadMatchesRecordedLayout()
{
    QFETCH(QString, shape);
    // A data root of its own: the folder scan must find only this shape's cells.
    g_userFilePath = TestEnv::instance().makeScratchDir("load-" + shape);
    QDir().mkpath(g_userFilePath + "/" + g_configDirName);
    writeFile(g_userFilePath + "/" + g_configDirName + "/" + g_configFileName, makeConfig(shape));

    const int loadsBefore = logContent().count("configJson is loaded!");
    const int logBefore = logContent().size();
    Window w(new Widget(false, 0));
    // The writer thread may trail far behind a large load on a slow build.
    QTRY_COMPARE_WITH_TIMEOUT(logContent().count("configJson is loaded!"), loadsBefore + 1, 120000);

    QStringList found;
    {
        QReadLocker locker(&WidgetState(*w).rwLock());
        found = dumpCells(WidgetState(*w).xHexagonTreeList());
    }
    found << logDigest(logContent().mid(logBefore));
    compareWithRecord("load-" + shape, found);
}

// The roads of drops and drags: a node at the first free place around the
// one it was dropped on, a dragged cluster put next to a member, a member
// taken out, and a drop onto a cell that was collapsed with its animation.
void TestConfigLayout::attachesMatchRecordedLayout()
{
    g_userFilePath = TestEnv::instance().makeScratchDir("attach");
    QDir().mkpath(g_userFilePath + "/" + g_configDirName);
    Window w(new Widget(false, 0));
    qDeleteAll(WidgetState(*w).xHexagonTreeList());
    WidgetState(*w).xHexagonTreeList().clear();

    XHexagonTree* dropped = w->createTree("drops", QPoint(400, 300), false);
    XHexagon* root = dropped->getRootNode();
    root->setNodeKey("root");
    QList<XHexagon*> nodes;
    for (int i = 0; i < 45; ++i) {
        XHexagon* node = makeFileNode(w.get(), QString("d%1").arg(i));
        // Every fifth onto a member, as when a file is dropped there.
        XHexagon* onto = i % 5 == 4 ? nodes.at(i / 2) : root;
        QVERIFY(w->attachNode(onto, node));
        nodes << node;
    }

    XHexagonTree* dragged = w->createTree("drags", QPoint(1200, 300), false);
    XHexagon* target = dragged->getRootNode();
    target->setNodeKey("target");
    for (int i = 0; i < 8; ++i) {
        QVERIFY(w->attachNode(target, makeFileNode(w.get(), QString("t%1").arg(i))));
    }
    // A rootless cluster of three, linked among themselves, joins at once.
    XHexagon* a = makeFileNode(w.get(), "c0");
    XHexagon* b = makeFileNode(w.get(), "c1");
    XHexagon* c = makeFileNode(w.get(), "c2");
    a->moveToPos(QPointF(1500, 700), false, true);
    QVERIFY(dragged->attachNode(a, b, 4));
    QVERIFY(dragged->attachNode(a, c, 5));
    QVERIFY(w->addNodeToNode(dragged, target->getBorderNode(4), a, 3));
    // Taking members out re-joins what falls apart.
    {
        QWriteLocker locker(&WidgetState(*w).rwLock());
        for (XHexagon* gone : {nodes.at(2), nodes.at(9), nodes.at(20)}) {
            QVERIFY(dropped->detachNode(gone));
            delete gone;
        }
    }

    // Collapsed with its animation, the members stand on the root; a drop
    // puts them back on their places.
    XHexagonTree* folded = w->createTree("folded", QPoint(800, 700), false);
    folded->getRootNode()->setNodeKey("folded");
    for (int i = 0; i < 12; ++i) {
        QVERIFY(w->attachNode(folded->getRootNode(), makeFileNode(w.get(), QString("f%1").arg(i))));
    }
    folded->reduceNode(true);
    m_clock->finish();
    QVERIFY(w->attachNode(folded->getRootNode(), makeFileNode(w.get(), "late")));

    QStringList found;
    {
        QReadLocker locker(&WidgetState(*w).rwLock());
        found = dumpCells(WidgetState(*w).xHexagonTreeList());
    }
    compareWithRecord("attach", found);
}

FENROT_TEST_MAIN(TestConfigLayout)
#include "tst_configlayout.moc"
