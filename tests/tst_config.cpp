/*
 * Tests how the window saves config.json and loads it again. Each case builds a window with
 * loadWindow over a chosen text, saves through the file engine with saveAndWait, and compares
 * cells through snapshot strings, the JSON text, the log and the files on disk. Helpers in the
 * anonymous namespaces write config.json text (jnode, jcell, jtext), add member files, read back
 * member names, path bytes and clipboard bytes, and move the data root onto a small disk. Before
 * each case, init clears the config folder and the global key maps under g_nodeMapMutex, so no key
 * from an earlier case resolves to a file. Cases that point g_userFilePath at another disk count
 * on init's applyDataRoot to set it back for the next case.
 */
#include "support/cellfixture.h"
#include "support/hostileicons.h"
#include "support/logreader.h"
#include "support/rawnames.h"
#include "support/testenv.h"
#include "support/testpaths.h"
#include "support/tmpfsmount.h"
#include "support/widgetstate.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/pathhelpers.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "engine/bigicon.h"
#include "engine/leftovers.h"
#include "engine/xfilethreaditem.h"
#include "engine/xmovejournal.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"
#include "window/xconfigdocument.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRandomGenerator>
#include <QReadLocker>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace fenrot::test;

namespace {

// The main window deletes no cell of its own; the tests do.
struct WindowDeleter
{
    // Deletes the cells and empties the list before deleting the window, so nothing left in the
    // list points at a freed cell when the window itself goes.
    void operator()(Widget* w) const
    {
        qDeleteAll(WidgetState(*w).xHexagonTreeList());
        WidgetState(*w).xHexagonTreeList().clear();
        delete w;
    }
};
using Window = std::unique_ptr<Widget, WindowDeleter>;

// A window that loaded text as its config.json (none when text is null).
Window loadWindow(const QByteArray& text)
{
    // Removed first, so that a file left by an earlier case is not loaded when text is null.
    QFile::remove(configPath());
    // Made on a data root that does not exist, so that its own load finds no
    // folder and adopts no file.
    const QString dataRoot = g_userFilePath;
    // The window is built while the data root points at a folder that is not there. The real root
    // comes back on the next line but one, before initConfig loads.
    g_userFilePath = TestEnv::instance().root() + "/no data root";
    Window w(new Widget(false, 0));
    g_userFilePath = dataRoot;
    // Any cell the constructor still made is dropped, so the list holds only what initConfig loads
    // below.
    qDeleteAll(WidgetState(*w).xHexagonTreeList());
    WidgetState(*w).xHexagonTreeList().clear();
    // A null array writes no file, but an empty one writes an empty file. QByteArray() is null,
    // while QByteArray("") is empty and not null, as the "empty file holds nothing" row uses.
    if (!text.isNull()) {
        writeFile(configPath(), text);
    }
    // Loads config.json from the real data root, together with whatever the cell folders hold, as
    // the folder-scan cases show.
    w->initConfig();
    return w;
}

// Saves and waits for the worker to write config.json; returns its text.
QByteArray saveAndWait(Widget* w)
{
    // The save runs on the file engine, so the text is read only after the engine stops being
    // busy, waiting at most 10 seconds.
    w->saveConfig();
    if (!QTest::qWaitFor([] { return !XNodeFileManager::isBusy(); }, 10000)) {
        // Returns a text no case expects instead of blocking, so a save that hangs fails the
        // comparison that follows.
        return QByteArray("save did not finish");
    }
    return readFile(configPath());
}

QString keyOf(const XHexagon* node)
{
    // A missing node gives an empty key, the same text jnode writes for a side with no neighbour.
    return node ? node->getNodeKey() : QString();
}

QString num(double v)
{
    // Three decimals, so centres and opacities compare without float noise: 640.25 gives
    // "640.250", and -0.0 gives "-0.000".
    return QString::number(v, 'f', 3);
}

// Everything config.json carries, cell by cell in list order, nodes in walk
// order; equal snapshots mean equal cells.
QStringList snapshot(Widget* w)
{
    QStringList out;
    // Cells in list order. A change of order alone makes two snapshots differ, which the raise and
    // round-trip checks depend on.
    for (XHexagonTree* tree : qAsConst(WidgetState(*w).xHexagonTreeList())) {
        // Cell-level state: pinned, expanded, and whether the root names a folder.
        out << QString("cell lock=%1 expand=%2 named=%3")
                   .arg(tree->isLockmove())
                   .arg(tree->isExpand())
                   .arg(tree->hasRootNode());
        QList<XHexagon*> nodes;
        // Nodes in the order getAllNodes walks them. The same walk on both windows makes equal
        // cells give equal lines.
        tree->getAllNodes(nodes);
        for (XHexagon* n : qAsConst(nodes)) {
            QStringList borders;
            // Sides 1 to 6, the side numbers getBorderNode takes. An empty key marks a free side.
            for (int side = 1; side <= 6; ++side) {
                borders << keyOf(n->getBorderNode(side));
            }
            // One line per node: key, root flag, text, centre, show type, opacity, full path with
            // doubled slashes collapsed, and the real name from the global key map. The slashes
            // are collapsed because paths read from disk carry "//" after the data root.
            out << QString(
                       "  %1 root=%2 text=%3 at=%4,%5 shown=%6 opacity=%7 path=%8 real=%9 [%10]")
                       .arg(n->getNodeKey())
                       .arg(n->isRootNode())
                       .arg(n->getText())
                       .arg(num(n->getHeartpos().x()), num(n->getHeartpos().y()))
                       .arg(n->getShowType())
                       .arg(num(n->getBackgroundOpacity()))
                       .arg(collapseSlashes(n->getFullPath()))
                       .arg(getNodeRealName(n->getNodeKey()))
                       .arg(borders.join(','));
        }
    }
    return out;
}

XHexagon* addFile(Widget* w, XHexagonTree* tree, XHexagon* dest, int side, const QString& path)
{
    // A 37-pixel node at the origin. addNodeToNode below places it beside dest.
    XHexagon* node = XHexagon::createHexagon(w, nullptr, QPointF(0, 0), 37);
    node->setText(QFileInfo(path).fileName());
    node->setFullPath(path);
    // The real name goes into the global key map under the node's key. snapshot and the save read
    // it from there, not from the node.
    setNodeRealName(node->getNodeKey(), QFileInfo(path).fileName());
    // The file is written so that the node names something that exists when the cells are saved
    // and loaded again.
    writeFile(path, "stored");
    // Null when addNodeToNode refuses the side.
    return tree->addNodeToNode(dest, node, side) ? node : nullptr;
}

// A node object of config.json; sides maps side number to neighbour key.
QJsonObject jnode(const QString& key, const QMap<int, QString>& sides = {},
                  const QJsonObject& extra = {})
{
    // Index 0 is unused, so side numbers 1 to 6 index the member names directly, in the same order
    // as the toolkit-document check further down.
    static const char* names[7] = {
        "",           "pLeftNode",        "pLeftTopNode",   "pRightTopNode",
        "pRightNode", "pRightBottomNode", "pLeftBottomNode"};
    QJsonObject borders;
    for (int side = 1; side <= 6; ++side) {
        // A side missing from sides gets an empty string through QMap::value, the form a free side
        // has in a saved file.
        borders.insert(names[side], sides.value(side));
    }
    // x and y start at 0. QJsonObject::insert replaces existing members, so extra can override
    // them as well as add members.
    QJsonObject o{{"nodeKey", key}, {"nodeBorderPtr", borders}, {"x", 0}, {"y", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        o.insert(it.key(), it.value());
    }
    return o;
}

QJsonObject jcell(const QJsonObject& root, const QJsonArray& members = {})
{
    // treeMember defaults to an empty array, so jcell(root) gives a cell without members.
    return QJsonObject{{"rootNode", root}, {"treeMember", members}};
}

QByteArray jtext(const QJsonArray& cells)
{
    // QJsonDocument::toJson defaults to the indented form.
    return QJsonDocument(cells).toJson();
}

// The members of a saved cell, by key.
QStringList savedMemberKeys(const QByteArray& text, int cell)
{
    QStringList keys;
    // at() past the array's end gives an undefined value, so an out-of-range cell index yields an
    // empty list rather than failing.
    const QJsonArray members =
        QJsonDocument::fromJson(text).array().at(cell).toObject().value("treeMember").toArray();
    for (const QJsonValue m : members) {
        keys << m.toObject().value("nodeKey").toString();
    }
    return keys;
}

// The file names of a cell's members, sorted.
QStringList memberNames(XHexagonTree* tree)
{
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    QStringList names;
    for (XHexagon* n : qAsConst(nodes)) {
        // The root is left out: only member files count.
        if (n != tree->getRootNode()) {
            names << getFileNameOfPath(collapseSlashes(n->getFullPath()));
        }
    }
    // Sorted, so the result does not depend on the order in which the tree is walked.
    names.sort();
    return names;
}

XHexagonTree* cellNamed(Widget* w, const QString& name)
{
    // Only cells whose root names a folder qualify. The first one whose name matches exactly is
    // returned.
    for (XHexagonTree* tree : qAsConst(WidgetState(*w).xHexagonTreeList())) {
        if (tree->hasRootNode() && tree->getRootNodeName() == name) {
            return tree;
        }
    }
    return nullptr;
}

// The bytes of the paths of a cell's members, sorted.
QList<QByteArray> memberPathBytes(XHexagonTree* tree)
{
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    QList<QByteArray> paths;
    for (XHexagon* n : qAsConst(nodes)) {
        if (n != tree->getRootNode()) {
            // encodeName gives the file system's bytes, so names that are not valid UTF-8 compare
            // as the bytes on disk and not as decoded text.
            paths << QFile::encodeName(collapseSlashes(n->getFullPath()));
        }
    }
    // Byte order, as QByteArray's operator< compares.
    std::sort(paths.begin(), paths.end());
    return paths;
}

XHexagon* memberWithRealName(XHexagonTree* tree, const QString& realName)
{
    QList<XHexagon*> nodes;
    tree->getAllNodes(nodes);
    for (XHexagon* n : qAsConst(nodes)) {
        // Matched on the real name in the key map, not on the shown text.
        if (n != tree->getRootNode() && getNodeRealName(n->getNodeKey()) == realName) {
            return n;
        }
    }
    return nullptr;
}

// The path that the clipboard's URI list names, as bytes.
QByteArray clipboardPathBytes()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // With no data on the clipboard, the result is an empty array.
    const QByteArray uri = data ? data->data("text/uri-list").trimmed() : QByteArray();
    return uri.startsWith("file://") ? QByteArray::fromPercentEncoding(uri.mid(7)) : uri;
}

QStringList unloadedCopies()
{
    // The copies that a first save leaves of a config.json that did not load whole, sorted by name
    // so two listings can be compared.
    return QDir(logsDir()).entryList({"config*_unloaded*.json"}, QDir::Files, QDir::Name);
}

} // namespace

// QtTest runs the slots in the order they are declared. init runs before each one, and a slot
// ending in _data supplies the rows for the slot of the same name.
class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void roundTrip();
    void emptyAndRootlessCellsSave();
    void savedTextIsTheToolkitsIndentedJson();

    void nodeDefaults_data();
    void nodeDefaults();
    void readAsUtf8Text_data();
    void readAsUtf8Text();
    void pathsOnReading_data();
    void pathsOnReading();
    void elementsWithoutRootAreSkipped();

    void linkingFollowsKeysOnly();
    void unreachedMembersTakeFreePlaces();
    void duplicateKeysKeepEveryFile();
    void collapsedAndPinnedCells();
    void namedRootFolders();

    void folderScan_data();
    void folderScan();
    void missingFileLoadsNothing();

    void unloadedFileIsKeptBeforeFirstSave_data();
    void unloadedFileIsKeptBeforeFirstSave();

    void badInputNeverCrashes_data();
    void badInputNeverCrashes();
    void manyCells();

    void createTreeAndNullRoot();
    void createTreeInsideReadLock();
    void saveSignalQueuesOneSave();

    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void dropsOntoAFullDisk();

    void cellNamesStayInside_data();
    void cellNamesStayInside();

    void configThatIsNoRegularFile_data();
    void configThatIsNoRegularFile();
    void launcherIconsWithinBounds();

    void filesNoNodeNamesAreAdopted();
    void fileNamedByPathOrOwnCellOnly();
    void truncatedConfigLosesNoFile();
    void unreachedMembersHaveNoRingLimit();
    void closeSavesWhatTheLastJobLeft();

    void oddNamesComeBackAfterRestart_data();
    void oddNamesComeBackAfterRestart();
    void backslashNamesOfEarlierFilesLoad();
    void movesOfACutOffRunAreFollowed_data();
    void movesOfACutOffRunAreFollowed();
    void leftoversGoOnlyWhereTheJournalSaysSo();
};

