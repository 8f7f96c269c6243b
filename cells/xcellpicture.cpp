#include "cells/xcellpicture.h"

#include "cells/xhexagon.h"
#include "cells/xpaintlayercache.h"

#include <QElapsedTimer>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace {

// Below this many nodes a cell is drawn about as fast node by node.
const int kLeastNodes = 8;
// The pictures of all cells together: a desktop's cells rarely overlap, so
// they cover about the desktop's area once.
const qint64 kBudgetBytes = 128ll * 1024 * 1024;
// A picture drawn this recently is not dropped for another: pictures that
// take turns within one paint would drop each other on every paint.
const qint64 kInUseMs = 2000;

// How far beyond the device's edges a picture reaches.
const int kOutsideMargin = 128;

std::uint64_t nextSerial()
{
    static std::uint64_t serial = 0;
    return ++serial;
}

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return clock.elapsed();
}

qint64& heldBytes()
{
    static qint64 bytes = 0;
    return bytes;
}

// A cell may be deleted on another thread than the one painting.
std::mutex& heldMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::list<XCellPicture*>& XCellPicture::held()
{
    static std::list<XCellPicture*> pictures;
    return pictures;
}

XCellPicture::~XCellPicture()
{
    drop();
}

void XCellPicture::drop()
{
    std::lock_guard<std::mutex> locker(heldMutex());
    release();
}

void XCellPicture::release()
{
    if (m_bHeld) {
        heldBytes() -= qint64(m_image.width()) * m_image.height() * 4;
        held().erase(m_held);
        m_bHeld = false;
    }
    m_image = QImage();
    m_pictureLook.clear();
}

void XCellPicture::touch()
{
    m_drawnMs = nowMs();
    std::lock_guard<std::mutex> locker(heldMutex());
    held().splice(held().begin(), held(), m_held);
}

QRect XCellPicture::shownOf(QPainter* painter)
{
    const QPaintDevice* device = painter->device();
    if (!device) {
        return QRect();
    }
    const QTransform& t = painter->deviceTransform();
    return QRect(QPoint(-int(t.dx()), -int(t.dy())), QSize(device->width(), device->height()));
}

bool XCellPicture::lookOf(const QList<XHexagon*>& nodes, const QRect& shown, Look* look)
{
    look->clear();
    if (nodes.size() < kLeastNodes) {
        return false;
    }
    look->reserve(nodes.size());
    for (const XHexagon* node : qAsConst(nodes)) {
        // The hovered node is painted apart, after every cell.
        if (node->isDeferPaint()) {
            look->push_back({node, 0, QPointF(), true});
            continue;
        }
        const std::uint64_t epoch = node->blitsEpoch();
        if (epoch == 0 && node->repaintRect().intersects(shown)) {
            return false;
        }
        look->push_back({node, epoch, node->getHeartpos(), false});
    }
    return true;
}

QRect XCellPicture::boundsOf(const Look& look)
{
    QRect area;
    for (const Seen& seen : look) {
        if (!seen.deferred) {
            area |= seen.node->repaintRect();
        }
    }
    return area;
}

bool XCellPicture::follows(const Look& now, const Look& then, QPoint* moved)
{
    if (now.size() != then.size() || now.empty()) {
        return false;
    }
    bool shiftKnown = false;
    QPointF shift;
    for (size_t i = 0; i < now.size(); ++i) {
        const Seen& a = now[i];
        const Seen& b = then[i];
        if (a.node != b.node || a.deferred != b.deferred) {
            return false;
        }
        if (a.deferred) {
            continue;
        }
        if (!shiftKnown) {
            shift = a.heart - b.heart;
            shiftKnown = true;
            if (shift.x() != std::floor(shift.x()) || shift.y() != std::floor(shift.y())) {
                return false;
            }
        }
        // Compared exactly: QPointF's == is fuzzy.
        if (a.epoch != b.epoch || a.heart.x() - b.heart.x() != shift.x() ||
            a.heart.y() - b.heart.y() != shift.y()) {
            return false;
        }
    }
    if (!shiftKnown) {
        return false;
    }
    *moved = shift.toPoint();
    return true;
}

XCellPicture::Target XCellPicture::targetOf(QPainter* painter)
{
    Target target;
    target.hints = int(painter->renderHints());
    const QTransform& t = painter->deviceTransform();
    target.offset = QPoint(int(t.dx()), int(t.dy()));
    if (const QPaintDevice* device = painter->device()) {
        target.device = QSize(device->width(), device->height());
    }
    return target;
}

void XCellPicture::draw(QPainter* painter, const QList<XHexagon*>& nodes,
                        const std::function<void(QPainter*)>& drawNodes)
{
    Blit picture;
    if (prepare(painter, nodes, drawNodes, &picture)) {
        blit(painter, *picture.image, picture.at);
    } else {
        drawNodesNow(painter, nodes, drawNodes);
    }
}

