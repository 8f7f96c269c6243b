#include "support/hexagongrid.h"
#include "support/solidimage.h"
#include "support/testenv.h"

#include "cells/nodeimages.h"
#include "cells/xcellstack.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "window/widget.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextCodec>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace fenrot::test;

namespace {

const double kD = 37.0 * std::sin(M_PI / 3.0);

// The node painted alone into a transparent image. Off the GUI thread the
// node paints directly, without its cached layers: the reference.
QImage paint(XHexagon* node, QPoint translate, bool direct)
{
    auto work = [&] {
        QImage image(240, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(translate);
        node->setMarkFlag(XHexagon::MarkFlag_Paint, false);
        node->draw(&painter);
        painter.end();
        return image;
    };
    if (!direct) {
        return work();
    }
    QImage image;
    std::thread thread([&] { image = work(); });
    thread.join();
    return image;
}

struct Difference
{
    int max = 0;
    int over3 = 0;   // pixels with a channel more than 3 apart
    int painted = 0; // pixels painted in either image
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diff = std::max(
                {std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                 std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
            d.max = std::max(d.max, diff);
            d.over3 += diff > 3;
            d.painted += qAlpha(la[x]) > 0 || qAlpha(lb[x]) > 0;
        }
    }
    return d;
}

QPixmap solidPixmap(QColor color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return pixmap;
}

// A node whose bounding box starts at boxTopLeft.
XHexagon* nodeAt(QPointF boxTopLeft, double radius = 37)
{
    const double dx = radius * std::sin(M_PI / 3.0);
    return XHexagon::createHexagon(nullptr, nullptr, boxTopLeft + QPointF(dx + 1, radius + 1),
                                   radius);
}

void showName(XHexagon* node, const QString& fileName)
{
    node->setText(fileName);
    node->setFullPath("/stored/" + fileName);
    node->setImgRect(QRectF(0, 13, 32, 32));
    node->setTxtRect(QRectF(37, 30, 47.1, 32));
}

} // namespace

class TestHexagonPaintLayers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layersLookLikeDirectPainting_data();
    void layersLookLikeDirectPainting();
    void changesReachTheLayers();
    void movedNodePaintsAsLaidOutThere_data();
    void movedNodePaintsAsLaidOutThere();
    void cellShowsAddedAndRemovedMembers();
    void cellPictureShowsEveryChange();
    void cellStackPaintsAsEachCellAlone();
};

void TestHexagonPaintLayers::initTestCase()
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QImage root(66, 76, QImage::Format_ARGB32_Premultiplied);
    root.fill(QColor(10, 40, 90, 200));
    g_rootNodeImage = root;
}

void TestHexagonPaintLayers::layersLookLikeDirectPainting_data()
{
    QTest::addColumn<QPointF>("boxTopLeft");
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<double>("opacity");     // the background opacity
    QTest::addColumn<double>("fadeOpacity"); // the hover fade
    QTest::addColumn<QString>("name");       // empty: no name shown
    QTest::addColumn<bool>("root");
    QTest::addColumn<QPoint>("translate");
    QTest::addColumn<bool>("exact"); // on eighths of a pixel

    const QPoint none;
    const QString name("报告.docx");
    const QString longName("季度报告第三部分草稿_final.docx");
    QTest::newRow("whole pixels") << QPointF(60, 60) << 37.0 << false << 1.0 << 1.0 << QString()
                                  << false << none << true;
    QTest::newRow("eighths of a pixel")
        << QPointF(60.25, 60.625) << 37.0 << false << 1.0 << 1.0 << name << false << none << true;
    QTest::newRow("anywhere in a pixel")
        << QPointF(60.3, 60.77) << 37.0 << false << 1.0 << 1.0 << name << false << none << false;
    QTest::newRow("wrapped name") << QPointF(60, 60) << 37.0 << false << 1.0 << 1.0 << longName
                                  << false << none << true;
    QTest::newRow("hovered and grown")
        << QPointF(60, 60) << 42.0 << true << 1.0 << 1.0 << name << false << none << true;
    QTest::newRow("hover fading") << QPointF(60, 60) << 40.5 << true << 1.0 << 0.3 << name << false
                                  << none << true;
    QTest::newRow("half transparent")
        << QPointF(60.5, 60) << 37.0 << false << 0.5 << 1.0 << name << false << none << true;
    QTest::newRow("painter moved") << QPointF(20, 30) << 37.0 << false << 1.0 << 1.0 << longName
                                   << false << QPoint(37, 21) << true;
    QTest::newRow("root title") << QPointF(60.3, 60.2) << 37.0 << false << 1.0 << 1.0
                                << QString("分类名称很长的一个") << true << none << true;
    QTest::newRow("root title, half transparent") << QPointF(60, 60) << 37.0 << false << 0.6 << 1.0
                                                  << QString("新分类") << true << none << true;
}