void TestConfig::initTestCase()
{
    // Made once, before the first case. init does not remove it between cases.
    makeUserIconFolder();
}

void TestConfig::init()
{
    // Puts g_userFilePath back on the test data root, undoing the tmpfs cases' useDataRootOn.
    TestEnv::instance().applyDataRoot();
    QDir(TestEnv::instance().configDir()).removeRecursively();
    QDir().mkpath(TestEnv::instance().configDir());
    // The key maps are global and shared by every window; they are cleared under their mutex so a
    // key from an earlier case cannot point a node at an old file.
    QMutexLocker locker(&g_nodeMapMutex);
    g_nodeRealNameMap.clear();
    g_nodeFullPathMap.clear();
}

void TestConfig::cleanupTestCase()
{
    // Releases the file engine's single instance once all cases have run.
    XNodeFileManager::releaseInstance();
}

void TestConfig::roundTrip()
{
    // A file outside the data root. The save keeps its path absolute, while paths under the data
    // root are stored relative.
    const QString outside = TestEnv::instance().documentsDir() + "/外部 file.txt";
    Window w1 = loadWindow(QByteArray());

    // A named cell, with its folder made under the config folder.
    XHexagonTree* docs = w1->createTree(QString::fromUtf8("文档"), QPoint(500, 300), true);
    XHexagon* root = docs->getRootNode();
    XHexagon* a = addFile(w1.get(), docs, root, 1, cellDir("文档") + "/a.txt");
    XHexagon* b = addFile(w1.get(), docs, root, 4, cellDir("文档") + "/b folder");
    // Added beside a at side 5. Being adjacent to the root as well, it checks that the links on
    // both sides survive the trip.
    addFile(w1.get(), docs, a, 5, cellDir("文档") + "/c.txt"); // touches a and the root
    // The outside file is placed next to b, so one cell mixes relative and absolute paths.
    addFile(w1.get(), docs, b, 3, outside);
    QList<XHexagon*> docNodes;
    docs->getAllNodes(docNodes);
    // Every node of the cell gets 0.6, which snapshot records node by node.
    for (XHexagon* n : qAsConst(docNodes)) {
        n->setBackgroundOpacity(0.6);
    }

    // A pinned, collapsed cell at a negative x. Both flags and the off-screen centre have to come
    // back.
    XHexagonTree* pinned = w1->createTree("Pinned", QPoint(-900, 800), true);
    addFile(w1.get(), pinned, pinned->getRootNode(), 2, cellDir("Pinned") + "/p.txt");
    addFile(w1.get(), pinned, pinned->getRootNode(), 6, cellDir("Pinned") + "/q.txt");
    pinned->setLockmove(true);
    pinned->reduceNode(false);

    // A cell around a plain node keeps its files in recycleDir.
    XHexagon* plain = XHexagon::createHexagon(w1.get(), nullptr, QPointF(1200.5, 640.25), 37);
    // The root of a cell that names no folder, at a fractional centre that snapshot records as
    // "1200.500,640.250". Its files lie in recycleDir.
    plain->setText("loose.txt");
    plain->setFullPath(cellDir("recycleDir") + "/loose.txt");
    setNodeRealName(plain->getNodeKey(), "loose.txt");
    writeFile(cellDir("recycleDir") + "/loose.txt");
    // A tree built directly is not put in the window's list, so it is appended by hand.
    auto* rootless = new XHexagonTree(w1.get(), plain);
    WidgetState(*w1).xHexagonTreeList().append(rootless);
    addFile(w1.get(), rootless, plain, 3, cellDir("recycleDir") + "/r.txt");

    // Taken before saving, so the reload can be compared against the state the save started from.
    const QStringList before = snapshot(w1.get());
    const QByteArray text = saveAndWait(w1.get());
    // The file's lines end in CRLF.
    QVERIFY(text.contains("\r\n"));
    // No absolute path under the data root reaches the file: stored paths start at "/config".
    QVERIFY(!text.contains(g_userFilePath.toUtf8())); // stored relative
    QVERIFY(text.contains(QString("\"/config/文档/a.txt\"").toUtf8()));
    QVERIFY(text.contains(("\"" + outside + "\"").toUtf8()));
    // Members of every node object, in ascending order.
    const QJsonArray saved = QJsonDocument::fromJson(text).array();
    QCOMPARE(saved.size(), 3);
    QStringList rootKeys;
    // Matches member names indented 12 spaces. In the indented form, with 4 spaces per level,
    // array, cell and rootNode put the first root node's members at 12. treeMember objects put
    // theirs at 16.
    const QRegularExpression member("^ {12}\"(\\w+)\":", QRegularExpression::MultilineOption);
    auto it = member.globalMatch(QString::fromUtf8(text));
    // 12 names fill one root-node object: configfullpath, fullpath, isExpand, isLockmove,
    // isRootNode, nodeBorderPtr, nodeKey, nodeopacity, realName, viewText, x, y.
    while (it.hasNext() && rootKeys.size() < 12) {
        rootKeys << it.next().captured(1);
    }
    QStringList sorted = rootKeys;
    sorted.sort();
    QCOMPARE(rootKeys, sorted);
    // The cell-level flags are written inside the root node's object.
    QVERIFY(rootKeys.contains("isExpand") && rootKeys.contains("isLockmove"));

    // Cells and key maps are emptied, so the second window is built only from the saved text.
    qDeleteAll(WidgetState(*w1).xHexagonTreeList());
    WidgetState(*w1).xHexagonTreeList().clear();
    {
        QMutexLocker locker(&g_nodeMapMutex);
        g_nodeRealNameMap.clear();
        g_nodeFullPathMap.clear();
    }
    Window w2 = loadWindow(text);
    // The reloaded cells match the state before saving, field for field.
    QCOMPARE(snapshot(w2.get()), before);
    // Saving the reloaded cells gives the same bytes, so nothing drifts between save and load.
    QCOMPARE(saveAndWait(w2.get()), text);
}

void TestConfig::emptyAndRootlessCellsSave()
{
    Window w = loadWindow(QByteArray());
    QByteArray text = saveAndWait(w.get());
    // A window with no cells still writes a JSON array.
    QVERIFY(QJsonDocument::fromJson(text).isArray());
    QCOMPARE(QJsonDocument::fromJson(text).array().size(), 0);

    // A cell whose last node has gone is left out.
    WidgetState(*w).xHexagonTreeList().append(new XHexagonTree(w.get(), nullptr));
    // A named cell next to one whose root is null. Only this one should be written.
    w->createTree("kept", QPoint(10, 10), true);
    text = saveAndWait(w.get());
    const QJsonArray cells = QJsonDocument::fromJson(text).array();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.at(0).toObject().value("rootNode").toObject().value("viewText").toString(),
             QString("kept"));
}

// The text a save writes is the one the toolkit's document gives for the
// same values, byte for byte: strings with every kind of character, numbers
// whole and not, large and small, cells collapsed, pinned and without
// members, and nodes whose text is longer than the room the save starts
// with.
void TestConfig::savedTextIsTheToolkitsIndentedJson()
{
    // A lone high surrogate and, on the next line, a lone low one: pieces for valid pairs,
    // reversed pairs and unpaired units at either end of a string.
    const QString high(QChar(0xd83d));
    const QString low(QChar(0xde00));
    QStringList strings;
    QString controls;
    // Every control unit below 0x20, which JSON writes only as escapes.
    for (char16_t u = 0; u < 0x20; ++u) {
        controls += QChar(u);
    }
    strings << controls << QStringLiteral("\"quoted\" back\\slash/ \x7f")
            << high + low + QStringLiteral("=pair") << low + high << QStringLiteral("end") + high
            << low + QStringLiteral("start") << QString(QChar(0xdc80)) + QChar(0xdcff)
            << QString::fromUtf8("文档 報告 \u2028\ufeff\uffff \u0080\u07ff\u0800") << QString()
            << QStringLiteral("plain.txt")
            // Longer than the room the save starts with for a node.
            << QString(3000, QChar(0xdc80)) << QString(2000, QChar(0x1f));
    // And strings of any UTF-16 units, the same on every run.
    QRandomGenerator random(20261217);
    // 150 strings of 0 to 11 units each. pick 0 draws below 0x80, pick 1 below 0x800, pick 2 any
    // BMP unit, and pick 3 a unit in 0xD800 to 0xDFFF, so lone and reversed surrogates are common.
    for (int i = 0; i < 150; ++i) {
        QString text;
        const int length = int(random.bounded(12));
        for (int j = 0; j < length; ++j) {
            const quint32 pick = random.bounded(4);
            const quint32 range = pick == 0 ? 0x80 : pick == 1 ? 0x800 : 0x10000;
            text +=
                QChar(char16_t(pick == 3 ? 0xd800 + random.bounded(0x800) : random.bounded(range)));
        }
        strings << text;
    }
    // Within what a load lets a node have (a million pixels from the
    // origin, an opacity from 0 to 1), on each side of where the toolkit
    // changes its form.
    const double numbers[] = {0.1,     -0.0,         1e-7,
                              -3.25,   123456.789,   640.0,
                              1e6,     -1e6,         0.30000000000000004,
                              5e-324,  640.5,        -0.001,
                              0.0001,  0.00123,      999999.9,
                              -2.5e-4, 1234.0000001, 1.0,
                              0.0,     0.999};

    Window w = loadWindow(QByteArray());
    // Adds member nodes to cells through the window.
    CellFixture cells(w.get());
    int next = 0;
    // Hands out the strings in turn, wrapping at the end, so the loop can stop once each string
    // has been used twice.
    auto take = [&strings, &next] { return strings.at(next++ % strings.size()); };
    // A full cell uses 19 strings: 1 for the root text, and 3 for each of its 6 members. Every
    // fourth cell is memberless and uses 1.
    for (int c = 0; next < strings.size() * 2; ++c) {
        XHexagonTree* tree =
            w->createTree(QStringLiteral("cell%1").arg(c), QPoint(300 * c, 200), true);
        QList<XHexagon*> nodes{tree->getRootNode()};
        // Cells with c % 4 == 3 get no members, so empty treeMember arrays appear too.
        for (int side = 1; side <= 6 && c % 4 != 3; ++side) {
            nodes << cells.member(tree, side, QStringLiteral("m%1").arg(side));
        }
        // Odd cells are pinned, and every third one is collapsed, so the flags appear in all
        // combinations across the cells.
        tree->setLockmove(c % 2 == 1);
        if (c % 3 == 2) {
            tree->reduceNode(false);
        }
        for (int i = 0; i < nodes.size(); ++i) {
            XHexagon* node = nodes.at(i);
            QVERIFY(node);
            node->setText(take());
            if (i > 0) {
                setNodeRealName(node->getNodeKey(), take());
                node->setFullPath(cellDir(tree->getRootNode()->getText()) + "/" + take());
            }
            // The opacity and both coordinates come from the numbers table with different offsets,
            // so each value lands in different fields across nodes.
            node->setBackgroundOpacity(numbers[(next + i) % std::size(numbers)]);
            node->moveToPos(QPointF(numbers[(next + 3 * i) % std::size(numbers)],
                                    numbers[(next + 5 * i + 1) % std::size(numbers)]),
                            false, true);
        }
    }

    // The same values through the toolkit's document.
    auto object = [](XHexagon* node, const XHexagonTree* rootOf) {
        QJsonObject borders;
        for (int side = 1; side <= 6; ++side) {
            XHexagon* other = node->getBorderNode(side);
            const char* names[] = {
                "",           "pLeftNode",        "pLeftTopNode",   "pRightTopNode",
                "pRightNode", "pRightBottomNode", "pLeftBottomNode"};
            // A free side is written as an empty string.
            borders.insert(QLatin1String(names[side]), other ? other->getNodeKey() : QString());
        }
        // configfullpath is derived from the real name in the key map, the same lookup the save
        // performs.
        const QString realName = getNodeRealName(node->getNodeKey());
        QJsonObject o{{"configfullpath", node->getRelativeConfigFullPath(realName)},
                      {"fullpath", node->getRelativeFullPath()},
                      {"isRootNode", node->isRootNode()},
                      {"nodeBorderPtr", borders},
                      {"nodeKey", node->getNodeKey()},
                      {"nodeopacity", node->getBackgroundOpacity()},
                      {"realName", realName},
                      {"viewText", node->getText()},
                      {"x", node->getHeartpos().x()},
                      {"y", node->getHeartpos().y()}};
        // Only the root's object carries the cell flags.
        if (rootOf) {
            o.insert("isExpand", rootOf->isExpand());
            o.insert("isLockmove", rootOf->isLockmove());
        }
        return o;
    };
    QJsonArray array;
    for (XHexagonTree* tree : qAsConst(WidgetState(*w).xHexagonTreeList())) {
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        QJsonArray members;
        for (XHexagon* node : qAsConst(nodes)) {
            if (node != tree->getRootNode()) {
                members.append(object(node, nullptr));
            }
        }
        array.append(
            QJsonObject{{"rootNode", object(tree->getRootNode(), tree)}, {"treeMember", members}});
    }
    // QJsonObject keeps its members sorted by key, so this gives the ascending member order
    // roundTrip checks.
    const QByteArray expected = QJsonDocument(array).toJson(QJsonDocument::Indented);
    // The list is walked under the window's read lock.
    QReadLocker locker(&WidgetState(*w).rwLock());
    const QByteArray text = XConfigDocument::toJson(WidgetState(*w).xHexagonTreeList());
    // At least four cells, so that c = 0 to 3 covers pinned, collapsed and memberless cells.
    QVERIFY(array.size() >= 4);
    // On a mismatch, reports the first differing byte and 80 bytes around it in each text,
    // percent-encoded so control and non-ASCII bytes print.
    if (text != expected) {
        int at = 0;
        while (at < text.size() && at < expected.size() && text.at(at) == expected.at(at)) {
            ++at;
        }
        QFAIL(qPrintable(
            QString("first difference at byte %1: %2 | %3")
                .arg(at)
                .arg(QString::fromLatin1(text.mid(at - 40, 80).toPercentEncoding()),
                     QString::fromLatin1(expected.mid(at - 40, 80).toPercentEncoding()))));
    }
}

