#pragma once

// The painting floor of the node benchmarks: the images a node's painting
// blits, noted once and blitted directly, and the cells of 40 nodes both
// benchmarks paint.

#include "support/hexagongrid.h"

#include "cells/xhexagon.h"
#include "window/widget.h"

#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fenrot::bench {

const int kCells = 50;
const int kNodesPerCell = 40;
const int kFrames = 15;

// What the floor draws: every image the nodes' painting puts on the
// painter, with its place and opacity, noted once by painting the nodes
// through a recording engine. The floor then blits the same images (the
// nodes' own layer images, icons and the window's shared images) directly.
struct Blit
{
    bool pixmap = false;
    QImage image;
    QPixmap pm;
    QRectF target;
    QRectF source;
    double opacity = 1.0;
};

struct Recording
{
    std::vector<Blit> blits;
    int otherCalls = 0; // anything drawn that is not an image
};

class RecordingEngine : public QPaintEngine
{
public:
    explicit RecordingEngine(Recording* out) : QPaintEngine(QPaintEngine::AllFeatures), m_out(out)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyOpacity) {
            m_opacity = state.opacity();
        }
        if (state.state() & QPaintEngine::DirtyTransform) {
            m_transform = state.transform();
        }
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        Blit blit;
        blit.pixmap = true;
        blit.pm = pm;
        blit.target = m_transform.mapRect(r);
        blit.source = sr;
        blit.opacity = m_opacity;
        m_out->blits.push_back(blit);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override
    {
        Blit blit;
        blit.image = image;
        blit.target = m_transform.mapRect(r);
        blit.source = sr;
        blit.opacity = m_opacity;
        m_out->blits.push_back(blit);
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++m_out->otherCalls; }
    void drawPath(const QPainterPath&) override { ++m_out->otherCalls; }
    void drawLines(const QLineF*, int) override { ++m_out->otherCalls; }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++m_out->otherCalls; }
    void drawRects(const QRectF*, int) override { ++m_out->otherCalls; }
    Type type() const override { return QPaintEngine::User; }

private:
    Recording* m_out;
    double m_opacity = 1.0;
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(Recording* out) : m_engine(out) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1920;
        case PdmHeight:
            return 1080;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    mutable RecordingEngine m_engine;
};

// Notes what paint draws on a painter set up like the benchmarks' own.
template <typename Paint> inline Recording record(Paint paint)
{
    Recording out;
    RecordingDevice device(&out);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter);
    painter.end();
    return out;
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

inline void paintBlits(QPainter* painter, const std::vector<Blit>& blits)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Blit& blit : blits) {
        painter->setOpacity(blit.opacity);
        if (blit.pixmap) {
            painter->drawPixmap(blit.target, blit.pm, blit.source);
        } else {
            painter->drawImage(blit.target, blit.image, blit.source);
        }
    }
    painter->setOpacity(1);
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
