#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QColor;
class QPainter;
class QPointF;
class QRectF;
struct XGradientStyle;

// The pictures of the layers nodes paint (a body with its outline, the
// shading over an icon, a name, a title), one cache for the process. Filling
// an antialiased polygon with a gradient outline, or laying out and drawing a
// name, costs tens of microseconds a node; blitting an image of the result
// costs one. So each layer is drawn once into a small image, kept by
// everything that shapes its pixels, and blitted from then on. Shapes are
// kept by their position within a pixel in eighths (moving them by at most
// 1/16 pixel, so that nodes share them); texts by their exact position.
// Painting runs on the GUI thread, and the cache is used there only.
class XPaintLayerCache
{
public:
    // Everything that shapes a layer's pixels, as bytes; a text goes last.
    class Key
    {
    public:
        explicit Key(char kind);
        Key& add(double value);
        Key& add(int value);
        Key& add(const QColor& color);
        Key& add(const XGradientStyle& style);
        Key& add(const QString& text);
        QByteArray bytes() const;

    private:
        Key& raw(const void* data, size_t size);
        QByteArray m_bytes;
        QString m_text;
    };

    // Whether painter can take layers: they go on whole device pixels, so
    // the painter may only move by them, and are blended over what lies
    // below as the direct painting would be.
    static bool canUse(QPainter* painter);
    // The layer of key, holding what paint draws within area (logical
    // coordinates), made with paint first when missing; paint gets the
    // layer's painter set up like painter. *at gets where the layer goes on
    // painter.
    static QImage layer(QPainter* painter, Key key, const QRectF& area, bool exactSubpixel,
                        const std::function<void(QPainter*)>& paint, QPointF* at);
};