void TestConfig::nodeDefaults_data()
{
    QTest::addColumn<QByteArray>("rootJson");
    QTest::addColumn<QByteArray>("memberJson");
    // opacity, lock, expand, root flag, x, y, key, text, left neighbour
    QTest::addColumn<QStringList>("expected");

    // Only unknown members: every field takes its default of opacity 1, not pinned, expanded, not
    // a root, centre at 0,0, and empty key, text and left neighbour.
    QTest::newRow("all absent") << QByteArray("{\"a\":1}") << QByteArray("{\"b\":2}")
                                << QStringList{"1", "0", "1", "0", "0", "0", "", "", ""};
    // Each member has the wrong type. A string opacity reads as 0, not the default 1, while each
    // mistyped flag, coordinate and string falls back to its default, and an array of neighbours
    // gives no neighbour.
    QTest::newRow("all mistyped")
        << QByteArray("{\"nodeopacity\":\"0.5\",\"isLockmove\":1,\"isExpand\":\"no\","
                      "\"isRootNode\":\"true\",\"x\":\"5\",\"y\":null,\"nodeKey\":7,"
                      "\"viewText\":[],\"nodeBorderPtr\":[\"k\"]}")
        << QByteArray("{\"nodeopacity\":0.9}")
        << QStringList{"0", "0", "1", "0", "0", "0", "", "", ""};
    // All fields valid. The member's own 0.9 is ignored in favour of the root's 0.4.
    QTest::newRow("members take the root entry's opacity")
        << QByteArray("{\"nodeopacity\":0.4,\"isLockmove\":true,\"isExpand\":false,"
                      "\"isRootNode\":true,\"x\":-250.5,\"y\":12,\"nodeKey\":\"k\","
                      "\"viewText\":\"v\",\"nodeBorderPtr\":{\"pLeftNode\":\"m\"}}")
        << QByteArray("{\"nodeopacity\":0.9}")
        << QStringList{"0.4", "1", "0", "1", "-250.5", "12", "k", "v", "m"};
    // Opacity is clamped into 0 to 1, so -3 gives 0. Centres are clamped to a million pixels on
    // either side, so 1e300 gives 1000000.
    QTest::newRow("huge and out of range numbers")
        << QByteArray("{\"nodeopacity\":-3,\"x\":1e300,\"y\":-1e300}") << QByteArray("{\"x\":1}")
        << QStringList{"0", "0", "1", "0", "1000000", "-1000000", "", "", ""};
}

void TestConfig::nodeDefaults()
{
    QFETCH(QByteArray, rootJson);
    QFETCH(QByteArray, memberJson);
    QFETCH(QStringList, expected);

    // Parsed straight into a document without a window, so only the reading rules are tested here.
    const XConfigDocument doc = XConfigDocument::fromJson("[{\"rootNode\":" + rootJson +
                                                          ",\"treeMember\":[" + memberJson + "]}]");
    QCOMPARE(doc.cells().size(), 1);
    const XConfigDocument::Cell& cell = doc.cells().at(0);
    const XNodeConfig& r = cell.root;
    // Ten significant digits, so -250.5 and 1000000 print in full rather than in exponent form.
    const QStringList got{QString::number(r.opacity),
                          QString::number(cell.isLockmove),
                          QString::number(cell.isExpand),
                          QString::number(r.isRootNode),
                          QString::number(r.x, 'g', 10),
                          QString::number(r.y, 'g', 10),
                          r.nodeKey,
                          r.viewText,
                          r.borderKey(1)};
    QCOMPARE(got, expected);
    QCOMPARE(cell.members.size(), 1);
    // Each member's opacity equals the root's, whatever the member's own entry says.
    QCOMPARE(cell.members.at(0).opacity, r.opacity);
}

void TestConfig::readAsUtf8Text_data()
{
    // Each row is a byte sequence put in the root's viewText as it stands, malformed sequences
    // included.
    QTest::addColumn<QByteArray>("bytes"); // a cell's text as the file holds it

    QTest::newRow("well formed") << QByteArray("新分类 é \xF0\x9F\x98\x80");
    QTest::newRow("stray byte") << QByteArray("a\xFF"
                                              "b");
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF"
                                                  "b");
    QTest::newRow("surrogate") << QByteArray("a\xED\xA0\x80"
                                             "b");
    QTest::newRow("beyond U+10FFFF") << QByteArray("a\xF4\x90\x80\x80"
                                                   "b");
    QTest::newRow("cut off sequence") << QByteArray("a\xE6\x96");
    QTest::newRow("noncharacter") << QByteArray("a\xEF\xBF\xBE"
                                                "b");
}

// Read as a UTF-8 text stream reads it: a broken sequence becomes U+FFFD and
// the cell loads.
void TestConfig::readAsUtf8Text()
{
    QFETCH(QByteArray, bytes);
    const QByteArray text = "[{\"rootNode\":{\"nodeKey\":\"k\",\"isRootNode\":false,\"x\":0,"
                            "\"y\":0,\"viewText\":\"" +
                            bytes + "\"},\"treeMember\":[]}]";
    Window w = loadWindow(text);
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 1);
    const QString loaded = WidgetState(*w).xHexagonTreeList().at(0)->getRootNode()->getText();
    // Compared with QString::fromUtf8 of the same bytes, so each malformed sequence must load
    // exactly as the toolkit's decoder turns it into text.
    QCOMPARE(loaded, QString::fromUtf8(bytes));
    // For one row the result is spelled out: the stray byte becomes a single U+FFFD between a and
    // b.
    if (QByteArray(QTest::currentDataTag()) == "stray byte") {
        QCOMPARE(loaded, QString("a\uFFFDb"));
    }
}

void TestConfig::pathsOnReading_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected"); // %1 stands for the data root

    // Written here so that the absolute path names a file that exists. Such a path is kept as it
    // stands.
    const QString outside = TestEnv::instance().documentsDir() + "/there.txt";
    writeFile(outside);
    // A relative stored path gets the data root, a slash, and the stored text: "/config/c/a.txt"
    // under root R becomes "R//config/c/a.txt".
    QTest::newRow("relative") << "/config/c/a.txt"
                              << "%1//config/c/a.txt";
    QTest::newRow("no leading slash") << "config/c/a.txt"
                                      << "%1/config/c/a.txt";
    // A drive-letter path is kept as stored.
    QTest::newRow("drive letter") << "C:/Users/u/a.txt"
                                  << "C:/Users/u/a.txt";
    // A colon inside a name under /config does not stop the data root from being prefixed.
    QTest::newRow("a colon in a name") << "/config/c/a:b.txt"
                                       << "%1//config/c/a:b.txt";
    QTest::newRow("absolute, outside the data root") << outside << outside;
    // An absolute path where nothing exists is treated as relative and prefixed like the others.
    QTest::newRow("absolute, nothing there") << "/nowhere/x.txt"
                                             << "%1//nowhere/x.txt";
    // An empty stored path stays empty, so no file is named.
    QTest::newRow("empty names no file") << ""
                                         << "";
}

void TestConfig::pathsOnReading()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // %1 stands for the data root in force at run time.
    const QString want = expected.contains("%1") ? expected.arg(g_userFilePath) : expected;
    // Checked both directly and through a loaded document: the root's fullpath and the member's
    // configfullpath must resolve the same way.
    QCOMPARE(XNodeConfig::absolutePath(stored), want);

    // The same object serves as root and as the one member, so both fields of both node kinds go
    // through the path rule.
    const QJsonObject root = jnode("r", {}, {{"fullpath", stored}, {"configfullpath", stored}});
    const XConfigDocument doc = XConfigDocument::fromJson(jtext({jcell(root, {root})}));
    QCOMPARE(doc.cells().at(0).root.fullPath, want);
    QCOMPARE(doc.cells().at(0).members.at(0).configFullPath, want);
}

void TestConfig::elementsWithoutRootAreSkipped()
{
    // Five elements: a number, an object without rootNode, a rootNode that is an array, an empty
    // rootNode object, and one good cell. The first four are each logged as a critical error.
    // Among the good cell's members, the number and the empty object are passed over.
    const QByteArray text = "[5, {\"treeMember\":[]}, {\"rootNode\":[1]}, {\"rootNode\":{}},"
                            " {\"rootNode\":{\"nodeKey\":\"r\",\"isRootNode\":true,"
                            "\"viewText\":\"good\"}, \"treeMember\":[3, {}, {\"nodeKey\":\"m\"}]}]";
    // The log persists across cases, so only new lines are counted.
    const int before = logContent().count("(Critical) | initConfig read json root Node Error!");
    Window w = loadWindow(text);
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 1);
    QCOMPARE(WidgetState(*w).xHexagonTreeList().at(0)->getRootNodeName(), QString("good"));
    // QTRY because the log is written asynchronously.
    QTRY_COMPARE(logContent().count("(Critical) | initConfig read json root Node Error!"),
                 before + 4);
    // Index 2 in treeMember: the number and the empty object are passed over.
    QTRY_VERIFY(logContent().contains("subNode2 fullPath: "));
}

