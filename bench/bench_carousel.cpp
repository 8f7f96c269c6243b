// The carousel of one cell of 100 and of 1,000 files of 20 file types.
//
// Fill: from the nodes' icons to the first frame that shows the cards (the
// records built as the double click builds them, setItems, showInRect, the
// show run to its end, one paint), beside two floors: converting the 20
// distinct icons to 256x256 images once each, and that plus the least a first
// frame needs (the five background images painted at their resting
// opacities, the eleven visible cards' icons at their slot sizes and their
// names).
// Scroll: one step of the wheel and one frame of its move, within a burst in
// one direction and, apart, a step that reverses the burst (both side lights
// restart, so the whole background changes), beside the floor of blitting
// the eleven visible cards' images onto a widget of the same size; best and
// median frames.
// Memory: what the layer adds to the resident size, made, then filled with
// 1,000 files and painted, then while it scrolls. Each pair is measured in turns (ABAB), best of
// several rounds.

#include "besttime.h"
#include "residentmemory.h"

#include "support/testenv.h"

#include "carousel/xitemmoveanimation.h"
#include "carousel/xthirdstatusitem.h"
#include "carousel/xthirdstatusslot.h"
#include "carousel/xthirdstatusview.h"
#include "carousel/xthirdstatuswidget.h"
#include "engine/bigicon.h"
#include "platform/fontsubstitution.h"

#include <QFileInfo>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace fenrot::bench;

namespace {

const char* const kTypes[20] = {"txt", "pdf", "png",  "jpg",  "gif",  "html", "zip",
                                "mp3", "mp4", "docx", "xlsx", "pptx", "odt",  "c",
                                "py",  "sh",  "json", "xml",  "csv",  "iso"};
const QRect kScreen(0, 0, 1920, 1080);

// A cell's files: each with its icon as a node holds it, one look-up a file.
struct Cell
{
    QStringList paths;
    QList<QIcon> icons;
};

Cell makeCell(int n)
{
    const QString dir = fenrot::test::TestEnv::instance().makeScratchDir(QString::number(n));
    Cell cell;
    for (int i = 0; i < n; ++i) {
        const QString path =
            dir + QString("/file%1.").arg(i, 4, 10, QChar('0')) + QLatin1String(kTypes[i % 20]);
        fenrot::test::writeFile(path, "sample\n");
        cell.paths << path;
        cell.icons << QIcon(getBigIcon(path));
    }
    return cell;
}

// The cards as the double click on the cell's root hands them over.
QList<XThirdStatusItemData> cardsOf(const Cell& cell)
{
    QList<XThirdStatusItemData> items;
    for (int i = 0; i < cell.paths.size(); ++i) {
        items.append({cell.icons.at(i).pixmap(256, 256).toImage(),
                      QFileInfo(cell.paths.at(i)).completeBaseName(), cell.paths.at(i)});
    }
    return items;
}

void showFilled(XThirdStatusWidget& layer, const Cell& cell)
{
    layer.setItems(cardsOf(cell));
    layer.showInRect(kScreen);
    layer.showGroup()->setCurrentTime(layer.showGroup()->totalDuration());
    layer.repaint();
}

// The floor's widget: the eleven cards' images blitted where they stand.
class BlitWidget : public QWidget
{
public:
    QList<QPair<QPoint, QPixmap>> cards;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (const auto& card : qAsConst(cards)) {
            painter.drawPixmap(card.first, card.second);
        }
    }
};

