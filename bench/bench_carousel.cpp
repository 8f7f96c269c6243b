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
// restart, so the whole background changes); best and median frames. Beside
// two floors. The first blits the eleven visible cards' images, drawn once
// at rest with their scene transforms, onto a blank widget of the same size:
// no background, no new angles or sizes, no counter. The second makes the
// burst's frame itself from cached pictures: in a plain widget of the same
// size it repaints the region the layer repainted in that frame, copying the
// layer's composed background under it, then draws the step counter and
// every card the frame shows, each from its picture at the size of the slot
// it moves to (made before the rounds) under the transform and scale that
// card has in that frame, smoothed as the cards are. It leaves out the
// wheel's handling, the scene's bookkeeping and redrawing a card's picture
// at each step; its frame is compared with the layer's, pixel by pixel.
// The reversing step has a second floor of its own, the same frame made the
// same way but for the background: the lights change in every such frame, so
// under the region it copies the three images beneath the lights (composed
// once, as they hold still) and blends the two side lights over them at that
// frame's opacities; its frame is compared with the layer's too.
// The goals stand beside the floors that make the road's frame: the icons
// alone and the blit of the cards make less than the road shows.
// Memory: what the layer adds to the resident size, made, then filled with
// 1,000 files and painted, then while it scrolls. Each pair is measured in turns (ABAB), best of
// several rounds.

#include "besttime.h"
#include "paintedregion.h"
#include "residentmemory.h"

#include "support/testenv.h"

#include "carousel/xitemmoveanimation.h"
#include "carousel/xthirdstatusitem.h"
#include "carousel/xthirdstatusrolldirectionitem.h"
#include "carousel/xthirdstatusslot.h"
#include "carousel/xthirdstatusview.h"
#include "carousel/xthirdstatuswidget.h"
#include "engine/bigicon.h"
#include "platform/fontsubstitution.h"

#include <QFileInfo>
#include <QHash>
#include <QPaintEvent>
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

// The second scroll floor's widget: the region the layer repainted, the
// composed background copied under it, the counter, and the cards' cached
// pictures under their transforms of that frame.
class FrameWidget : public QWidget
{
public:
    struct Card
    {
        QPixmap picture;
        QPoint origin;
        QTransform transform;
    };
    QImage background;
    // With lights: the background holds the three images under them, and
    // the two lights are blended over it at these opacities.
    bool withLights = false;
    QPixmap lights[2];
    QRect lightRects[2];
    double lightOpacities[2] = {0, 0};
    QTransform counterTransform;
    QGraphicsItem* counter = nullptr;
    QVector<Card> cards;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : event->region()) {
            painter.drawImage(rect, background, rect);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (withLights) {
            for (int i = 0; i < 2; ++i) {
                painter.setOpacity(lightOpacities[i]);
                painter.drawPixmap(lightRects[i], lights[i]);
            }
            painter.setOpacity(1);
        }
        painter.setRenderHint(QPainter::Antialiasing);
        if (counter) {
            painter.setTransform(counterTransform);
            counter->paint(&painter, nullptr, nullptr);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const Card& card : qAsConst(cards)) {
            painter.setTransform(card.transform);
            painter.drawPixmap(card.origin, card.picture);
        }
    }
};