void TestConfig::linkingFollowsKeysOnly()
{
    // a at side 1 of the root, b named by the root (side 2) and by a (side 3):
    // the root names it first. a names the root back (a cycle) and a key of
    // the other cell; the root names a key nobody has.
    const QJsonArray cells{
        jcell(jnode("r", {{1, "a"}, {2, "b"}, {5, "nobody"}},
                    {{"isRootNode", true}, {"viewText", "one"}, {"x", 400}, {"y", 300}}),
              {jnode("b", {{6, "a"}}, {{"x", 9999}, {"y", -9999}}),
               jnode("a", {{4, "r"}, {3, "b"}, {5, "s"}, {6, "r2"}})}),
        jcell(jnode("r2", {{1, "a"}, {4, "b"}, {6, "s"}},
                    {{"isRootNode", true}, {"viewText", "two"}}),
              {jnode("s")})};
    Window w = loadWindow(jtext(cells));
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 2);

    XHexagonTree* one = WidgetState(*w).xHexagonTreeList().at(0);
    XHexagon* root = one->getRootNode();
    QCOMPARE(root->getHeartpos(), QPointF(400, 300)); // only the root keeps its centre
    QCOMPARE(keyOf(root->getBorderNode(1)), QString("a"));
    QCOMPARE(keyOf(root->getBorderNode(2)), QString("b"));
    // A key no node has leaves the side free.
    QCOMPARE(keyOf(root->getBorderNode(5)), QString());
    XHexagon* b = root->getBorderNode(2);
    // b stands at the grid place on the root's side 2, not at its stored 9999,-9999.
    QCOMPARE(b->getHeartpos(), XHexagon::neighbourCenter(400, 300, 2));
    // a and b stand side by side on the grid, so they are linked both ways.
    QCOMPARE(keyOf(b->getBorderNode(6)), QString("a"));
    QList<XHexagon*> nodes;
    one->getAllNodes(nodes);
    // Root, a and b. s and r2, named by a, belong to the other cell and are not pulled in.
    QCOMPARE(nodes.size(), 3);

    // The other cell's keys do not reach across cells.
    XHexagonTree* two = WidgetState(*w).xHexagonTreeList().at(1);
    // r2 names a and b of the first cell. Neither is linked, and side 6 reaches its own member s.
    QCOMPARE(keyOf(two->getRootNode()->getBorderNode(1)), QString());
    QCOMPARE(keyOf(two->getRootNode()->getBorderNode(4)), QString());
    QCOMPARE(keyOf(two->getRootNode()->getBorderNode(6)), QString("s"));
}

void TestConfig::unreachedMembersTakeFreePlaces()
{
    // Stored member files that no linked node names: "lost" lies in the cell
    // folder, "also" is named by "lost" only.
    writeFile(cellDir("c") + "/lost.txt");
    // also.txt is reachable only through lost, which no linked node names.
    writeFile(cellDir("c") + "/also.txt");
    const QJsonArray cells{
        jcell(jnode("r", {{4, "named"}}, {{"isRootNode", true}, {"viewText", "c"}}),
              {jnode("named"),
               jnode("lost", {{3, "also"}},
                     {{"fullpath", "/config/c/lost.txt"},
                      {"configfullpath", "/config/c/lost.txt"},
                      {"realName", "lost.txt"}}),
               jnode("also", {}, {{"fullpath", "/config/c/also.txt"}})})};
    Window w = loadWindow(jtext(cells));
    XHexagon* root = WidgetState(*w).xHexagonTreeList().at(0)->getRootNode();
    // The first free place around the root is its side 1; "also" follows
    // "lost" to the side under which "lost" names it.
    XHexagon* lost = root->getBorderNode(1);
    // lost takes the root's side 1, the first free place.
    QCOMPARE(keyOf(lost), QString("lost"));
    QCOMPARE(keyOf(lost->getBorderNode(3)), QString("also"));
    QVERIFY(!lost->getIcon().isNull()); // read from its file in the cell folder

    const QByteArray text = saveAndWait(w.get());
    // Sorted, because save order follows the walk and not the stored order.
    QStringList keys = savedMemberKeys(text, 0);
    keys.sort();
    QCOMPARE(keys, (QStringList{"also", "lost", "named"}));
    // The adopted member keeps its path relative to the data root.
    QVERIFY(text.contains("/config/c/lost.txt"));
}

void TestConfig::duplicateKeysKeepEveryFile()
{
    // Two members share a key, and the next cell reuses both keys: every node
    // loads, and no two live nodes share a key, so no key-map entry points
    // one node at another's file.
    const QJsonArray cells{jcell(jnode("r", {{1, "d"}}, {{"isRootNode", true}, {"viewText", "x"}}),
                                 {jnode("d", {}, {{"fullpath", "/config/x/first.txt"}}),
                                  jnode("d", {}, {{"fullpath", "/config/x/second.txt"}})}),
                           jcell(jnode("d", {{4, "r"}}, {{"isRootNode", true}, {"viewText", "y"}}),
                                 {jnode("r", {}, {{"fullpath", "/config/y/third.txt"}})})};
    Window w = loadWindow(jtext(cells));
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 2);

    QStringList keys;
    QStringList paths;
    for (XHexagonTree* tree : qAsConst(WidgetState(*w).xHexagonTreeList())) {
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        for (XHexagon* n : qAsConst(nodes)) {
            keys << n->getNodeKey();
            if (!n->isRootNode()) {
                paths << getFileNameOfPath(getNodeFullPath(n->getNodeKey()));
            }
        }
    }
    // Two roots and three members, all with distinct keys. The nodes whose stored keys clash get
    // keys of their own.
    QCOMPARE(keys.size(), 5);
    // Converted to a set: a duplicate key would make it smaller than 5.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 5);
    paths.sort();
    // Each file is reached by exactly one node.
    QCOMPARE(paths, (QStringList{"first.txt", "second.txt", "third.txt"}));
    // The later record wins the key: it is the one at the named side.
    XHexagon* root = WidgetState(*w).xHexagonTreeList().at(0)->getRootNode();
    QCOMPARE(getFileNameOfPath(root->getBorderNode(1)->getFullPath()), QString("second.txt"));
    // Keys stay unique through the next save and load.
    const QByteArray text = saveAndWait(w.get());
    Window again = loadWindow(text);
    // The keys given at load survive a save and a reload unchanged.
    QCOMPARE(snapshot(again.get()), snapshot(w.get()));
}

void TestConfig::collapsedAndPinnedCells()
{
    const QJsonArray cells{jcell(jnode("r", {{1, "m"}, {4, "n"}},
                                       {{"isRootNode", true},
                                        {"viewText", "folded"},
                                        {"isExpand", false},
                                        {"isLockmove", true}}),
                                 {jnode("m"), jnode("n")})};
    Window w = loadWindow(jtext(cells));
    XHexagonTree* tree = WidgetState(*w).xHexagonTreeList().at(0);
    QVERIFY(!tree->isExpand());
    QVERIFY(tree->isLockmove());
    // Hidden at once, not flying in: no animation has moved them.
    for (int side : {1, 4}) {
        XHexagon* member = tree->getRootNode()->getBorderNode(side);
        // Members of a collapsed cell load hidden.
        QCOMPARE(member->getShowType(), int(XHexagon::ShowType_GONE));
        QCOMPARE(member->getOpacity(), 1.0);
        // A member still at its anchor with full opacity has not been moved by an animation.
        QCOMPARE(member->getHeartpos(), member->getAnchorPos());
    }
    // initConfig logs the collapse of the cell by its name.
    QTRY_VERIFY(logContent().contains("MyLog Widget::initConfig()--->reduceNode:folded"));
}

void TestConfig::namedRootFolders()
{
    // Contains ":", so it is taken as it stands.
    const QString elsewhere = TestEnv::instance().makeScratchDir("elsewhere") + "/ma:de";
    // gone names a missing folder under /config, made names a path outside the data root, and up
    // climbs out of the config folder.
    const QJsonArray cells{
        jcell(jnode("a", {},
                    {{"isRootNode", true}, {"viewText", "gone"}, {"fullpath", "/config/gone"}})),
        jcell(
            jnode("b", {}, {{"isRootNode", true}, {"viewText", "made"}, {"fullpath", elsewhere}})),
        jcell(jnode("c", {},
                    {{"isRootNode", true}, {"viewText", "up"}, {"fullpath", "/config/../up"}}))};
    Window w = loadWindow(jtext(cells));
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 3);
    // A missing cell folder is made again; a stored path that is no cell
    // folder is not made anywhere.
    QVERIFY(QFileInfo(cellDir("gone")).isDir());
    // The stored path with a colon is not created.
    QVERIFY(!QFileInfo(elsewhere).exists());
    // "/config/../up" does not make a folder next to the config folder.
    QVERIFY(!QFileInfo(g_userFilePath + "/up").exists());
    // The logged path has "//" after the data root, the form absolutePath gives.
    QTRY_VERIFY(
        logContent().contains("mkdir success! path: " + g_userFilePath.toUtf8() + "//config/gone"));
}

void TestConfig::folderScan_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("newCells");

    QTest::newRow("unknown folders") << QStringList{"Other", "二"} << QStringList{"Other", "二"};
    // Only the exact name "recycleDir" is passed over. The other cases become cells.
    QTest::newRow("recycleDir never, its other cases do")
        << QStringList{"recycleDir", "RecycleDir", "recycledir"}
        << QStringList{"RecycleDir", "recycledir"};
    // The loaded cell Photos matches only its exact name. The folders differing from it in case
    // become new cells.
    QTest::newRow("loaded names exactly, not up to case")
        << QStringList{"Photos", "photos", "PHOTOS"} << QStringList{"PHOTOS", "photos"};
    // Folders whose names contain ':' or '?' become no cells.
    QTest::newRow("names no cell can have") << QStringList{"a:b", "q?"} << QStringList{};
}

void TestConfig::folderScan()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, newCells);
    for (const QString& f : folders) {
        // Each folder gets a file, since an empty folder makes no cell.
        writeFile(cellDir(f) + "/inside.txt");
    }
    // A plain file and a symlink in the config folder. Neither is among the expected new cells.
    writeFile(cellDir("a file"), "not a folder");
    QFile::link(TestEnv::instance().documentsDir(), cellDir("linked"));

    // Photos is a named root. Other's root is not, so a folder named Other still becomes a new
    // cell in the first row.
    const QJsonArray cells{
        jcell(jnode("p", {}, {{"isRootNode", true}, {"viewText", "Photos"}, {"x", 5}})),
        jcell(jnode("q", {}, {{"isRootNode", false}, {"viewText", "Other"}}))};
    Window w = loadWindow(jtext(cells));

    QStringList made;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // New cells are centred horizontally on the primary screen and 100 pixels below its top, in
    // window coordinates.
    const QPoint topCentre =
        w->mapFromGlobal(QPoint(screen.left() + screen.width() / 2, screen.top() + 100));
    // The two stored cells come first, and scanned folders are appended after them.
    for (int i = 2; i < WidgetState(*w).xHexagonTreeList().size(); ++i) {
        XHexagonTree* tree = WidgetState(*w).xHexagonTreeList().at(i);
        made << tree->getRootNodeName();
        QCOMPARE(tree->getRootNode()->getHeartpos(), QPointF(topCentre));
        QList<XHexagon*> nodes;
        tree->getAllNodes(nodes);
        // The folder's file becomes its member.
        QCOMPARE(nodes.size(), 2);
        // The one member is the folder's file.
        QCOMPARE(nodes.at(1)->getText(), QString("inside.txt"));
    }
    made.sort();
    QCOMPARE(made, newCells);
    for (const QString& f : folders) {
        QVERIFY(QFileInfo(cellDir(f) + "/inside.txt").exists());
    }

    // The next save writes them.
    const QJsonArray saved = QJsonDocument::fromJson(saveAndWait(w.get())).array();
    // The new cells are written alongside the two loaded ones.
    QCOMPARE(saved.size(), 2 + newCells.size());
}

