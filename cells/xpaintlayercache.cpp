/*
 * Draws layers into small images and keeps them in one process-wide cache keyed by bytes. Key
 * appends the raw bytes of each value after a kind byte. layer completes the key with the subpixel
 * offset and render hints, then returns the cached image on a hit, or paints a new one and inserts
 * a copy. canUse tells whether the painter's thread and transform allow blitting.
 */
#include "cells/xpaintlayercache.h"

#include "cells/xgradientstyle.h"

#include <QCache>
#include <QColor>
#include <QCoreApplication>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// Costs are counted in kilobytes, since layer inserts size/1024, so this caps the cache at 32 MB
// of images.
const int kLayerCacheKB = 32 * 1024;
const int kSubpixelSteps = 8;

QCache<QByteArray, QImage>& layerCache()
{
    // Built on first call and kept for the rest of the process.
    static QCache<QByteArray, QImage> cache(kLayerCacheKB);
    return cache;
}

} // namespace

XPaintLayerCache::Key::Key(char kind)
{
    m_bytes.append(kind);
}

XPaintLayerCache::Key& XPaintLayerCache::Key::add(double value)
{
    return raw(&value, sizeof value);
}

XPaintLayerCache::Key& XPaintLayerCache::Key::add(int value)
{
    return raw(&value, sizeof value);
}

XPaintLayerCache::Key& XPaintLayerCache::Key::add(const QColor& color)
{
    // rgba64 keeps 16 bits per channel plus alpha, so colours that differ only in low bits still
    // get different keys.
    const quint64 rgba = color.rgba64();
    return raw(&rgba, sizeof rgba);
}

XPaintLayerCache::Key& XPaintLayerCache::Key::add(const XGradientStyle& style)
{
    return add(style.startColor)
        .add(style.endColor)
        .add(style.x1)
        .add(style.y1)
        .add(style.x2)
        .add(style.y2)
        .add(style.spread);
}

XPaintLayerCache::Key& XPaintLayerCache::Key::add(const QString& text)
{
    // Only the last text added is kept, and bytes() puts it after every raw value, even values
    // added after it.
    m_text = text;
    return *this;
}

QByteArray XPaintLayerCache::Key::bytes() const
{
    return m_bytes + QByteArray(reinterpret_cast<const char*>(m_text.utf16()), m_text.size() * 2);
}

XPaintLayerCache::Key& XPaintLayerCache::Key::raw(const void* data, size_t size)
{
    m_bytes.append(static_cast<const char*>(data), int(size));
    return *this;
}

bool XPaintLayerCache::canUse(QPainter* painter)
{
    const QCoreApplication* app = QCoreApplication::instance();
    const QTransform& t = painter->deviceTransform();
    // Only translation by whole pixels passes: dx 10.0 does, while dx 10.5 or any scale or
    // rotation fails.
    return app && QThread::currentThread() == app->thread() &&
           painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
           t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
           t.dy() == std::floor(t.dy());
}

QImage XPaintLayerCache::layer(QPainter* painter, Key key, const QRectF& area, bool exactSubpixel,
                               const std::function<void(QPainter*)>& paint, QPointF* at)
{
    const QTransform& t = painter->deviceTransform();
    // The area's corner in device pixels, split into whole pixel and fraction: x 12.3 gives left
    // 12 and fx 0.3.
    const double x = area.left() + t.dx();
    const double y = area.top() + t.dy();
    const double left = std::floor(x);
    const double top = std::floor(y);
    double fx = x - left;
    double fy = y - top;
    if (!exactSubpixel) {
        // Rounded to eighths, so fx 0.30 becomes round(2.4)/8 = 0.25 and nearby positions share
        // one image.
        fx = std::round(fx * kSubpixelSteps) / kSubpixelSteps;
        fy = std::round(fy * kSubpixelSteps) / kSubpixelSteps;
    }
    *at = QPointF(left - 1 - t.dx(), top - 1 - t.dy());
    // key is a copy, so these additions leave the caller's key unchanged.
    const QByteArray bytes = key.add(fx).add(fy).add(int(painter->renderHints())).bytes();
    if (const QImage* cached = layerCache().object(bytes)) {
        return *cached;
    }
    // A pixel of margin all round for antialiased edges.
    QImage layer(int(std::ceil(area.width())) + 3, int(std::ceil(area.height())) + 3,
                 QImage::Format_ARGB32_Premultiplied);
    // The width is ceil(width) plus one margin pixel on each side and one for the fraction, so a
    // width of 20.4 gives 24 pixels. A transparent start lets the blit blend like direct painting.
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setRenderHints(painter->renderHints());
    // Maps the area's corner to (1+fx, 1+fy), inside the margin at the same pixel fraction it has
    // on the device.
    layerPainter.translate(1 + fx - area.left(), 1 + fy - area.top());
    paint(&layerPainter);
    layerPainter.end();
    // QCache owns the copy and drops it at once if its cost exceeds the limit; the local image is
    // returned either way.
    layerCache().insert(bytes, new QImage(layer), std::max(1, int(layer.sizeInBytes() / 1024)));
    return layer;
}