// A card's picture in card coordinates: the card, its border's reach
// around it.
QRect pictureBounds(int width)
{
    return QRectF(-width / 2.0, -width, width, width).adjusted(-3, -3, 3, 3).toAlignedRect();
}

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
        std::printf("  fill %4d files:  %8.2f ms  floor (%d icons to 256x256 images, no frame)"
                    " %6.2f ms  ratio %.1f\n",
                    n, fill, int(distinctIcons.size()), floor, fill / floor);
        std::printf("                              floor (the icons and a first frame)  %6.2f ms"
                    "  ratio %.1f (goal <= 2)",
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
    // Only the blits: the toolkit would fill the widget's background first.
    blit.setAttribute(Qt::WA_OpaquePaintEvent);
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
    // The second floor's pictures: every card the burst shows, at each
    // card width, drawn by a card of the same icon and name off the scene.
    const int burstSteps = 40;
    QHash<QPair<int, int>, QPixmap> pictures;
    {
        const QList<XThirdStatusItemData> data = cardsOf(cells[1000]);
        QHash<qint64, QPixmap> icons;
        QList<XThirdStatusSlot> widths;
        for (const XThirdStatusSlot& slot : view->slotTemplate()) {
            if (std::none_of(widths.begin(), widths.end(),
                             [&](const XThirdStatusSlot& s) { return s.width == slot.width; })) {
                widths << slot;
            }
        }
        const int c = view->centerIndex();
        for (int k = std::max(0, c - 7); k <= std::min(int(data.size()) - 1, c + burstSteps + 7);
             ++k) {
            const qint64 key = data.at(k).image.cacheKey();
            if (!icons.contains(key)) {
                icons.insert(key, QPixmap::fromImage(data.at(k).image));
            }
            XThirdStatusItem card;
            card.setIcon(icons.value(key));
            card.setName(data.at(k).name);
            for (const XThirdStatusSlot& slot : qAsConst(widths)) {
                card.applySlot(slot);
                const QRect bounds = pictureBounds(slot.width);
                QPixmap picture(bounds.size());
                picture.fill(Qt::transparent);
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(-bounds.topLeft());
                card.paint(&painter, nullptr, nullptr);
                painter.end();
                pictures.insert({k, slot.width}, picture);
            }
        }
    }
    FrameWidget same;
    same.setWindowFlags(Qt::FramelessWindowHint);
    same.resize(layer->size());
    same.counter = view->rollDirectionItem();
    // Its background covers every pixel it repaints, as the layer's does.
    same.setAttribute(Qt::WA_OpaquePaintEvent);
    same.show();
    if (!QTest::qWaitForWindowExposed(&same)) {
        return 1;
    }
    PaintedRegion painted;
    layer->installEventFilter(&painted);
    double composedOpacities[5] = {-1, -1, -1, -1, -1};
    QPixmap backgrounds[5];
    {
        const char* const names[5] = {"main_bg", "main_bg_light", "scaleplate", "left_bg",
                                      "right_bg"};
        for (int i = 0; i < 5; ++i) {
            backgrounds[i] = QPixmap(QString(":/images/thirdImages/%1.png").arg(names[i]));
        }
        same.lights[0] = backgrounds[3];
        same.lights[1] = backgrounds[4];
    }
    // Untimed: the frame the road just showed, as the second floor draws it.
    // The background is composed again only when the layer's opacities have
    // changed (the first steps of a burst, while its light comes up); for a
    // reversing step only the three images under the lights are, once.
    const auto takeFrame = [&](bool withLights) {
        const double opacities[5] = {layer->mainBkOpacity(), layer->mainLightBkOpacity(),
                                     layer->scaleplateBkOpacity(),
                                     withLights ? 0 : layer->leftLightOpacity(),
                                     withLights ? 0 : layer->rightLightOpacity()};
        same.withLights = withLights;
        same.lightOpacities[0] = layer->leftLightOpacity();
        same.lightOpacities[1] = layer->rightLightOpacity();
        if (!std::equal(opacities, opacities + 5, composedOpacities)) {
            std::copy(opacities, opacities + 5, composedOpacities);
            same.background = QImage(layer->size(), QImage::Format_ARGB32_Premultiplied);
            same.background.fill(Qt::transparent);
            QPainter painter(&same.background);
            const QRect whole = same.background.rect();
            const QRect halves[2] = {
                QRect(0, 0, whole.width() / 2, whole.height()),
                QRect(whole.width() / 2, 0, whole.width() / 2, whole.height())};
            const QRect targets[5] = {whole, whole, whole, halves[0], halves[1]};
            for (int i = 0; i < (withLights ? 3 : 5); ++i) {
                painter.setOpacity(opacities[i]);
                painter.drawPixmap(targets[i], backgrounds[i]);
            }
            same.lightRects[0] = halves[0];
            same.lightRects[1] = halves[1];
        }
        const QTransform toView = view->viewportTransform() *
                                  QTransform::fromTranslate(view->viewport()->x() + view->x(),
                                                            view->viewport()->y() + view->y());
        same.counterTransform = view->rollDirectionItem()->sceneTransform() * toView;
        same.cards.clear();
        const QList<XThirdStatusItem*>& cards = view->cards();
        for (int k = 0; k < cards.size(); ++k) {
            XThirdStatusItem* card = cards.at(k);
            if (!card->isVisible()) {
                continue;
            }
            const int target = view->cardSlots().at(k).width;
            const qreal f = qreal(card->cardWidth()) / target;
            same.cards.append({pictures.value({k, target}), pictureBounds(target).topLeft(),
                               QTransform::fromScale(f, f) * card->sceneTransform() * toView});
        }
    };
    // A burst towards the end from the middle of the list: the side light
    // settles after its first steps. Then steps that each reverse the burst.
    const auto frame = [&](bool next) {
        painted.region = QRegion();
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
    QRegion lastRegion;
    const auto sameFrame = [&](bool withLights) {
        takeFrame(withLights);
        const QRegion region = painted.region;
        lastRegion = region;
        return bestMs(1, [&] {
            same.update(region);
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
            }
        });
    };
    // Best and median of each: a frame that reverses a burst restarts both
    // lights and so repaints the whole layer.
    std::vector<double> steps;
    std::vector<double> reversals;
    std::vector<double> blits;
    std::vector<double> sames;
    for (int round = 0; round < burstSteps; ++round) {
        steps.push_back(frame(true));
        blits.push_back(blitFrame());
        sames.push_back(sameFrame(false));
    }
    // The last frame, the road's and the second floor's, over the region the
    // road repainted.
    struct Comparison
    {
        QRect compared;
        int differing = 0;
        int largest = 0;
        long pixels = 0;
    };
    const auto compare = [&] {
        Comparison result;
        const QRect compared = lastRegion.boundingRect();
        result.compared = compared;
        int& differing = result.differing;
        int& largest = result.largest;
        long& pixels = result.pixels;
        const QImage road =
            layer->grab(compared).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage floorFrame =
            same.grab(compared).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < road.height() && y < floorFrame.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(road.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(floorFrame.constScanLine(y));
            for (int x = 0; x < road.width() && x < floorFrame.width(); ++x) {
                ++pixels;
                const int d = std::max(
                    {std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                     std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
                if (d > 2) {
                    ++differing;
                }
                largest = std::max(largest, d);
            }
        }
        return result;
    };
    const Comparison burstFrame = compare();
    // Steps that each reverse the burst, beside both floors, the second with
    // its lights.
    std::vector<double> reversalSames;
    for (int round = 0; round < 40; ++round) {
        reversals.push_back(frame(round % 2 == 1));
        blits.push_back(blitFrame());
        reversalSames.push_back(sameFrame(true));
    }
    const Comparison reversalFrame = compare();
    layer->removeEventFilter(&painted);
    same.hide();
    const auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double blitFloor = best(blits);
    std::printf("  scroll step frame in a burst: %6.2f ms  floor (blit %d cards, no background)"
                " %6.2f ms  ratio %.1f\n",
                best(steps), int(blit.cards.size()), blitFloor, best(steps) / blitFloor);
    std::printf("                                        floor (the same frame from cached "
                "pictures) %6.2f ms  ratio %.1f (goal <= 1.5)\n",
                best(sames), best(steps) / best(sames));
    const auto printComparison = [](const Comparison& c) {
        std::printf("    its frame against the road's over %dx%d: %d of %ld pixels differ by"
                    " more than 2, at most by %d\n",
                    c.compared.width(), c.compared.height(), c.differing, c.pixels, c.largest);
    };
    printComparison(burstFrame);
    std::printf("  scroll step reversing a burst: %6.2f ms  ratio %.1f\n", best(reversals),
                best(reversals) / blitFloor);
    std::printf("                                        floor (the same frame from cached "
                "pictures, its lights blended) %6.2f ms  ratio %.1f (goal <= 1.5)\n",
                best(reversalSames), best(reversals) / best(reversalSames));
    printComparison(reversalFrame);
    std::printf("  medians: in a burst %.2f ms, reversing %.2f ms, floor %.2f ms,"
                " the same frame's floor %.2f ms, reversing %.2f ms\n",
                median(steps), median(reversals), median(blits), median(sames),
                median(reversalSames));
    blit.hide();

    layer->hideLayer();
    return 0;
}