void TestHexagonPaintLayers::layersLookLikeDirectPainting()
{
    QFETCH(QPointF, boxTopLeft);
    QFETCH(double, radius);
    QFETCH(bool, hovered);
    QFETCH(double, opacity);
    QFETCH(double, fadeOpacity);
    QFETCH(QString, name);
    QFETCH(bool, root);
    QFETCH(QPoint, translate);
    QFETCH(bool, exact);

    std::unique_ptr<XHexagon> node(nodeAt(boxTopLeft, radius));
    if (root) {
        node->setRootNode(true);
        node->setText(name);
    } else if (!name.isEmpty()) {
        showName(node.get(), name);
    }
    if (hovered) {
        node->enterHover();
    }
    node->setBackgroundOpacity(opacity);
    node->setOpacity(fadeOpacity);

    const QImage direct = paint(node.get(), translate, true);
    // Twice: the first paint makes the layers, the second only blits them.
    for (int pass = 0; pass < 2; ++pass) {
        const Difference d = compare(paint(node.get(), translate, false), direct);
        QVERIFY(d.painted > 2000);
        if (exact) {
            QVERIFY2(d.max <= 3, qPrintable(QString("pass %1: max %2").arg(pass).arg(d.max)));
        } else {
            // Shapes move by up to 1/16 pixel: only their edges change, and
            // those a little.
            QVERIFY2(d.max <= 24 && d.over3 * 5 < d.painted,
                     qPrintable(QString("pass %1: max %2, %3 of %4 pixels")
                                    .arg(pass)
                                    .arg(d.max)
                                    .arg(d.over3)
                                    .arg(d.painted)));
        }
    }
}