void TestConfig::missingFileLoadsNothing()
{
    // Only a folder, with no config.json.
    QDir().mkpath(cellDir("orphan"));
    Window w = loadWindow(QByteArray());
    QVERIFY(WidgetState(*w).xHexagonTreeList().isEmpty()); // an empty folder makes no cell
    // A folder that holds files does: killed before its first save, a start
    // leaves them there without a config.json.
    writeFile(cellDir("kept") + "/moved in.txt");
    // With the folder holding a file, a start without config.json makes a cell for it.
    Window again = loadWindow(QByteArray());
    QCOMPARE(WidgetState(*again).xHexagonTreeList().size(), 1);
    QCOMPARE(memberNames(WidgetState(*again).xHexagonTreeList().at(0)),
             QStringList{"moved in.txt"});
    // A missing config.json is logged as a warning with its path.
    QTRY_VERIFY(logContent().contains("(Warning) | configJson file is not exists: " +
                                      configPath().toUtf8()));
}

void TestConfig::unloadedFileIsKeptBeforeFirstSave_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("kept");

    const QByteArray good = "[{\"rootNode\":{\"nodeKey\":\"r\",\"isRootNode\":true,"
                            "\"viewText\":\"good\"}}]";
    // Cut 9 bytes short, so the closing brackets are lost and the JSON does not parse.
    QTest::newRow("truncated") << good.left(good.size() - 9) << true;
    QTest::newRow("not an array") << QByteArray("{\"rootNode\":{}}") << true;
    // A number put before the good cell: the cell loads, but the file did not load whole, so a
    // copy is kept.
    QTest::newRow("a cell skipped") << QByteArray("[7," + good.mid(1)) << true;
    // The length is given because the bytes start with a NUL, which would end the literal.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[{", 5) << true;
    QTest::newRow("loads whole") << good << false;
    // An empty file is not kept, since it holds nothing to lose.
    QTest::newRow("empty file holds nothing") << QByteArray("") << false;
}

void TestConfig::unloadedFileIsKeptBeforeFirstSave()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, kept);
    // The cell's folder exists, so the loading rows have a folder to load into.
    QDir().mkpath(cellDir("good"));
    const QStringList before = unloadedCopies();
    Window w = loadWindow(text);
    QCOMPARE(unloadedCopies(), before); // loading alone writes nothing

    const QByteArray saved = saveAndWait(w.get());
    QVERIFY(QJsonDocument::fromJson(saved).isArray());
    QStringList copies = unloadedCopies();
    // Only copies made during this case are considered.
    for (const QString& c : before) {
        copies.removeOne(c);
    }
    if (!kept) {
        QVERIFY(copies.isEmpty());
        return;
    }
    QCOMPARE(copies.size(), 1);
    const QString copy = logsDir() + "/" + copies.first();
    // The copy holds the exact bytes of the file that did not load whole.
    QCOMPARE(readFile(copy), text);
    QTRY_VERIFY(logContent().contains("kept a copy before saving: " + copy.toUtf8()));
    // Only the first save keeps one.
    saveAndWait(w.get());
    QCOMPARE(unloadedCopies().size(), before.size() + 1);
}

void TestConfig::badInputNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("wrong types everywhere")
        << QByteArray("[{\"rootNode\":{\"nodeKey\":[],\"nodeBorderPtr\":\"x\",\"x\":{}},"
                      "\"treeMember\":{\"a\":1}},{\"rootNode\":true},[],null,\"s\"]");
    // JSON members and member keys appear twice. Whichever copy the parser keeps, the cycle below
    // has to hold.
    QTest::newRow("duplicate members and keys")
        << QByteArray("[{\"rootNode\":{\"nodeKey\":\"r\",\"nodeKey\":\"s\",\"isRootNode\":true,"
                      "\"viewText\":\"d\",\"nodeBorderPtr\":{\"pLeftNode\":\"m\",\"pLeftNode\":"
                      "\"m\"}},\"treeMember\":[{\"nodeKey\":\"m\"},{\"nodeKey\":\"m\"}],"
                      "\"rootNode\":{\"nodeKey\":\"t\"}}]");
    QTest::newRow("huge and negative numbers")
        << QByteArray("[{\"rootNode\":{\"x\":-1e308,\"y\":1e999,\"nodeopacity\":-1e308,"
                      "\"isRootNode\":false},\"treeMember\":[{\"x\":1e308,\"y\":-0.0}]}]");
    // 100,000 unclosed brackets.
    QTest::newRow("deep nesting") << QByteArray(100000, '[');
    // Every member names every side of every other: a thicket of cycles, and
    // the root names itself.
    QJsonArray members;
    // Member i names member (i + 7·s) mod 40 on side s. For member 0, side 1 names "7" and side 6
    // names "2". The root names itself on side 2.
    for (int i = 0; i < 40; ++i) {
        QMap<int, QString> sides;
        for (int s = 1; s <= 6; ++s) {
            sides.insert(s, QString::number((i + s * 7) % 40));
        }
        members.append(jnode(QString::number(i), sides));
    }
    QTest::newRow("cycles") << jtext(
        {jcell(jnode("r", {{1, "0"}, {2, "r"}, {3, "39"}}, {{"isRootNode", true}}), members)});
    QJsonArray chain;
    // Each member names the next on side 1, and the last names "300", which no node has.
    for (int i = 0; i < 300; ++i) {
        chain.append(jnode(QString::number(i), {{1, QString::number(i + 1)}}));
    }
    QTest::newRow("a long chain leftwards")
        << jtext({jcell(jnode("r", {{1, "0"}}, {{"x", 0}}), chain)});
}

void TestConfig::badInputNeverCrashes()
{
    QFETCH(QByteArray, text);
    Window w = loadWindow(text);
    // Whatever loaded saves as valid JSON, and that text loads into the same
    // cells again.
    const QByteArray saved = saveAndWait(w.get());
    // Whatever loaded saves as a JSON array.
    QVERIFY(QJsonDocument::fromJson(saved).isArray());
    const QStringList first = snapshot(w.get());
    Window again = loadWindow(saved);
    // Loading that text again gives the same cells, so a second save writes what the first did.
    QCOMPARE(snapshot(again.get()), first);
}

void TestConfig::manyCells()
{
    QJsonArray cells;
    for (int i = 0; i < 30000; ++i) {
        // Every root names "k0" on side 1, a key of another cell, so no cell links to another. x =
        // i marks each cell's place in the list.
        cells.append(jcell(jnode("k" + QString::number(i), {{1, "k0"}}, {{"x", i}})));
    }
    Window w = loadWindow(jtext(cells));
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 30000);
    const QJsonArray saved = QJsonDocument::fromJson(saveAndWait(w.get())).array();
    QCOMPARE(saved.size(), 30000);
    // The last cell keeps its x, so the list order survives the round trip.
    QCOMPARE(saved.at(29999).toObject().value("rootNode").toObject().value("x").toDouble(),
             29999.0);
}

void TestConfig::createTreeAndNullRoot()
{
    Window w = loadWindow(QByteArray());
    // An empty name takes the default name. The second such cell gets the default name with "(1)"
    // added.
    XHexagonTree* first = w->createTree("", QPoint(10, 20), true);
    XHexagonTree* second = w->createTree("", QPoint(30, 40), true);
    // false: no folder is made and the root names none.
    XHexagonTree* bare = w->createTree("bare", QPoint(50, 60), false);
    QCOMPARE(WidgetState(*w).xHexagonTreeList(), (QList<XHexagonTree*>{first, second, bare}));
    QCOMPARE(first->getRootNodeName(), QString::fromUtf8("新分类"));
    QCOMPARE(second->getRootNodeName(), QString::fromUtf8("新分类(1)"));
    QVERIFY(QFileInfo(cellDir("新分类(1)")).isDir());
    QCOMPARE(bare->getRootNodeName(), QString());
    QVERIFY(!QFileInfo(cellDir("bare")).exists());
    QCOMPARE(second->getRootNode()->getHeartpos(), QPointF(30, 40));

    // Placed where folder-scan cells go, near the top of the primary screen, and appended last.
    XHexagonTree* null = w->addNullRootNode(false);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(
        null->getRootNode()->getHeartpos(),
        QPointF(w->mapFromGlobal(QPoint(screen.left() + screen.width() / 2, screen.top() + 100))));
    QCOMPARE(WidgetState(*w).xHexagonTreeList().last(), null);
}

void TestConfig::createTreeInsideReadLock()
{
    // The menu's new-cell command runs while the open menu holds the lock for
    // reading; a write lock here would never be granted.
    Window w = loadWindow(QByteArray());
    // Holds the lock for reading, as the open menu does, for as long as the case runs.
    QReadLocker menu(&WidgetState(*w).rwLock());
    XHexagonTree* tree = w->createTree("from menu", QPoint(0, 0), true);
    QCOMPARE(WidgetState(*w).xHexagonTreeList().last(), tree);
}

void TestConfig::saveSignalQueuesOneSave()
{
    Window w = loadWindow(QByteArray());
    w->createTree("signalled", QPoint(1, 2), true);
    // Removed, so the file's existence afterwards proves the signal's save ran.
    QFile::remove(configPath());
    const int before = logContent().count("xsaveConfig() saveConfig --->OType_SaveConfigJson");
    emit w->sigSaveConfig(); // queued: nothing is written yet
    QVERIFY(!QFileInfo::exists(configPath()));
    QTRY_VERIFY(QFileInfo::exists(configPath()));
    QTRY_VERIFY(!XNodeFileManager::isBusy());
    QVERIFY(readFile(configPath()).contains("signalled"));
    // The signal led to exactly one save.
    QTRY_COMPARE(logContent().count("xsaveConfig() saveConfig --->OType_SaveConfigJson"),
                 before + 1);
}

