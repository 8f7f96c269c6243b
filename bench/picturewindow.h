#pragma once

// The floor of a repaint on the shown window: a window of its size and kind
// that paints nothing but the cells' pictures (nodepaintfloor.h), back to
// front, each where its cell now is. An update of an area goes the same way
// through the toolkit and the window system as the main window's (the paint
// event clipped to that area, the flush), and yields the main window's
// pixels without any of its code.

#include "nodepaintfloor.h"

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
    // How far each cell has moved since its picture was made.
    std::vector<QPoint> moved;

    explicit PictureWindow(std::vector<CellPicture> cellPictures)
        : pictures(std::move(cellPictures)), moved(pictures.size())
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

// The pictures of cells, front first, in the order a window paints them.
inline std::vector<CellPicture> windowPictures(const QList<XHexagonTree*>& cells)
{
    std::vector<CellPicture> pictures;
    for (int i = cells.size() - 1; i >= 0; --i) {
        XHexagonTree* tree = cells.at(i);
        pictures.push_back(cellPicture([tree](QPainter* painter) { tree->draw(painter); }));
    }
    return pictures;
}

// The pixels a shown window holds now, as its paint code makes them.
inline QImage windowPixels(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace fenrot::bench