void TestHexagonPaintLayers::changesReachTheLayers()
{
    // One node, changed between paints: every paint must show its state
    // then, not a layer of an earlier state.
    std::unique_ptr<XHexagon> node(nodeAt(QPointF(60, 60)));
    std::unique_ptr<XHexagon> neighbour(nodeAt(QPointF(500, 500)));
    showName(node.get(), "甲.txt");
    g_upPointImage = solidImage(14, 8, Qt::yellow);
    g_downPointImage = solidImage(14, 8, Qt::cyan);
    const std::function<void()> changes[] = {
        [&] { node->setBackgroundOpacity(0.4); },
        [&] { showName(node.get(), "乙乙乙乙乙乙乙乙乙.txt"); },
        [&] { node->setRadius(41); },
        [&] { node->enterHover(); },
        [&] { node->setOpacity(0.5); },
        [&] { node->leaveHover(); },
        [&] { node->moveToPos(node->getHeartpos() + QPointF(0.5, 0.25), false, true); },
        [&] { node->setBorderGradient(XGradientStyle(Qt::red, Qt::yellow, 0, 0, 1, 1)); },
        [&] { node->setBackgroundOpacity(1); },
        [&] { node->setIcon(QIcon(solidPixmap(Qt::green))); },
        [&] { node->setImgRect(QRectF(0, 16, 40, 40)); }, // a frame of the show animation
        [&] { node->setTxtRect(QRectF(37, 40, 47.1, 32)); },
        [&] { node->setBorderHighNight(0b100101); },
        [&] { node->setBorderHighNight(0); },
        [&] { node->setShowType(XHexagon::ShowType_GONE); }, // collapsed
        [&] { node->setShowType(XHexagon::ShowType_VISIBLE); },
        [&] { node->setFullPath("/stored/丙.txt"); }, // a new short name only
        [&] { node->setRootNode(true); },
        [&] { node->enterHover(); },
        // A hovered root shows its arrows while it has a neighbour.
        [&] { node->setBorderNode(4, neighbour.get()); },
        [&] { node->setBorderNode(4, nullptr); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        (void)paint(node.get(), QPoint(), false);
        changes[i]();
        const Difference d =
            compare(paint(node.get(), QPoint(), false), paint(node.get(), QPoint(), true));
        // The node is not on eighths of a pixel after every change: its edges
        // may move by 1/16 pixel, while a stale layer differs far more. A
        // hidden node paints nothing.
        QVERIFY2(d.max <= 24 && (d.over3 * 5 < d.painted || d.painted == 0),
                 qPrintable(QString("change %1: max %2, %3 of %4 pixels")
                                .arg(i)
                                .arg(d.max)
                                .arg(d.over3)
                                .arg(d.painted)));
    }
    node->setBorderNode(4, nullptr);
    g_upPointImage = QImage();
    g_downPointImage = QImage();
}

void TestHexagonPaintLayers::movedNodePaintsAsLaidOutThere_data()
{
    QTest::addColumn<QPointF>("boxTopLeft");
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("hovered");

    // The painter sits at (100, 60): a box left of or above 0 is painted too.
    QTest::newRow("whole pixels") << QPointF(60, 60) << QPointF(6, 2) << false << false;
    QTest::newRow("whole pixels, off the grid")
        << QPointF(60.3, 60.77) << QPointF(-13, 5) << false << false;
    QTest::newRow("part of a pixel") << QPointF(60.3, 60.77) << QPointF(6.5, 2) << false << false;
    QTest::newRow("hovered") << QPointF(60.3, 60.2) << QPointF(6, 2) << false << true;
    QTest::newRow("root") << QPointF(60.3, 60.2) << QPointF(6, -2) << true << false;
    QTest::newRow("hovered root with arrows")
        << QPointF(60.3, 60.2) << QPointF(6, -2) << true << true;
    // Icon and name places are truncated toward zero: past 0 they round the
    // other way.
    QTest::newRow("across the left edge")
        << QPointF(-10.6, 20.3) << QPointF(-20, 0) << false << false;
    QTest::newRow("across the top edge") << QPointF(20.3, 0.4) << QPointF(0, -30) << false << false;
    QTest::newRow("root across the top edge")
        << QPointF(20.3, 0.4) << QPointF(0, -30) << true << true;
}

void TestHexagonPaintLayers::movedNodePaintsAsLaidOutThere()
{
    QFETCH(QPointF, boxTopLeft);
    QFETCH(QPointF, shift);
    QFETCH(bool, root);
    QFETCH(bool, hovered);

    g_upPointImage = solidImage(14, 8, Qt::yellow);
    g_downPointImage = solidImage(14, 8, Qt::cyan);
    // A hovered root shows its arrows while it has a neighbour.
    std::unique_ptr<XHexagon> neighbour(nodeAt(QPointF(900, 900)));
    const auto make = [&](QPointF at) {
        XHexagon* node = nodeAt(at);
        if (root) {
            node->setRootNode(true);
            node->setText("分类名称");
            node->setBorderNode(4, neighbour.get());
        } else {
            showName(node, "季度报告.docx");
            node->setIcon(QIcon(solidPixmap(Qt::green)));
        }
        if (hovered) {
            node->enterHover();
            node->setExpendImgPos(QPointF(23, 0.8));
            node->setReduceImgPos(QPointF(-7, 0.2));
        }
        return std::unique_ptr<XHexagon>(node);
    };
    const QPoint painterAt(100, 60);
    std::unique_ptr<XHexagon> moved = make(boxTopLeft);
    std::unique_ptr<XHexagon> there = make(boxTopLeft + shift);
    // Unlinked before they go, so that each node is deleted alone.
    struct Unlink
    {
        std::vector<XHexagon*> nodes;
        ~Unlink()
        {
            for (XHexagon* node : nodes) {
                node->setBorderNode(4, nullptr);
            }
            g_upPointImage = QImage();
            g_downPointImage = QImage();
        }
    } unlink{{moved.get(), there.get()}};
    (void)paint(moved.get(), painterAt, false);
    moved->moveToPos(moved->getHeartpos() + shift, false, true);
    const QImage expected = paint(there.get(), painterAt, false);
    for (int pass = 0; pass < 2; ++pass) {
        const Difference d = compare(paint(moved.get(), painterAt, false), expected);
        QVERIFY(d.painted > 2000);
        QVERIFY2(d.max == 0, qPrintable(QString("pass %1: max %2, %3 of %4 pixels")
                                            .arg(pass)
                                            .arg(d.max)
                                            .arg(d.over3)
                                            .arg(d.painted)));
    }
}

void TestHexagonPaintLayers::cellShowsAddedAndRemovedMembers()
{
    // Each node keeps what it blitted; a cell painted again after a member
    // came or went shows exactly its members then.
    GridCell cell;
    cell.put(QPoint(1, 0), "a");
    auto paintCell = [&cell] {
        QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        cell.tree->draw(&painter);
        return image;
    };
    const QPoint probe = cell.place(QPoint(-1, 0)).toPoint();
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(qAlpha(paintCell().pixel(probe)), 0);
    }
    XHexagon* added = cell.put(QPoint(-1, 0), "b");
    QVERIFY(qAlpha(paintCell().pixel(probe)) > 0);
    QVERIFY(qAlpha(paintCell().pixel(probe)) > 0);
    for (int side = 1; side <= 6; ++side) {
        if (XHexagon* other = added->getBorderNode(side)) {
            other->setBorderNode(XHexagon::oppositeSide(side), nullptr);
            added->setBorderNode(side, nullptr);
        }
    }
    QCOMPARE(qAlpha(paintCell().pixel(probe)), 0);
}