bool XCellPicture::prepare(QPainter* painter, const QList<XHexagon*>& nodes,
                           const std::function<void(QPainter*)>& drawNodes, Blit* blit)
{
    m_bNoteSeen = false;
    if (!XPaintLayerCache::canUse(painter)) {
        drop();
        return false;
    }
    // Nodes set the smooth pixmap hint as they draw: the picture is made
    // and checked with it set.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Target target = targetOf(painter);
    // The buffer of the last look taken, kept for its room.
    Look look = std::move(m_spareLook);
    const QRect shown = shownOf(painter);
    const bool cacheable = lookOf(nodes, shown, &look);
    QPoint moved;
    const bool holds = cacheable && !m_image.isNull() && target == m_pictureTarget &&
                       follows(look, m_pictureLook, &moved) && covers(painter, moved);
    if (holds) {
        *blit = blitOf(moved);
        touch();
    } else {
        drop();
        // Unchanged since the last paint but for a move: the cell is likely
        // to stay so. Made only when this paint draws all of it anyway: it
        // covers the cell, or the cell moved, and each node asked for its old
        // and new places.
        bool made = false;
        if (cacheable && target == m_seenTarget && follows(look, m_seenLook, &moved)) {
            const QRect bounds = boundsOf(look);
            made =
                (!moved.isNull() || paintsAll(painter, bounds)) && make(painter, bounds, drawNodes);
        }
        // Nodes beyond the device that the picture's margin reached were
        // drawn now, for the first time: the look is taken after.
        if (made && lookOf(nodes, shown, &m_pictureLook)) {
            m_pictureTarget = target;
            *blit = blitOf(QPoint());
        } else {
            // The picture was dropped above; one made now goes again.
            if (made) {
                drop();
            }
            m_bNoteSeen = true;
        }
    }
    m_spareLook = std::move(look);
    return !m_bNoteSeen;
}

void XCellPicture::drawNodesNow(QPainter* painter, const QList<XHexagon*>& nodes,
                                const std::function<void(QPainter*)>& drawNodes)
{
    drawNodes(painter);
    m_lastSerial = 0;
    if (!m_bNoteSeen) {
        return;
    }
    m_bNoteSeen = false;
    m_seenTarget = targetOf(painter);
    if (!lookOf(nodes, shownOf(painter), &m_seenLook)) {
        m_seenLook.clear();
    }
}

XCellPicture::Blit XCellPicture::blitOf(QPoint moved)
{
    Blit picture;
    picture.image = &m_image;
    picture.at = m_at + moved;
    picture.serial = m_serial;
    picture.steady = m_serial == m_lastSerial && picture.at == m_lastAt;
    m_lastSerial = m_serial;
    m_lastAt = picture.at;
    return picture;
}

bool XCellPicture::paintsAll(QPainter* painter, const QRect& bounds)
{
    if (painter->hasClipping()) {
        return false;
    }
    const QRect device(QPoint(), QSize(painter->device()->width(), painter->device()->height()));
    const QRect shown = painter->deviceTransform().mapRect(QRectF(bounds)).toAlignedRect() & device;
    const QRegion system =
        painter->paintEngine() ? painter->paintEngine()->systemClip() : QRegion();
    return system.isEmpty() || QRegion(shown).subtracted(system).isEmpty();
}

bool XCellPicture::covers(QPainter* painter, QPoint moved) const
{
    if (moved.isNull()) {
        return true;
    }
    const QRect device(QPoint(), QSize(painter->device()->width(), painter->device()->height()));
    return m_pictureRect.translated(moved).contains(m_cellRect.translated(moved) & device);
}

void XCellPicture::blit(QPainter* painter, const QImage& image, QPoint at, const QRect& source)
{
    // On whole pixels the picture needs no filtering, which the smooth
    // hint would have the paint engine do all the same.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (source.isNull()) {
        painter->drawImage(at, image);
    } else {
        painter->drawImage(at, image, source);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

bool XCellPicture::make(QPainter* painter, const QRect& bounds,
                        const std::function<void(QPainter*)>& drawNodes)
{
    // What lies outside the device is never shown, but for a margin: a
    // cell dragged back in from beyond an edge keeps its picture for a while.
    const QPoint offset(int(painter->deviceTransform().dx()), int(painter->deviceTransform().dy()));
    const QRect device(QPoint(), QSize(painter->device()->width(), painter->device()->height()));
    const QRect area = bounds.translated(offset) & device.adjusted(-kOutsideMargin, -kOutsideMargin,
                                                                   kOutsideMargin, kOutsideMargin);
    if (area.isEmpty()) {
        return false;
    }
    const qint64 bytes = qint64(area.width()) * area.height() * 4;
    {
        const qint64 now = nowMs();
        std::lock_guard<std::mutex> locker(heldMutex());
        while (heldBytes() + bytes > kBudgetBytes) {
            if (held().empty() || now - held().back()->m_drawnMs < kInUseMs) {
                return false;
            }
            held().back()->release();
        }
        m_drawnMs = now;
        heldBytes() += bytes;
        held().push_front(this);
        m_held = held().begin();
        m_bHeld = true;
    }
    m_image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    QPainter picture(&m_image);
    picture.setRenderHints(painter->renderHints());
    picture.translate(-area.topLeft());
    drawNodes(&picture);
    picture.end();
    m_at = area.topLeft() - offset;
    m_serial = nextSerial();
    m_pictureRect = area;
    m_cellRect = bounds.translated(offset);
    return true;
}
