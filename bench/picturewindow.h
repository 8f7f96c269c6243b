#pragma once

// The floor of a repaint on the shown window: a window of its size and kind
// that paints nothing but pictures of what it shows (nodepaintfloor.h), back
// to front, each moved by as much as its cells have moved since it was made.
// Cells that stand still between those that move are one picture, composed
// once from theirs: the least a frame needs of them is one blit. An update
// of an area goes the same way through the toolkit and the window system as
// the main window's (the paint event clipped to that area, the flush), and
// yields the main window's pixels without any of its code.

#include "nodepaintfloor.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <vector>

namespace fenrot::bench {

class PictureWindow : public QWidget
{
public:
    // Back to front, as the main window paints its cells.
    std::vector<CellPicture> pictures;
    // How far each picture has moved since it was made.
    std::vector<QPoint> moved;

    explicit PictureWindow(std::vector<CellPicture> layers)
        : pictures(std::move(layers)), moved(pictures.size())
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (size_t i = 0; i < pictures.size(); ++i) {
            painter.drawImage(pictures[i].at + moved[i], pictures[i].image);
        }
    }
};

// pictures[from, to) blended into one, cut to where they lie: over a clear
// frame it gives the pixels of their blits in turn.
inline CellPicture composed(const std::vector<CellPicture>& pictures, size_t from, size_t to)
{
    QRect area;
    for (size_t i = from; i < to; ++i) {
        area |= QRect(pictures[i].at, pictures[i].image.size());
    }
    if (area.isEmpty()) {
        return {};
    }
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (size_t i = from; i < to; ++i) {
        painter.drawImage(pictures[i].at - area.topLeft(), pictures[i].image);
    }
    painter.end();
    return {area.topLeft(), image};
}

// The pictures of cells, front first in cells, in the order a window paints
// them: each cell as the window paints it, hovered nodes left out, then each
// hovered node alone, as the window paints those above every cell.
inline std::vector<CellPicture> windowPictures(const QList<XHexagonTree*>& cells,
                                               const QList<XHexagon*>& hovered = {})
{
    for (XHexagon* node : hovered) {
        node->setDeferPaint(true);
    }
    std::vector<CellPicture> pictures;
    for (int i = cells.size() - 1; i >= 0; --i) {
        XHexagonTree* tree = cells.at(i);
        pictures.push_back(cellPicture([tree](QPainter* painter) { tree->draw(painter); }));
    }
    for (XHexagon* node : hovered) {
        node->setDeferPaint(false);
        pictures.push_back(cellPicture([node](QPainter* painter) {
            node->setMarkFlag(XHexagon::MarkFlag_Paint, false);
            node->draw(painter);
        }));
    }
    return pictures;
}

// The pixels a shown window holds now, as its paint code makes them.
inline QImage windowPixels(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace fenrot::bench