void TestHexagonPaintLayers::cellPictureShowsEveryChange()
{
    // A cell painted unchanged twice goes on as one picture of itself. After
    // each change, the member painted alone (as the window paints the
    // hovered node above every cell) and a repaint of its area, a paint must
    // show the cell as painted node by node: that
    // reference is painted into an image one pixel wider, for which the
    // picture does not hold.
    GridCell cell(QPoint(0, 0), QPointF(300, 300));
    std::vector<XHexagon*> members;
    for (int i = 0; i < 13; ++i) {
        members.push_back(cell.put(QPoint(i % 5 - 2, i / 5 + 1), QString()));
        showName(members.back(), QString::fromUtf8("报告%1.txt").arg(i));
        members.back()->setIcon(QIcon(solidPixmap(QColor::fromHsv(i * 25, 200, 220))));
    }
    auto paintCell = [&cell](int width, QRect area = QRect()) {
        QImage image(width, 700, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!area.isNull()) {
            painter.setClipRect(area);
        }
        cell.tree->draw(&painter);
        painter.end();
        return image.copy(0, 0, 700, 700);
    };
    auto moveCell = [&cell](QPointF by) {
        QList<XHexagon*> nodes;
        cell.tree->getAllNodes(nodes);
        for (XHexagon* node : qAsConst(nodes)) {
            node->setMarkFlag(XHexagon::MarkFlag_Move, true);
        }
        cell.root->moveToPos(cell.root->getHeartpos() + by, true, true);
    };
    XHexagon* m = members[6];
    const QPointF home = m->getHeartpos();
    XHexagon* added = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"name", [&] { showName(m, "改过的名字.txt"); }},
        {"icon", [&] { m->setIcon(QIcon(solidPixmap(Qt::white))); }},
        {"hover", [&] { m->enterHover(); }},
        {"hover ends", [&] { m->leaveHover(); }},
        {"opacity", [&] { m->setBackgroundOpacity(0.3); }},
        {"icon frame", [&] { m->setImgRect(QRectF(0, 16, 40, 40)); }},
        {"highlight", [&] { m->setBorderHighNight(0b101); }},
        {"highlight ends", [&] { m->setBorderHighNight(0); }},
        {"collapsed", [&] { m->setShowType(XHexagon::ShowType_GONE); }},
        {"shown", [&] { m->setShowType(XHexagon::ShowType_VISIBLE); }},
        {"one member moved", [&] { m->moveToPos(home + QPointF(3, 0), false, true); }},
        {"moved back", [&] { m->moveToPos(home, false, true); }},
        {"painted apart", [&] { m->setDeferPaint(true); }},
        {"painted in its cell", [&] { m->setDeferPaint(false); }},
        {"cell moved by whole pixels", [&] { moveCell(QPointF(64, 0)); }},
        {"every node moved by whole pixels",
         [&] {
             QList<XHexagon*> nodes;
             cell.tree->getAllNodes(nodes);
             for (XHexagon* node : qAsConst(nodes)) {
                 node->moveToPos(node->getHeartpos() + QPointF(-5, 3), false, true);
             }
         }},
        {"cell moved by a fraction", [&] { moveCell(QPointF(-63.5, 0.25)); }},
        {"member added", [&] { added = cell.put(QPoint(3, 1), "新的"); }},
        {"member removed",
         [&] {
             for (int side = 1; side <= 6; ++side) {
                 if (XHexagon* other = added->getBorderNode(side)) {
                     other->setBorderNode(XHexagon::oppositeSide(side), nullptr);
                     added->setBorderNode(side, nullptr);
                 }
             }
         }},
    };
    for (const auto& [what, change] : changes) {
        (void)paintCell(700);
        (void)paintCell(700);
        change();
        (void)paint(m, QPoint(), false);
        (void)paintCell(700, m->getBoxRect().toAlignedRect().adjusted(-40, -40, 40, 40));
        const QImage shown = paintCell(700);
        QVERIFY2(compare(shown, paintCell(701)).max == 0, what);
    }
}