// The floor's first frame: the background at rest and the eleven cards,
// each its icon at its slot's size and its name.
class FirstFrameWidget : public QWidget
{
public:
    QPixmap images[5];
    QList<QPair<QPixmap, QString>> cards;
    QList<XThirdStatusSlot> slotSizes;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect whole = rect();
        const QRect left(0, 0, width() / 2, height());
        const QRect right(width() / 2, 0, width() / 2, height());
        const double opacities[5] = {1, 0.5, 1, 0.5, 0.5};
        const QRect targets[5] = {whole, whole, whole, left, right};
        for (int i = 0; i < 5; ++i) {
            painter.setOpacity(opacities[i]);
            painter.drawPixmap(targets[i], images[i]);
        }
        painter.setOpacity(1);
        QFont font(QStringLiteral("Microsoft YaHei"));
        for (int i = 0; i < cards.size() && i < slotSizes.size(); ++i) {
            const XThirdStatusSlot& slot = slotSizes.at(i);
            const QPoint at(int(slot.x) + 960, int(slot.y) - slot.width);
            painter.drawPixmap(QRect(at, QSize(slot.iconSize, slot.iconSize)), cards.at(i).first);
            font.setPixelSize(slot.fontSize);
            painter.setFont(font);
            painter.drawText(QRect(at + QPoint(0, slot.iconSize), QSize(slot.width, 40)),
                             cards.at(i).second);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    fenrot::test::TestEnv::prepare();
    QApplication app(argc, argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    installFontSubstitutions();

    QWidget window;
    window.resize(kScreen.size());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "bench_carousel: the window was not shown\n");
        return 1;
    }
    // The cells and their icons, and the names' font, are the main window's
    // before any carousel shows; what the layer adds is measured from here.
    const QMap<int, Cell> cells{{100, makeCell(100)}, {1000, makeCell(1000)}};
    {
        QImage text(400, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&text);
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPixelSize(18);
        painter.setFont(font);
        painter.drawText(text.rect(), QStringLiteral("file0001 新分类"));
    }
    QCoreApplication::processEvents();
    const double beforeMB = residentMB();
    auto layer = std::make_unique<XThirdStatusWidget>(&window);
    layer->hideLayer();
    std::printf("bench_carousel: one cell's carousel, %d file types\n", 20);
    std::printf("  memory: the layer made, empty, adds     %6.1f MB resident\n",
                residentMB() - beforeMB);
    // Filled once and painted, before the timed rounds churn the heap.
    showFilled(*layer, cells[1000]);
    // The second and third frames at rest compose the background.
    layer->repaint();
    layer->repaint();
    QCoreApplication::processEvents();
    std::printf("  memory: the layer with 1000 files adds  %6.1f MB resident (goal <= 60 MB)\n",
                residentMB() - beforeMB);
    // Scrolled both ways and read while the lights still run, so that what
    // the lights and the moving cards keep is counted too.
    for (int step = 0; step < 8; ++step) {
        if (step < 6) {
            layer->view()->scrollNext();
        } else {
            layer->view()->scrollPrev();
        }
        QTest::qWait(60);
    }
    std::printf("  memory: the same while scrolling adds   %6.1f MB resident (goal <= 60 MB)\n",
                residentMB() - beforeMB);
    layer->hideLayer();

