#include "cells/xcellpicture.h"

#include "cells/xhexagon.h"
#include "cells/xpaintlayercache.h"

#include <QElapsedTimer>
#include <QList>
#include <QPaintDevice>
#include <QPainter>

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

bool XCellPicture::lookOf(XHexagon* root, Look* look, QRect* bounds)
{
    look->clear();
    QList<XHexagon*> nodes;
    root->getNodeList(nodes);
    if (nodes.size() < kLeastNodes) {
        return false;
    }
    look->reserve(nodes.size());
    QRect area;
    for (const XHexagon* node : qAsConst(nodes)) {
        const std::uint64_t epoch = node->blitsEpoch();
        if (epoch == 0 || node->isDeferPaint()) {
            return false;
        }
        look->emplace_back(node, epoch);
        area |= node->repaintRect();
    }
    *bounds = area;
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

void XCellPicture::draw(QPainter* painter, XHexagon* root,
                        const std::function<void(QPainter*)>& drawNodes)
{
    if (!XPaintLayerCache::canUse(painter)) {
        drop();
        drawNodes(painter);
        return;
    }
    // Nodes set the smooth pixmap hint as they draw: the picture is made
    // and checked with it set.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Target target = targetOf(painter);
    Look look;
    QRect bounds;
    const bool cacheable = lookOf(root, &look, &bounds);
    if (cacheable && !m_image.isNull() && look == m_pictureLook && target == m_pictureTarget) {
        blit(painter);
        touch();
        return;
    }
    drop();
    // Unchanged since the last paint: the cell is likely to stay so.
    if (cacheable && look == m_seenLook && target == m_seenTarget &&
        make(painter, bounds, drawNodes)) {
        m_pictureLook = std::move(look);
        m_pictureTarget = target;
        blit(painter);
        return;
    }
    drawNodes(painter);
    m_seenTarget = target;
    if (!lookOf(root, &m_seenLook, &bounds)) {
        m_seenLook.clear();
    }
}

void XCellPicture::blit(QPainter* painter) const
{
    // On whole pixels the picture needs no filtering, which the smooth
    // hint would have the paint engine do all the same.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(m_at, m_image);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

bool XCellPicture::make(QPainter* painter, const QRect& bounds,
                        const std::function<void(QPainter*)>& drawNodes)
{
    // What lies outside the device is never shown.
    const QPoint offset(int(painter->deviceTransform().dx()), int(painter->deviceTransform().dy()));
    const QRect device(QPoint(), QSize(painter->device()->width(), painter->device()->height()));
    const QRect area = bounds.translated(offset) & device;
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
    return true;
}
