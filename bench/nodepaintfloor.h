#pragma once

// The painting floor of the node benchmarks, and the cells of 40 nodes they
// paint. The least drawing that yields a frame of unchanged cells is one
// blit per cell: each cell's picture, made once by painting that cell alone
// on a transparent frame and cut to the pixels it touched, drawn from the
// back to the front.

#include "support/hexagongrid.h"

#include "cells/xhexagon.h"
#include "window/widget.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace fenrot::bench {

const int kCells = 50;
const int kNodesPerCell = 40;
const int kFrames = 15;
// The benchmarks' larger desktop: 125 cells of 40.
const int kManyCells = 125;

// Where cell c of cells begins: five rows, as many columns as it takes,
// spread over the window's width.
inline QPointF cellOrigin(int c, int cells)
{
    const int columns = (cells + 4) / 5;
    return QPointF(40 + (c % columns) * (1850 / columns), 40 + (c / columns) * 210);
}

// One cell's picture and where it goes.
struct CellPicture
{
    QPoint at;
    QImage image;
};

// Paints one cell alone, as paint does, on a transparent frame set up like
// the benchmarks' own, and cuts out the pixels it touched.
template <typename Paint> inline CellPicture cellPicture(Paint paint)
{
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter);
    painter.end();
    QRect touched;
    for (int y = 0; y < frame.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        int left = -1;
        int right = -1;
        for (int x = 0; x < frame.width(); ++x) {
            if (row[x] != 0) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left >= 0) {
            touched |= QRect(left, y, right - left + 1, 1);
        }
    }
    return {touched.topLeft(), frame.copy(touched)};
}

inline void paintPictures(QPainter* painter, const std::vector<CellPicture>& pictures)
{
    for (const CellPicture& picture : pictures) {
        painter->drawImage(picture.at, picture.image);
    }
}

// How far two frames of one size are apart: the pixels in which a channel
// differs by more than tolerance, and the largest difference of a channel.
struct FrameDifference
{
    int pixels = 0;
    int largest = 0;
};

inline FrameDifference frameDifference(const QImage& a, const QImage& b, int tolerance)
{
    FrameDifference difference;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max(
                {std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                 std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            difference.pixels += d > tolerance;
            difference.largest = std::max(difference.largest, d);
        }
    }
    return difference;
}

inline QPixmap makeIconPixmap(int index)
{
    QPixmap pixmap(256, 256);
    pixmap.fill(QColor::fromHsv((index * 37) % 360, 200, 230));
    QPainter p(&pixmap);
    p.fillRect(40, 40, 176, 176, QColor(255, 255, 255, 120));
    return pixmap;
}

// Lays one cell out row by row on the grid around its root, linked both ways.
inline std::vector<XHexagon*> makeCell(Widget* owner, QPointF origin,
                                       const std::vector<QIcon>& icons, int cellIndex,
                                       int count = kNodesPerCell, int perRow = 8)
{
    std::vector<XHexagon*> nodes;
    fenrot::test::GridLinks links;
    for (int i = 0; i < count; ++i) {
        const QPoint place = fenrot::test::rowPlace(i, perRow);
        XHexagon* node =
            XHexagon::createHexagon(owner, nullptr, fenrot::test::gridPlace(origin, place), 37);
        if (i == 0) {
            node->setRootNode(true);
            node->setText(QString::fromUtf8("分类%1号").arg(cellIndex));
        } else {
            const QString name = QString::fromUtf8("季度报告%1_final.docx").arg(i);
            node->setText(name);
            node->setFullPath("/bench/" + name);
            node->setIcon(icons[(cellIndex + i) % icons.size()]);
            node->setImgRect(QRectF(0, 13, 32, 32));
            node->setTxtRect(QRectF(37, 30, 47.1, 32));
        }
        links.put(place, node);
        nodes.push_back(node);
    }
    return nodes;
}

template <typename Paint> inline double bestFrameMs(QImage& image, Paint paint)
{
    double best = 1e9;
    for (int frame = 0; frame < kFrames; ++frame) {
        image.fill(Qt::transparent);
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter);
        painter.end();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace fenrot::bench
