#pragma once

// The floor of a repaint on the shown window: a window of its size and kind
// that paints nothing but pictures of what it shows (nodepaintfloor.h), back
// to front, each moved by as much as its cells have moved since it was made.
// Cells that stand still between those that move are one picture, composed
// once from theirs: the least a frame needs of them is one blit. An update
// of an area goes the same way through the toolkit and the window system as
// the main window's (the paint event clipped to that area, the flush), and
// yields the main window's pixels without any of its code; setWindowShape
// gives it the main window's input shape.

#include "nodepaintfloor.h"

#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QX11Info>

#include <cstdlib>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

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

// Puts floor, of window's size, beside window when the screen has room
// (bench.sh gives these benchmarks a screen twice as wide), else over it;
// true when beside. Over it, a change of the floor's shape changes what
// shows of the main window, which the X server then works out, and the
// floor's figures take that on.
inline bool placeBeside(QWidget* floor, const QWidget* window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect beside = window->geometry().translated(window->width(), 0);
    floor->setGeometry(screen.contains(beside) ? beside : window->geometry());
    return screen.contains(beside);
}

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

// The least the X server must hear for a window's input to follow its
// cells: its input shape, and while no compositing manager runs its visible
// shape too, set to region by requests sent together and checked with one
// round trip. False on an X error.
inline bool setWindowShape(QWidget* window, const QRegion& region, bool composited)
{
    xcb_connection_t* connection = QX11Info::connection();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<size_t>(region.rectCount()));
    for (const QRect& r : region) {
        rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto count = static_cast<uint32_t>(rects.size());
    std::vector<xcb_void_cookie_t> cookies;
    cookies.push_back(xcb_shape_rectangles_checked(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                   XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, count,
                                                   rects.data()));
    if (!composited) {
        cookies.push_back(xcb_shape_rectangles_checked(
            connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0,
            0, count, rects.data()));
    }
    bool ok = true;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            ok = false;
        }
    }
    return ok;
}

// What the X server sends in answer to a timed step (the exposures of a
// changed shape) is taken after it, outside the figures, for road and floor
// alike: else one would pay for the other's.
inline void drainWindowSystem()
{
    xcb_connection_t* connection = QX11Info::connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// The pixels a shown window holds now, as its paint code makes them.
inline QImage windowPixels(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace fenrot::bench