    FirstFrameWidget firstFrame;
    firstFrame.setWindowFlags(Qt::FramelessWindowHint);
    firstFrame.resize(kScreen.size());
    {
        const char* const names[5] = {"main_bg", "main_bg_light", "scaleplate", "left_bg",
                                      "right_bg"};
        for (int i = 0; i < 5; ++i) {
            firstFrame.images[i] = QPixmap(QString(":/images/thirdImages/%1.png").arg(names[i]));
        }
        firstFrame.slotSizes = layer->view()->slotTemplate().mid(1, 11);
    }
    firstFrame.show();
    if (!QTest::qWaitForWindowExposed(&firstFrame)) {
        return 1;
    }
    double previousFill = 0;
    for (int n : {100, 1000}) {
        const Cell& cell = cells[n];
        QSet<qint64> distinct;
        QList<QIcon> distinctIcons;
        for (const QIcon& icon : cell.icons) {
            if (!distinct.contains(icon.pixmap(256, 256).cacheKey())) {
                distinct.insert(icon.pixmap(256, 256).cacheKey());
                distinctIcons << icon;
            }
        }
        const auto convert = [&] {
            QList<QImage> images;
            for (const QIcon& icon : distinctIcons) {
                QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                icon.paint(&painter, image.rect());
                painter.end();
                images << image;
            }
            return images;
        };
        double fill = 1e18;
        double floor = 1e18;
        double frameFloor = 1e18;
        for (int round = 0; round < 7; ++round) {
            fill = std::min(fill, bestMs(1, [&] { showFilled(*layer, cell); }));
            layer->hideLayer();
            floor = std::min(floor, bestMs(1, [&] { convert(); }));
            frameFloor = std::min(frameFloor, bestMs(1, [&] {
                                      const QList<QImage> images = convert();
                                      firstFrame.cards.clear();
                                      const int c = n / 2;
                                      for (int k = c - 5; k <= c + 5; ++k) {
                                          firstFrame.cards.append(
                                              {QPixmap::fromImage(images.at(k % images.size())),
                                               QFileInfo(cell.paths.at(k)).completeBaseName()});
                                      }
                                      firstFrame.repaint();
                                  }));
        }
        std::printf("  fill %4d files:  %8.2f ms  floor (%d icons to 256x256 images) %6.2f ms"
                    "  ratio %.1f (goal <= 2)\n",
                    n, fill, int(distinctIcons.size()), floor, fill / floor);
        std::printf("                              floor (the icons and a first frame)  %6.2f ms"
                    "  ratio %.1f",
                    frameFloor, fill / frameFloor);
        if (previousFill > 0) {
            std::printf("  growth %.2fx for 10x the files", fill / previousFill);
        }
        std::printf("\n");
        previousFill = fill;
    }
    firstFrame.hide();

    // Scrolling through the 1,000.
    showFilled(*layer, cells[1000]);
    XThirdStatusView* view = layer->view();
    BlitWidget blit;
    blit.setWindowFlags(Qt::FramelessWindowHint);
    blit.resize(view->viewport()->size());
    for (XThirdStatusItem* card : view->cards()) {
        if (card->isVisible()) {
            const QRectF box = card->mapToScene(card->boundingRect()).boundingRect();
            QPixmap image(box.size().toSize());
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(-box.topLeft());
            painter.setTransform(card->sceneTransform(), true);
            card->paint(&painter, nullptr, nullptr);
            blit.cards.append({view->mapFromScene(box.topLeft()), image});
        }
    }
    blit.show();
    if (!QTest::qWaitForWindowExposed(&blit)) {
        return 1;
    }
    // A burst towards the end from the middle of the list: the side light
    // settles after its first steps. Then steps that each reverse the burst.
    const auto frame = [&](bool next) {
        return bestMs(1, [&] {
            if (next) {
                view->scrollNext();
            } else {
                view->scrollPrev();
            }
            view->moveAnimation()->setCurrentTime(75);
            // The scene reports the changed area, the view repaints it.
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
            }
        });
    };
    const auto blitFrame = [&] {
        return bestMs(1, [&] {
            blit.update();
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
            }
        });
    };
    // Best and median of each: a frame that reverses a burst restarts both
    // lights, whose repaint of the whole layer lands in some frames only.
    std::vector<double> steps;
    std::vector<double> reversals;
    std::vector<double> blits;
    for (int round = 0; round < 40; ++round) {
        steps.push_back(frame(true));
        blits.push_back(blitFrame());
    }
    for (int round = 0; round < 40; ++round) {
        reversals.push_back(frame(round % 2 == 1));
        blits.push_back(blitFrame());
    }
    const auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double blitFloor = best(blits);
    std::printf("  scroll step frame in a burst: %6.2f ms  floor (blit %d cards) %6.2f ms"
                "  ratio %.1f (goal <= 1.5)\n",
                best(steps), int(blit.cards.size()), blitFloor, best(steps) / blitFloor);
    std::printf("  scroll step reversing a burst: %6.2f ms  ratio %.1f\n", best(reversals),
                best(reversals) / blitFloor);
    std::printf("  medians: in a burst %.2f ms, reversing %.2f ms, floor %.2f ms\n", median(steps),
                median(reversals), median(blits));
    blit.hide();

    layer->hideLayer();
    return 0;
}