void TestHexagonPaintLayers::cellStackPaintsAsEachCellAlone()
{
    // Four overlapping cells, the last reaching past the image's right edge,
    // painted by a stack that puts the still ones together, must look as the
    // cells painted node by node one after the other, back to front: within
    // the rounding of a cell's picture blended on its own, 2 at most.
    const int width = 520;
    std::vector<std::unique_ptr<GridCell>> cells;
    const QPointF origins[4] = {{120, 140}, {230, 180}, {180, 300}, {470, 220}};
    for (int c = 0; c < 4; ++c) {
        cells.push_back(std::make_unique<GridCell>(QPoint(0, 0), origins[c]));
        for (int i = 0; i < 12; ++i) {
            XHexagon* node = cells.back()->put(QPoint(i % 4 - 1, i / 4 + 1), QString());
            showName(node, QString::fromUtf8("文件%1-%2.txt").arg(c).arg(i));
            node->setIcon(QIcon(solidPixmap(QColor::fromHsv((c * 12 + i) * 7, 200, 220))));
        }
    }
    // Front first, as the window lists its cells.
    QList<XHexagonTree*> list;
    for (int c = 3; c >= 0; --c) {
        list.append(cells[c]->tree);
    }
    XCellStack stack;
    auto paintStack = [&](const QRegion& area = QRegion()) {
        QImage image(width, 480, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // As a window's paint: the area is the engine's system clip.
        image.paintEngine()->setSystemClip(area);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        stack.draw(&painter, list);
        painter.end();
        image.paintEngine()->setSystemClip(QRegion());
        return image;
    };
    // Each cell painted node by node from its root, back to front, as a
    // cell paints itself when no picture holds (the root once more on top),
    // which leaves the cells' pictures as they are.
    auto reference = [&] {
        QImage image(width, 480, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int c = 0; c < 4; ++c) {
            cells[c]->root->setMarkFlag(XHexagon::MarkFlag_Paint, true);
            cells[c]->root->draw(&painter);
            cells[c]->root->setMarkFlag(XHexagon::MarkFlag_Paint, false);
            cells[c]->root->draw(&painter);
        }
        painter.end();
        return image;
    };
    auto moveCell = [&](int c, QPointF by) {
        QList<XHexagon*> nodes;
        cells[c]->tree->getAllNodes(nodes);
        for (XHexagon* node : qAsConst(nodes)) {
            node->setMarkFlag(XHexagon::MarkFlag_Move, true);
        }
        cells[c]->root->moveToPos(cells[c]->root->getHeartpos() + by, true, true);
    };
    const QRect middle = QRect(200, 150, 160, 160);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"unchanged", [] {}},
        {"a name in the middle cell", [&] { showName(cells[1]->at(QPoint(1, 2)), "新名字.txt"); }},
        // A highlighted node keeps no images: its cell is painted node by
        // node while it shows.
        {"a member highlighted", [&] { cells[2]->at(QPoint(0, 1))->setBorderHighNight(0b101); }},
        {"its highlight changed", [&] { cells[2]->at(QPoint(0, 1))->setBorderHighNight(0b10010); }},
        {"the middle cell moved", [&] { moveCell(1, QPointF(12, -6)); }},
        {"the back cell moved", [&] { moveCell(0, QPointF(-7, 5)); }},
        {"the front cell moved in from the edge", [&] { moveCell(3, QPointF(-128, 0)); }},
        {"the front cell moved out again", [&] { moveCell(3, QPointF(128, 0)); }},
        {"the middle cell moved by a fraction", [&] { moveCell(1, QPointF(0.5, 0.25)); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        // The change's first paint, a paint of one area after the pictures
        // are made and kept, and a full paint after that, which finds part
        // of the put-together pictures made by the paint of that area.
        const QImage first = paintStack();
        (void)paintStack();
        const QImage part = paintStack(middle);
        const QImage full = paintStack();
        const QImage expected = reference();
        QImage expectedPart(width, 480, QImage::Format_ARGB32_Premultiplied);
        expectedPart.fill(Qt::transparent);
        QPainter cut(&expectedPart);
        cut.setClipRect(middle);
        cut.drawImage(0, 0, expected);
        cut.end();
        for (const auto& [which, image, wanted] : {std::make_tuple("first", first, expected),
                                                   std::make_tuple("area", part, expectedPart),
                                                   std::make_tuple("full", full, expected)}) {
            const Difference d = compare(image, wanted);
            QVERIFY(d.painted > 20000);
            QVERIFY2(d.max <= 2, qPrintable(QString("%1, %2 paint: max %3, %4 pixels over 3")
                                                .arg(what, which)
                                                .arg(d.max)
                                                .arg(d.over3)));
        }
    }
}

FENROT_TEST_MAIN(TestHexagonPaintLayers)
#include "tst_hexagonpaintlayers.moc"