namespace {

// Queues the drop of a file onto a node, as a drop onto the window does.
void queueDrop(Widget* w, XHexagon* node, const QString& path)
{
    // A drop job as the window makes one: the file to take and the node it lands on. The engine
    // runs it in queue order.
    auto* item = new XFileThreadItem(w, OType_DropAddNode);
    item->srcFullPath = path;
    item->hitNode = node;
    XNodeFileManager::appendItem(item);
}

// The data root moves onto a small disk of its own.
void useDataRootOn(const QString& disk)
{
    // The config folder under the new root is made at once. init puts the old root back for the
    // next case.
    g_userFilePath = disk + "/Fenrot";
    QDir().mkpath(g_userFilePath + "/" + g_configDirName);
}

// Cells that lengthen the text of config.json by about 500 bytes each.
void addPaddingCells(Widget* w, int count)
{
    for (int i = 0; i < count; ++i) {
        // false: no folders are made, so only config.json grows. 2000 cells give about 1 MB, and
        // 8000 about 4 MB.
        w->createTree("padding " + QString::number(i), QPoint(i, 0), false);
    }
}

QStringList configFolderFiles()
{
    // Hidden and System are included, so a dot-named file left by a save shows up too.
    return QDir(g_userFilePath + "/" + g_configDirName)
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

void TestConfig::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("fillerKb");

    // About 4 MB of text on a 3 MB disk.
    QTest::newRow("text larger than the disk") << 8000 << 0;
    // About 1 MB of text, with 2300 KB of the 3 MB already filled.
    QTest::newRow("text larger than the space left") << 2000 << 2300;
}

void TestConfig::fullDiskKeepsTheOldFile()
{
    QFETCH(int, cells);
    QFETCH(int, fillerKb);
    TmpfsMount disk;
    const QString mountPoint = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    // A 3 MB tmpfs at the scratch folder, so a write runs out of space partway through.
    MOUNT_TMPFS(disk, mountPoint, "size=3m");
    useDataRootOn(mountPoint);

    Window w = loadWindow(QByteArray());
    w->createTree("kept", QPoint(5, 5), true);
    // A first save that fits, which must be what remains after the failed save.
    const QByteArray old = saveAndWait(w.get());
    QVERIFY(old.contains("kept"));
    QVERIFY(writeFile(g_userFilePath + "/filler", QByteArray(fillerKb * 1024, 'f')));

    addPaddingCells(w.get(), cells);
    // More than 1 MiB of text, past what either row leaves free.
    QVERIFY(XConfigDocument::toJson(WidgetState(*w).xHexagonTreeList()).size() > 1024 * 1024);
    // Part of the text fits, the rest does not: the old file stays whole.
    QCOMPARE(saveAndWait(w.get()), old);
    QTRY_VERIFY(logContent().contains("saveConfigJson write failed, config.json left as it was!"));
    // Nothing else is left in the config folder beside config.json.
    QCOMPARE(configFolderFiles(), QStringList{g_configFileName});
}

void TestConfig::dropsOntoAFullDisk()
{
    TmpfsMount disk;
    const QString mountPoint = TestEnv::instance().makeScratchDir("full disk");
    MOUNT_TMPFS(disk, mountPoint, "size=3m");
    useDataRootOn(mountPoint);
    const QString desk = TestEnv::instance().desktopDir();

    // A window on the small disk. With about 700 KB of config text, the drops below fill it.
    Window w = loadWindow(QByteArray());
    // A text of about 700 KB: the disk runs out for the saves while the
    // moves still find room, and then for the moves too.
    addPaddingCells(w.get(), 1400);
    XHexagonTree* cell = w->createTree("drops", QPoint(900, 500), true);
    QVERIFY(QJsonDocument::fromJson(saveAndWait(w.get())).isArray());

    QMap<QString, QByteArray> contents;
    // 14 files of 200 KB, about 2.8 MB in all, so some moves find room and the later ones do not.
    for (int i = 0; i < 14; ++i) {
        const QString name = "dropped " + QString::number(i) + ".bin";
        // Each file is filled with its own letter, so a mixed-up or partial file shows in the
        // comparison.
        contents.insert(name, QByteArray(200 * 1024, char('a' + i)));
        QVERIFY(writeFile(desk + "/" + name, contents.value(name)));
        queueDrop(w.get(), cell->getRootNode(), desk + "/" + name);
    }
    // Read while the drops and their saves go on: every text parses.
    int reads = 0;
    // Reads at least once and keeps reading every 5 ms while the engine is busy. 4000 reads bound
    // the wait at about 20 seconds.
    while (XNodeFileManager::isBusy() || reads == 0) {
        QVERIFY(QJsonDocument::fromJson(readFile(configPath())).isArray());
        ++reads;
        QTest::qWait(5);
        QVERIFY(reads < 4000);
    }
    QTRY_VERIFY(logContent().contains("saveConfigJson write failed, config.json left as it was!"));
    QVERIFY(QJsonDocument::fromJson(readFile(configPath())).isArray());

    // Every file is whole, on the desktop or in the cell folder.
    int moved = 0;
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        const QString stored = cellDir("drops") + "/" + it.key();
        const bool inCell = QFileInfo::exists(stored);
        // Each file is found in the cell folder or on the desktop, never in both or neither.
        moved += inCell;
        QCOMPARE(readFile(inCell ? stored : desk + "/" + it.key()), it.value());
    }
    // Some files moved and some did not, so both outcomes are checked.
    QVERIFY(moved > 0 && moved < contents.size());

    // After a restart the cell shows every file its folder holds, also those
    // whose save found no room.
    Window again = loadWindow(readFile(configPath()));
    // After a reload from the file as it stands, the cell lists what its folder holds, including
    // files whose save found no room.
    QStringList stored = QDir(cellDir("drops")).entryList(QDir::Files);
    stored.sort();
    QCOMPARE(memberNames(cellNamed(again.get(), "drops")), stored);
}

void TestConfig::cellNamesStayInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("linkedTo");

    // The data root is <root>/data, its config folder <root>/data/config.
    QTest::newRow("steps up and out") << "../../victim" << QString();
    // ".." would name the data root itself.
    QTest::newRow("the data root itself") << ".." << QString();
    QTest::newRow("a nested path") << "sub/victim" << QString();
    // The cell's folder name is a symlink to a folder outside the data root.
    QTest::newRow("a folder linked elsewhere") << "linked"
                                               << "victim";
    // A symlink back to the config folder.
    QTest::newRow("a link to the config folder") << "self"
                                                 << "data/config";
}

void TestConfig::cellNamesStayInside()
{
    QFETCH(QString, name);
    QFETCH(QString, linkedTo);
    const QString root = TestEnv::instance().root();
    // Emptied, so what a row finds there was put there by that row.
    QDir(root + "/victim").removeRecursively();
    if (!linkedTo.isEmpty()) {
        QDir().mkpath(root + "/" + linkedTo);
        // The link is made at the stored cell's folder name, before the load.
        QVERIFY(QFile::link(root + "/" + linkedTo, cellDir(name)));
    }
    // The folder with the default name holds a file, so it loads as a cell and its name is taken.
    writeFile(cellDir("新分类") + "/there already.txt");
    // The second stored cell holds the default name with "(1)" added.
    const QJsonArray cells{
        jcell(jnode("r", {},
                    {{"isRootNode", true}, {"viewText", name}, {"fullpath", "/config/" + name}})),
        jcell(jnode("s", {}, {{"isRootNode", true}, {"viewText", "新分类(1)"}}))};
    Window w = loadWindow(jtext(cells));
    // The third is the folder "新分类", which no stored cell names.
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 3);
    // The stored cell with the refused name is renamed.
    XHexagonTree* cell = WidgetState(*w).xHexagonTreeList().at(0);
    // A name no stored cell and no folder has: "新分类" has a folder, the
    // next is the other cell's.
    QCOMPARE(cell->getRootNodeName(), QString::fromUtf8("新分类(2)"));
    QVERIFY(QFileInfo(cellDir("新分类(2)")).isDir());
    // A real folder, not the link.
    QVERIFY(!QFileInfo(cellDir("新分类(2)")).isSymLink());

    const QString desk = TestEnv::instance().desktopDir();
    writeFile(desk + "/dropped.txt", "mine");
    // A drop onto that cell has to land in the new folder.
    queueDrop(w.get(), cell->getRootNode(), desk + "/dropped.txt");
    QTRY_VERIFY(!XNodeFileManager::isBusy());
    QCOMPARE(readFile(cellDir("新分类(2)") + "/dropped.txt"), QByteArray("mine"));
    // Nothing made or moved outside: not at the stored name, not through a link.
    QVERIFY(QDir(root + "/victim").isEmpty());
    // Nothing reaches the data root or, through the self link, the config folder.
    QVERIFY(!QFileInfo::exists(g_userFilePath + "/dropped.txt"));
    QVERIFY(!QFileInfo::exists(root + "/data/config/dropped.txt"));
    // What the cell is saved as is what it loaded as.
    const QByteArray saved = saveAndWait(w.get());
    QVERIFY(saved.contains("\"viewText\": \"新分类(2)\""));
    QVERIFY(saved.contains("/config/新分类(2)/dropped.txt"));
    // The link is removed before the next row starts.
    if (!linkedTo.isEmpty()) {
        QFile::remove(cellDir(name));
    }
}

void TestConfig::configThatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a FIFO") << "fifo"
                            << "not a regular file";
    QTest::newRow("a link to a zero device") << "zero"
                                             << "not a regular file";
    QTest::newRow("a link to nothing") << "dangling" << QString();
    // 64 MiB is 67,108,864 bytes. The row writes one byte more.
    QTest::newRow("longer than 64 MB") << "long"
                                       << "longer than 67108864 bytes";
}

void TestConfig::configThatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString scratch = TestEnv::instance().makeScratchDir("hostile");
    const QString device = scratch + "/zero";
    // The window first loads with no file, then the odd file is put in place and initConfig is run
    // again.
    Window w = loadWindow(QByteArray());
    const QByteArray path = QFile::encodeName(configPath());
    if (kind == "fifo") {
        // Reading from a FIFO with no writer would block the load.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == "zero") {
        // A device of our own that reads as endless zeros, as /dev/zero does.
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
            // Without root, the device row is skipped.
            QSKIP("cannot make a device node here (needs root)");
        }
        QVERIFY(QFile::link(device, configPath()));
    } else if (kind == "dangling") {
        // A link to nothing, which is logged without a reason.
        QVERIFY(QFile::link(scratch + "/not here", configPath()));
    } else {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize makes the file 64 MiB + 1 bytes long without writing them.
        QVERIFY(file.resize(64 * 1024 * 1024 + 1));
    }
    w->initConfig();
    // Nothing loads from any of these.
    QVERIFY(WidgetState(*w).xHexagonTreeList().isEmpty());
    if (!reason.isEmpty()) {
        QTRY_VERIFY(logContent().contains("cannot be read: " + reason.toUtf8()));
    }

    // The next save puts a regular file in its place; what the link named is
    // left as it was.
    w->createTree("after", QPoint(1, 1), true);
    QVERIFY(saveAndWait(w.get()).contains("after"));
    // The save replaces the link with a regular file rather than writing through it.
    QVERIFY(!QFileInfo(configPath()).isSymLink());
    if (kind == "zero") {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(device).constData(), &st), 0);
        // The device the link named is still a character device.
        QVERIFY(S_ISCHR(st.st_mode));
    }
    // The dangling link's target has not been created by the save.
    QVERIFY(!QFileInfo::exists(scratch + "/not here"));
    // Removed, so the next row meets neither the device nor the file.
    QFile::remove(device);
    QFile::remove(configPath());
}

void TestConfig::launcherIconsWithinBounds()
{
    // Stored launchers, one naming a FIFO by a name that climbs out of the
    // icon theme, one naming an SVG that unpacks to 16 MiB.
    const QString scratch = TestEnv::instance().makeScratchDir("hostile-icons");
    // A FIFO named like an icon, which a load that opens it would block on.
    QCOMPARE(::mkfifo(QFile::encodeName(scratch + "/evil.png").constData(), 0600), 0);
    // 16 << 20 is 16 MiB once unpacked.
    QVERIFY(writeFile(scratch + "/bomb.svgz", packedSvg(16 << 20)));
    // A launcher whose icon is found nowhere. Its icon is what the other two must show.
    QVERIFY(writeFile(scratch + "/plain.desktop", launcherText("no-such-icon-anywhere")));
    QVERIFY(writeFile(cellDir("c") + "/climbing.desktop",
                      launcherText(climbingIconName(scratch + "/evil"))));
    QVERIFY(writeFile(cellDir("c") + "/bomb.desktop", launcherText(scratch + "/bomb.svgz")));
    auto member = [](const QString& key) {
        const QString path = "/config/c/" + key + ".desktop";
        return jnode(
            key, {},
            {{"fullpath", path}, {"configfullpath", path}, {"realName", key + ".desktop"}});
    };
    const QJsonArray cells{jcell(jnode("r", {}, {{"isRootNode", true}, {"viewText", "c"}}),
                                 {member("climbing"), member("bomb")})};

    // Watches the FIFO during the load. stop() returns true when the FIFO was read.
    FifoRelease release(scratch + "/evil.png");
    Window w = loadWindow(jtext(cells));
    QVERIFY2(!release.stop(), "the load read an icon from a FIFO");
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 1);
    QList<XHexagon*> nodes;
    WidgetState(*w).xHexagonTreeList().at(0)->getAllNodes(nodes);
    QCOMPARE(nodes.size(), 3);
    const QImage plain = getBigIcon(scratch + "/plain.desktop").toImage();
    for (XHexagon* node : qAsConst(nodes)) {
        if (!node->isRootNode()) {
            // Both launchers show the same icon as the plain launcher, so neither odd icon was
            // loaded.
            QVERIFY2(node->getIcon().pixmap(plain.size()).toImage() == plain,
                     qPrintable(node->getNodeKey()));
        }
    }
}

