#pragma once

// The painting floor of the node benchmarks: the QPainter calls a node's
// painting makes, issued directly from values prepared once, and the cells
// of 40 nodes both benchmarks paint.

#include "support/hexagongrid.h"

#include "cells/xhexagon.h"
#include "window/widget.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fenrot::bench {

const int kCells = 50;
const int kNodesPerCell = 40;
const int kFrames = 15;

// What the floor draws for one node, prepared once.
struct DirectNode
{
    bool root = false;
    QPolygonF polygon;
    QPen outline;
    QBrush body;
    QBrush inner;
    QRect iconTarget;
    QPixmap icon;
    QRectF textRect;
    QString text;
    QTextOption option;
    QPoint imagePos;
};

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

inline QPen outlinePenFor(const XHexagon* node)
{
    return QPen(QBrush(node->getBorderGradient().gradientFor(node->getBoxRect())), 2, Qt::SolidLine,
                Qt::SquareCap, Qt::BevelJoin);
}

inline DirectNode prepare(XHexagon* node, const QFont& nameFont, const QFont& titleFont)
{
    DirectNode d;
    const QRectF box = node->getBoxRect();
    d.root = node->isRootNode();
    d.polygon = node->getPolygon();
    if (d.root) {
        const QRect b = box.toRect();
        d.imagePos = QPoint(b.left() + 1, b.top() + 1);
        const QPolygonF& p = d.polygon;
        const QRectF area(p[5].x() + 2.5, p[5].y() + 2, (p[2].x() - 2) - (p[5].x() + 2) - 1,
                          (p[2].y() - 2) - (p[5].y() + 2));
        const QFontMetrics metrics(titleFont);
        d.text = XHexagon::shortenTitle(node->getText(), metrics, area.width());
        const int width = metrics.horizontalAdvance(d.text);
        const double x = area.x() + std::abs(area.width() - width) * 0.5;
        const int line = metrics.ascent() + metrics.descent();
        d.textRect =
            QRectF(x, area.y() + (area.height() - line) * 0.5, area.x() + area.width() - x, line);
        return d;
    }
    d.outline = outlinePenFor(node);
    d.body = QBrush(QColor(0, 0, 0, 153));
    d.inner = QBrush(
        XGradientStyle(QColor(0, 0, 0, 0), QColor(0, 0, 0, 153), 0, 0, 0, 1).gradientFor(box));
    const QRect r = node->getImgRect().toRect();
    d.iconTarget = QRect(int((box.width() - r.width()) * 0.5 + box.left()),
                         int(r.top() + box.top()), r.width(), r.height());
    d.icon = node->getIcon().pixmap(node->getIcon().actualSize(d.iconTarget.size()));
    d.textRect = QRectF(int((box.width() - 46) * 0.5 + box.left() + 1),
                        int(node->getTxtRect().top() + box.top()), 46, 32);
    bool wrapped = false;
    d.text = XHexagon::wrapName(node->getShortName(), QFontMetrics(nameFont), 46, &wrapped);
    d.option = QTextOption(wrapped ? (Qt::AlignLeft | Qt::AlignBottom)
                                   : (Qt::AlignHCenter | Qt::AlignBottom));
    d.option.setWrapMode(QTextOption::NoWrap);
    return d;
}

inline void paintDirect(QPainter* painter, const std::vector<DirectNode>& nodes,
                        const QFont& nameFont, const QFont& titleFont)
{
    const QPen clearPen(QBrush(QColor(0, 0, 0, 0)), 2);
    for (const DirectNode& d : nodes) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (d.root) {
            painter->save();
            painter->setOpacity(1.0);
            painter->drawImage(d.imagePos, g_rootNodeImage);
            painter->setFont(titleFont);
            painter->setPen(QColor(255, 255, 255, 255));
            painter->drawText(d.textRect, d.text, QTextOption());
            painter->restore();
        } else {
            painter->setBrush(d.body);
            painter->setPen(d.outline);
            painter->save();
            painter->setOpacity(1.0);
            painter->drawPolygon(d.polygon, Qt::OddEvenFill);
            painter->restore();
            painter->setOpacity(1.0);
            painter->drawPixmap(d.iconTarget, d.icon);
            painter->setBrush(d.inner);
            painter->setPen(clearPen);
            painter->drawPolygon(d.polygon, Qt::OddEvenFill);
            painter->setFont(nameFont);
            painter->setPen(QColor(255, 255, 255));
            painter->save();
            painter->setOpacity(1.0);
            painter->drawText(d.textRect, d.text, d.option);
            painter->restore();
        }
        painter->setOpacity(1);
    }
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
