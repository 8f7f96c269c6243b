// The carousel of one cell of 100 and of 1,000 files of 20 file types.
//
// Fill: from the nodes' icons to the first frame that shows the cards (the
// records built as the double click builds them, setItems, showInRect, the
// show run to its end, one paint), beside the floor of converting the 20
// distinct icons to 256x256 images once each.
// Scroll: one step of the wheel and one frame of its move, beside the floor
// of blitting the eleven visible cards' images onto a widget of the same size.
// Memory: what the layer adds to the resident size, made, then filled with
// 1,000 files and painted. Each pair is measured in turns (ABAB), best of several rounds.

#include "besttime.h"
#include "residentmemory.h"

#include "support/testenv.h"

#include "carousel/xitemmoveanimation.h"
#include "carousel/xthirdstatusitem.h"
#include "carousel/xthirdstatusview.h"
#include "carousel/xthirdstatuswidget.h"
#include "engine/bigicon.h"
#include "platform/fontsubstitution.h"

#include <QFileInfo>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QSet>

#include <cstdio>
#include <memory>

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
    QCoreApplication::processEvents();
    std::printf("  memory: the layer with 1000 files adds  %6.1f MB resident (goal <= 60 MB)\n",
                residentMB() - beforeMB);
    layer->hideLayer();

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
        double fill = 1e18;
        double floor = 1e18;
        for (int round = 0; round < 7; ++round) {
            fill = std::min(fill, bestMs(1, [&] { showFilled(*layer, cell); }));
            layer->hideLayer();
            floor = std::min(floor, bestMs(1, [&] {
                                 for (const QIcon& icon : distinctIcons) {
                                     QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
                                     image.fill(Qt::transparent);
                                     QPainter painter(&image);
                                     icon.paint(&painter, image.rect());
                                 }
                             }));
        }
        std::printf("  fill %4d files:  %8.2f ms  floor (%d icons to 256x256 images) %6.2f ms"
                    "  ratio %.1f (goal <= 2)\n",
                    n, fill, int(distinctIcons.size()), floor, fill / floor);
    }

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
    double step = 1e18;
    double blitFloor = 1e18;
    for (int round = 0; round < 40; ++round) {
        step = std::min(step, bestMs(1, [&] {
                            if (round % 2 == 0) {
                                view->scrollNext();
                            } else {
                                view->scrollPrev();
                            }
                            view->moveAnimation()->setCurrentTime(75);
                            // The scene reports the changed area, the view
                            // repaints it.
                            for (int i = 0; i < 3; ++i) {
                                QCoreApplication::processEvents();
                            }
                        }));
        blitFloor = std::min(blitFloor, bestMs(1, [&] {
                                 blit.update();
                                 for (int i = 0; i < 3; ++i) {
                                     QCoreApplication::processEvents();
                                 }
                             }));
    }
    std::printf("  scroll step frame: %6.2f ms  floor (blit %d cards) %6.2f ms  ratio %.1f"
                " (goal <= 1.5)\n",
                step, int(blit.cards.size()), blitFloor, step / blitFloor);
    blit.hide();

    layer->hideLayer();
    return 0;
}