void TestConfig::filesNoNodeNamesAreAdopted()
{
    writeFile(cellDir("c") + "/stored.txt");
    writeFile(cellDir("c") + "/moved but not saved.txt");
    writeFile(cellDir("c") + "/.hidden");
    writeFile(cellDir("c") + "/a folder/inside.txt");
    // Named like a move's partial copy, but no journal says it is one.
    writeFile(cellDir("c") + "/.fenrot-move-1a2b", "the user's");
    // A folder no stored cell names, which becomes a cell of its own.
    writeFile(cellDir("unknown") + "/in a folder no cell names.txt");
    // A file in recycleDir becomes the root of a cell that names no folder.
    writeFile(cellDir("recycleDir") + "/of a cell without a name.txt");
    const QJsonArray cells{jcell(jnode("r", {{1, "s"}}, {{"isRootNode", true}, {"viewText", "c"}}),
                                 {jnode("s", {},
                                        {{"fullpath", "/config/c/stored.txt"},
                                         {"configfullpath", "/config/c/stored.txt"},
                                         {"realName", "stored.txt"}})})};
    Window w = loadWindow(jtext(cells));
    // c, the cell for "unknown", and the nameless cell for the recycleDir file.
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 3);
    XHexagonTree* c = cellNamed(w.get(), "c");
    QVERIFY(c);
    // Hidden files, a folder, and a file named like a move's partial copy are all adopted.
    QCOMPARE(memberNames(c), (QStringList{".fenrot-move-1a2b", ".hidden", "a folder",
                                          "moved but not saved.txt", "stored.txt"}));
    QCOMPARE(keyOf(c->getRootNode()->getBorderNode(1)), QString("s")); // stays where it was
    QCOMPARE(memberNames(cellNamed(w.get(), "unknown")),
             QStringList{"in a folder no cell names.txt"});
    // No cell without a name was stored: the file becomes the root of one.
    XHexagonTree* rootless = WidgetState(*w).xHexagonTreeList().last();
    // The cell has no named root.
    QVERIFY(!rootless->hasRootNode());
    QCOMPARE(rootless->getRootNode()->getText(), QString("of a cell without a name.txt"));
    QTRY_VERIFY(logContent().contains("initConfig file in a cell folder that no node names, "
                                      "adopted: " +
                                      cellDir("c").toUtf8() + "/.hidden"));

    // Saved, they load as stored members: nothing is adopted again.
    const QByteArray text = saveAndWait(w.get());
    // Counted before the reload, so the next check sees only new adoptions.
    const int adoptions = logContent().count("that no node names, adopted");
    Window again = loadWindow(text);
    QCOMPARE(snapshot(again.get()), snapshot(w.get()));
    // The log is flushed before counting.
    QVERIFY(logFlushed());
    QCOMPARE(logContent().count("that no node names, adopted"), adoptions);
}

// A node names a file by its path alone, or by its stored name in its own
// cell's folder only: the same name in another cell adopts.
void TestConfig::fileNamedByPathOrOwnCellOnly()
{
    writeFile(cellDir("p") + "/by path.txt");
    writeFile(cellDir("p") + "/named in q.txt");
    writeFile(cellDir("q") + "/named in q.txt");
    // ps names its file by a path with doubled slashes and a different real name. The path alone
    // is enough.
    const QJsonArray cells{
        jcell(jnode("pr", {{1, "ps"}}, {{"isRootNode", true}, {"viewText", "p"}}),
              {jnode("ps", {},
                     {{"fullpath", "//config//p/by path.txt"}, {"realName", "renamed.txt"}})}),
        jcell(jnode("qr", {{1, "qs"}}, {{"isRootNode", true}, {"viewText", "q"}}),
              {jnode("qs", {},
                     {{"fullpath", "/config/q/named in q.txt"}, {"realName", "named in q.txt"}})})};
    Window w = loadWindow(jtext(cells));
    // p adopts its own "named in q.txt", because q's node names only the file in q's folder.
    QCOMPARE(memberNames(cellNamed(w.get(), "p")), (QStringList{"by path.txt", "named in q.txt"}));
    QCOMPARE(memberNames(cellNamed(w.get(), "q")), QStringList{"named in q.txt"});
    QTRY_VERIFY(logContent().contains("that no node names, adopted: " + cellDir("p").toUtf8() +
                                      "/named in q.txt"));
    QVERIFY(logFlushed());
    // A file named by a member's path is not adopted.
    QVERIFY(!logContent().contains("that no node names, adopted: " + cellDir("p").toUtf8() +
                                   "/by path.txt"));
}

void TestConfig::truncatedConfigLosesNoFile()
{
    const QJsonArray cells{
        jcell(jnode("r", {{1, "a"}}, {{"isRootNode", true}, {"viewText", "c"}}),
              {jnode("a", {{4, "b"}}, {{"fullpath", "/config/c/a.txt"}, {"realName", "a.txt"}}),
               jnode("b", {}, {{"fullpath", "/config/c/b.txt"}, {"realName", "b.txt"}})})};
    writeFile(cellDir("c") + "/a.txt");
    writeFile(cellDir("c") + "/b.txt");
    const QByteArray whole = jtext(cells);
    // The text is cut in half, so it is broken JSON. The cell still comes back from its folder,
    // with both files adopted.
    Window w = loadWindow(whole.left(whole.size() / 2));
    XHexagonTree* c = cellNamed(w.get(), "c");
    QVERIFY(c);
    QCOMPARE(memberNames(c), (QStringList{"a.txt", "b.txt"}));
    // What the next save writes still names both files.
    const QByteArray saved = saveAndWait(w.get());
    // The next save names both files.
    QVERIFY(saved.contains("/config/c/a.txt"));
    QVERIFY(saved.contains("/config/c/b.txt"));
}

void TestConfig::unreachedMembersHaveNoRingLimit()
{
    // 40 rings around the root hold 4,920 members; none of these is named by
    // a neighbour key.
    const int count = 5500;
    // 6 × (1 + 2 + … + 40) = 4,920 places in 40 rings, and 5,500 members go past that.
    QJsonArray members;
    for (int i = 0; i < count; ++i) {
        members.append(jnode("m" + QString::number(i), {},
                             {{"fullpath", "/config/big/" + QString::number(i) + ".txt"}}));
    }
    Window w = loadWindow(
        jtext({jcell(jnode("r", {}, {{"isRootNode", true}, {"viewText", "big"}}), members)}));
    QList<XHexagon*> nodes;
    WidgetState(*w).xHexagonTreeList().at(0)->getAllNodes(nodes);
    // Every member is placed, plus the root.
    QCOMPARE(nodes.size(), count + 1);
    QCOMPARE(savedMemberKeys(saveAndWait(w.get()), 0).size(), count);
}

void TestConfig::closeSavesWhatTheLastJobLeft()
{
    Window w = loadWindow(QByteArray());
    XHexagonTree* cell = w->createTree("last", QPoint(400, 400), true);
    // The saved text does not yet name the drop.
    saveAndWait(w.get());
    const QString desk = TestEnv::instance().desktopDir();
    writeFile(desk + "/last drop.txt", "last");
    queueDrop(w.get(), cell->getRootNode(), desk + "/last drop.txt");
    // The window closes before its queued save request is taken from the
    // event loop: no event is handled while the drop runs.
    QElapsedTimer timer;
    timer.start();
    // Sleeps without running the event loop, so the drop's save request stays queued.
    while (XNodeFileManager::isBusy() && timer.elapsed() < 10000) {
        QThread::msleep(5);
    }
    QVERIFY(QFileInfo::exists(cellDir("last") + "/last drop.txt"));
    // The queued save has not run.
    QVERIFY(!readFile(configPath()).contains("last drop.txt"));
    // Stopping the engine writes a final save that includes the drop.
    w->stopFileEngine();
    QVERIFY(readFile(configPath()).contains("/config/last/last drop.txt"));
}

// Names whose bytes are no UTF-8, or hold a backslash or a colon: adopted at
// load, saved and loaded again, each node reaches its own file by its exact
// bytes, and the clipboard gets those.
void TestConfig::oddNamesComeBackAfterRestart_data()
{
    QTest::addColumn<QByteArray>("cell"); // the cell folder's name
    QTest::addColumn<QByteArray>("name"); // the stored file's name
    // The second column is written as raw bytes, including bytes that are not UTF-8.
    QTest::newRow("a 0xFF byte") << QByteArray("names") << QByteArray("bad\xFF.txt");
    QTest::newRow("Latin-1 bytes") << QByteArray("names") << QByteArray("caf\xE9 \xE4t\xE9.txt");
    QTest::newRow("a backslash") << QByteArray("names") << QByteArray("a\\b.txt");
    QTest::newRow("a colon") << QByteArray("names") << QByteArray("x:y.txt");
    QTest::newRow("a leading byte-order mark")
        << QByteArray("names") << QByteArray("\xEF\xBB\xBFmark.txt");
    QTest::newRow("a cell folder with a 0xFE byte")
        << QByteArray("cell \xFE") << QByteArray("f.txt");
}

void TestConfig::oddNamesComeBackAfterRestart()
{
    QFETCH(QByteArray, cell);
    QFETCH(QByteArray, name);
    // The folder's path is built from raw bytes, since the cell name may not be valid UTF-8.
    const QByteArray folder = QFile::encodeName(TestEnv::instance().configDir()) + "/" + cell;
    QVERIFY(makeRawFolder(folder));
    QVERIFY(writeRawFile(folder + "/" + name, "stored " + name));
    // Another member: a folder a holding b.txt, which a backslash must not reach.
    QVERIFY(makeRawFolder(folder + "/a"));
    QVERIFY(writeRawFile(folder + "/a/b.txt", "the other member"));
    // The cell name as the window holds it, decoded from the folder's bytes.
    const QString cellName = QFile::decodeName(cell);
    const QJsonArray cells{jcell(jnode("r", {},
                                       {{"isRootNode", true},
                                        {"viewText", cellName},
                                        {"fullpath", "/config/" + cellName},
                                        {"x", 400},
                                        {"y", 300}}))};
    // "/a" sorts first in every row, because each other name either starts with a byte above 'a'
    // or continues past "a".
    const QList<QByteArray> expected{folder + "/a", folder + "/" + name};

    Window w = loadWindow(jtext(cells));
    QCOMPARE(WidgetState(*w).xHexagonTreeList().size(), 1);
    XHexagonTree* tree = cellNamed(w.get(), cellName);
    QVERIFY(tree);
    // Both files are adopted at load, since the stored cell has no members.
    QCOMPARE(memberPathBytes(tree), expected);

    // Valid JSON in UTF-8, which the same program reads back.
    const QByteArray text = saveAndWait(w.get());
    // The saved text has to parse as JSON.
    QJsonParseError error;
    QJsonDocument::fromJson(text, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Decoding and re-encoding leaves the bytes unchanged, so the text is valid UTF-8.
    QCOMPARE(QString::fromUtf8(text).toUtf8(), text);
    QVERIFY(logFlushed());
    const int adoptions = logContent().count("that no node names, adopted");
    Window again = loadWindow(text);
    // The reloaded cells match those that were saved.
    QCOMPARE(snapshot(again.get()), snapshot(w.get()));
    XHexagonTree* loaded = cellNamed(again.get(), cellName);
    QVERIFY(loaded);
    QCOMPARE(memberPathBytes(loaded), expected);
    QVERIFY(logFlushed());
    // No new adoptions: the saved members name their files.
    QCOMPARE(logContent().count("that no node names, adopted"), adoptions);

    XHexagon* node = memberWithRealName(loaded, QFile::decodeName(name));
    QVERIFY(node);
    // The node's path encodes back to the exact bytes on disk.
    QCOMPARE(QFile::encodeName(node->getConfigFullPath()), folder + "/" + name);
    // true asks for a copy rather than a cut.
    again->copyOrCutToClipboard(node, true);
    QCOMPARE(clipboardPathBytes(), folder + "/" + name);
    // The clipboard's path opens the node's own file.
    QCOMPARE(readRawFile(clipboardPathBytes()), "stored " + name);
}

// Files saved before a backslash was kept in stored paths hold a "/" in its
// place: the stored name tells the file apart from a member folder's file.
void TestConfig::backslashNamesOfEarlierFilesLoad()
{
    const QByteArray folder = QFile::encodeName(TestEnv::instance().configDir()) + "/earlier";
    QVERIFY(makeRawFolder(folder));
    // One name holds a backslash, and the next holds a leading backslash and a doubled one.
    QVERIFY(writeRawFile(folder + "/a\\b.txt", "backslash"));
    QVERIFY(writeRawFile(folder + "/\\lead\\\\two.txt", "leading, doubled"));
    QVERIFY(makeRawFolder(folder + "/a"));
    QVERIFY(writeRawFile(folder + "/a/b.txt", "the other member"));
    // Stored paths have "/" where a backslash was, so "a/b.txt" would also name the member
    // folder's file. The real name tells the two apart.
    const QJsonArray cells{jcell(
        jnode("r", {{1, "s"}, {2, "t"}, {3, "u"}}, {{"isRootNode", true}, {"viewText", "earlier"}}),
        {jnode("s", {},
               {{"fullpath", "/config/earlier/a/b.txt"},
                {"configfullpath", "/config/earlier/a/b.txt"},
                {"realName", "a\\b.txt"}}),
         jnode("t", {},
               {{"fullpath", "/config/earlier/lead/two.txt"},
                {"configfullpath", "/config/earlier/lead/two.txt"},
                {"realName", "\\lead\\\\two.txt"}}),
         jnode("u", {},
               {{"fullpath", "/config/earlier/a"},
                {"configfullpath", "/config/earlier/a"},
                {"realName", "a"}})})};
    Window w = loadWindow(jtext(cells));
    XHexagonTree* tree = cellNamed(w.get(), "earlier");
    QVERIFY(tree);
    // The files with backslashes and the folder a, each reached by its own node.
    QCOMPARE(memberPathBytes(tree), (QList<QByteArray>{folder + "/\\lead\\\\two.txt", folder + "/a",
                                                       folder + "/a\\b.txt"}));
    XHexagon* node = memberWithRealName(tree, "a\\b.txt");
    QVERIFY(node);
    w->copyOrCutToClipboard(node, true);
    // The clipboard reaches the file with the backslash, not a/b.txt.
    QCOMPARE(readRawFile(clipboardPathBytes()), QByteArray("backslash"));
    const QByteArray text = saveAndWait(w.get());
    // The save now keeps the backslash, escaped in JSON.
    QVERIFY2(text.contains("\"/config/earlier/a\\\\b.txt\""), text.constData());
}

void TestConfig::movesOfACutOffRunAreFollowed_data()
{
    // Each move is journaled as the program journals it, then carried out
    // ("done"), left out ("undone": cut off before it) or reported failed
    // ("failed", and its file gone since by other hands); "~" is the
    // desktop. The cells are then loaded as the next start does.
    QTest::addColumn<QStringList>("moves");
    // The cells are listed as "name:members", sorted, with members comma-separated.
    QTest::addColumn<QStringList>("cells");

    // The folder c becomes e, and the cell follows it with both files.
    QTest::newRow("cell folder renamed")
        << QStringList{"done c>e"} << QStringList{"d:", "e:a.txt,b.txt"};
    // A member released to the desktop leaves the cell.
    QTest::newRow("member released")
        << QStringList{"done c/a.txt>~/a.txt"} << QStringList{"c:b.txt", "d:"};
    // A member that was renamed and then released leaves the cell after both moves.
    QTest::newRow("member renamed in its folder, then released")
        << QStringList{"done c/a.txt>c/a(1).txt", "done c/a(1).txt>~/a(1).txt"}
        << QStringList{"c:b.txt", "d:"};
    // The member shows under its new name in the same cell.
    QTest::newRow("member renamed in its folder")
        << QStringList{"done c/a.txt>c/a(1).txt"} << QStringList{"c:a(1).txt,b.txt", "d:"};
    // The member shows in the cell it moved to.
    QTest::newRow("member moved to another cell")
        << QStringList{"done c/a.txt>d/a.txt"} << QStringList{"c:b.txt", "d:a.txt"};
    // Recorded but never carried out: nothing changes.
    QTest::newRow("cut off before the move")
        << QStringList{"undone c/a.txt>~/held.txt"} << QStringList{"c:a.txt,b.txt", "d:"};
    // The failed move is ignored, and the stored a.txt still shows although its file is gone. The
    // later rename of b is followed.
    QTest::newRow("failed move is not followed")
        << QStringList{"failed c/a.txt>~/held.txt", "done c/b.txt>c/b(1).txt"}
        << QStringList{"c:a.txt,b(1).txt", "d:"};
    // Two renames in a row lead the cell to the last name.
    QTest::newRow("cell folder renamed twice")
        << QStringList{"done c>e", "done e>f"} << QStringList{"d:", "f:a.txt,b.txt"};
    // Moved outside the config folder: the stored cell keeps its name and shows no members.
    QTest::newRow("folder out of the config folder is no cell folder")
        << QStringList{"done c>/elsewhere"} << QStringList{"c:", "d:"};
}

void TestConfig::movesOfACutOffRunAreFollowed()
{
    QFETCH(QStringList, moves);
    QFETCH(QStringList, cells);
    const QString desk = TestEnv::instance().desktopDir();
    const QString scratch = TestEnv::instance().makeScratchDir(QTest::currentDataTag());
    QVERIFY(writeFile(cellDir("c") + "/a.txt", "a"));
    QVERIFY(writeFile(cellDir("c") + "/b.txt", "b"));
    QVERIFY(QDir().mkpath(cellDir("d")));
    // Where a move that did not happen would have gone.
    QVERIFY(writeFile(desk + "/held.txt", "the user's"));
    // A stored member of c, named by path and real name.
    const auto member = [](const QString& key, const QString& name) {
        return jnode(key, {},
                     {{"fullpath", "/config/c/" + name},
                      {"configfullpath", "/config/c/" + name},
                      {"realName", name}});
    };
    const QJsonArray stored{
        jcell(jnode("cr", {{1, "a"}}, {{"isRootNode", true}, {"viewText", "c"}}),
              {member("a", "a.txt"), member("b", "b.txt")}),
        jcell(jnode("dr", {}, {{"isRootNode", true}, {"viewText", "d"}}))};
    // The run before was killed amid writing a record of its own.
    QVERIFY(writeFile(XMoveJournal::path(), "fenrot journal 1\n{\"n\":1,\"op\":\"move\",\"fr"));
    // Reads off the run's unfinished record, so the moves below start a journal of their own.
    XMoveJournal::takeLeftRecords();
    // "~/x" maps to the desktop, "/x" to the scratch folder, and anything else to a cell folder:
    // "c/a.txt" becomes cellDir("c/a.txt").
    const auto place = [&](const QString& path) {
        if (path.startsWith("~/")) {
            return desk + path.mid(1);
        }
        return path.startsWith("/") ? scratch + path : cellDir(path);
    };
    for (const QString& move : qAsConst(moves)) {
        // "done c/a.txt>~/a.txt" splits into how "done", from "c/a.txt", and to "~/a.txt".
        const QString how = move.section(' ', 0, 0);
        const QString from = place(move.section(' ', 1).section('>', 0, 0));
        const QString to = place(move.section(' ', 1).section('>', 1));
        // Recorded before it is carried out, so an "undone" row is a record without a move.
        const quint64 number = XMoveJournal::recordMove(from, to);
        if (how == "done") {
            QVERIFY2(QDir().rename(from, to), qPrintable(move));
        } else if (how == "failed") {
            XMoveJournal::moveFailed(number);
            // The failed move's file is removed afterwards.
            QVERIFY(QFile::remove(from));
        }
    }
    // The next start.
    XMoveJournal::takeLeftRecords();
    // Loaded after the next start has read the records.
    Window w = loadWindow(jtext(stored));
    QStringList shown;
    for (XHexagonTree* tree : qAsConst(WidgetState(*w).xHexagonTreeList())) {
        // One "name:members" entry per cell, in the form of the data rows.
        shown << tree->getRootNodeName() + ":" + memberNames(tree).join(',');
    }
    shown.sort();
    QCOMPARE(shown, cells);
    // The first save holds what the moves did: the journal is done with.
    QVERIFY(QFileInfo::exists(XMoveJournal::path()));
    // The journal lasts through the load and is removed by the first save.
    saveAndWait(w.get());
    QVERIFY(!QFileInfo::exists(XMoveJournal::path()));
    // Desktop files are cleared for the next row.
    for (const QString& name : QDir(desk).entryList(QDir::Files)) {
        QFile::remove(desk + "/" + name);
    }
}

void TestConfig::leftoversGoOnlyWhereTheJournalSaysSo()
{
    const QString config = TestEnv::instance().configDir();
    const QString desk = TestEnv::instance().desktopDir();
    const QString scratch = TestEnv::instance().makeScratchDir("leftovers");
    // What a cut-off save and cut-off copies leave, journaled as the program
    // journals them.
    const QString save = config + "/.config.json.fenrot-save-0123abcd";
    // A temporary save file under the config folder, recorded before it is written, as the program
    // does.
    XMoveJournal::recordTemporary(XMoveJournal::Kind_Save, save, QString());
    QVERIFY(writeFile(save, "[{\"rootNode\""));
    QVERIFY(writeFile(desk + "/big.bin", "whole"));
    // A copy from the desktop, left as a folder with part of its content.
    const QString copy = config + "/c/.fenrot-move-7a";
    XMoveJournal::recordTemporary(XMoveJournal::Kind_Copy, copy, desk + "/big.bin");
    QVERIFY(writeFile(copy + "/inside/part.bin", "part"));
    // A copy whose source is not the one it was copied from any more: it
    // may be all that is left of it.
    QVERIFY(writeFile(desk + "/replaced.bin", "first"));
    const QString orphan = config + "/c/.fenrot-move-7b";
    XMoveJournal::recordTemporary(XMoveJournal::Kind_Copy, orphan, desk + "/replaced.bin");
    QVERIFY(writeFile(orphan, "first"));
    // The source moves away and a new file with the same name and other content takes its place,
    // so the copy may be all that is left of the first file.
    QVERIFY(QFile::rename(desk + "/replaced.bin", scratch + "/first.bin"));
    QVERIFY(writeFile(desk + "/replaced.bin", "second"));
    // Records that name what the program never makes there, or so.
    const QStringList mine{config + "/config.json.backup",
                           config + "/config.json.aB3xQ9",
                           config + "/c/.fenrot-move-1f2e",
                           desk + "/.fenrot-move-abc",
                           scratch + "/.config.json.fenrot-save-00000000",
                           scratch + "/.fenrot-move-5"};
    // Each gets the text "mine", which must still be there after leftovers are removed.
    for (const QString& path : mine) {
        QVERIFY(writeFile(path, "mine"));
    }
    // A save record for a name that does not have the save file's form.
    XMoveJournal::recordTemporary(XMoveJournal::Kind_Save, config + "/config.json.backup",
                                  QString());
    // A save record with the right form, but outside the config folder.
    XMoveJournal::recordTemporary(XMoveJournal::Kind_Save, mine.at(4), QString());
    // A copy record outside the config folder.
    XMoveJournal::recordTemporary(XMoveJournal::Kind_Copy, mine.at(5), desk + "/big.bin");

    // Only the partial save and the partial copy are removed, in that order.
    QCOMPARE(removeLeftovers(), (QStringList{save, copy}));
    QVERIFY(!QFileInfo::exists(save));
    QVERIFY(!QFileInfo::exists(copy));
    // The copy's source is untouched.
    QCOMPARE(readFile(desk + "/big.bin"), QByteArray("whole"));
    // Kept, and not hidden either: the next load shows it as a node.
    QCOMPARE(readFile(orphan), QByteArray("first"));
    // Not treated as a partial copy, so it loads as a node.
    QVERIFY(!isLeftPartialCopy(orphan));
    for (const QString& path : mine) {
        QCOMPARE(readFile(path), QByteArray("mine"));
    }
    QVERIFY(logFlushed());
    QVERIFY(logContent().contains("kept the copy of a move that did not finish, its source is no "
                                  "longer there as it was: " +
                                  orphan.toUtf8()));
    // The desktop files are removed for the next case.
    QFile::remove(desk + "/big.bin");
    QFile::remove(desk + "/replaced.bin");
    QFile::remove(desk + "/.fenrot-move-abc");
}

FENROT_TEST_MAIN(TestConfig)
#include "tst_config.moc"
