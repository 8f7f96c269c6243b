#include "cells/xcellstack.h"

#include "cells/xhexagontree.h"
#include "cells/xpaintlayercache.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace {

// Fewer pictures than this are blitted one by one.
const size_t kLeastRun = 2;
// Each costs the area its run covers in ARGB32.
const size_t kKeptComposites = 2;
// A run that covers more is blitted picture by picture: a desktop of many
// large screens would otherwise keep hundreds of megabytes.
const qint64 kMaxCompositeBytes = 64ll * 1024 * 1024;

void blitEach(QPainter* painter, std::vector<XCellPicture::Blit>* run)
{
    for (const XCellPicture::Blit& blit : *run) {
        XCellPicture::blit(painter, *blit.image, blit.at);
    }
    run->clear();
}

} // namespace

void XCellStack::draw(QPainter* painter, const QList<XHexagonTree*>& cells)
{
    std::vector<XCellPicture::Blit> run;
    for (int i = cells.size() - 1; i >= 0; --i) {
        XHexagonTree* tree = cells.at(i);
        XCellPicture::Blit blit;
        if (!tree->preparePicture(painter, &blit)) {
            flush(painter, &run);
            tree->drawNodesNow(painter);
        } else if (blit.steady) {
            run.push_back(blit);
        } else {
            // Moving or new: kept apart, so that the runs around it stay.
            flush(painter, &run);
            XCellPicture::blit(painter, *blit.image, blit.at);
        }
    }
    flush(painter, &run);
}

void XCellStack::flush(QPainter* painter, std::vector<XCellPicture::Blit>* run)
{
    if (run->empty()) {
        return;
    }
    const QPaintDevice* device = painter->device();
    if (run->size() < kLeastRun || painter->hasClipping() || !device ||
        !XPaintLayerCache::canUse(painter)) {
        blitEach(painter, run);
        return;
    }
    const QPoint offset(int(painter->deviceTransform().dx()), int(painter->deviceTransform().dy()));
    const QRect deviceRect(QPoint(), QSize(device->width(), device->height()));
    std::vector<Member> key;
    key.reserve(run->size());
    QRect bounds;
    for (const XCellPicture::Blit& blit : *run) {
        key.push_back({blit.serial, blit.at});
        bounds |= QRect(blit.at + offset, blit.image->size());
    }
    // What this paint shows of the run: its system clip is the paint's
    // area, none the whole device.
    const QRegion system =
        painter->paintEngine() ? painter->paintEngine()->systemClip() : QRegion();
    const QRect covered = bounds & deviceRect;
    const QRegion shown = (system.isEmpty() ? QRegion(deviceRect) : system) & covered;
    if (shown.isEmpty()) {
        run->clear();
        return;
    }
    if (qint64(covered.width()) * covered.height() * 4 > kMaxCompositeBytes) {
        blitEach(painter, run);
        return;
    }
    Composite* composite = compositeFor(key, offset, covered);
    const QRegion missing = shown.subtracted(composite->made);
    if (!missing.isEmpty()) {
        QPainter making(&composite->image);
        making.translate(-covered.topLeft());
        making.setClipRegion(missing);
        for (const XCellPicture::Blit& blit : *run) {
            if (missing.intersects(QRect(blit.at + offset, blit.image->size()))) {
                making.drawImage(blit.at + offset, *blit.image);
            }
        }
        making.end();
        composite->made += missing;
    }
    // Outside what is made the picture is clear, and there the run has no
    // pixel either; the paint's clip keeps the rest off.
    const QRect area = shown.boundingRect();
    XCellPicture::blit(painter, composite->image, area.topLeft() - offset,
                       area.translated(-covered.topLeft()));
    run->clear();
}

XCellStack::Composite* XCellStack::compositeFor(const std::vector<Member>& key, QPoint offset,
                                                const QRect& area)
{
    ++m_uses;
    Composite* oldest = nullptr;
    for (Composite& composite : m_composites) {
        if (composite.key == key && composite.offset == offset && composite.area == area) {
            composite.used = m_uses;
            return &composite;
        }
        if (!oldest || composite.used < oldest->used) {
            oldest = &composite;
        }
    }
    if (m_composites.size() < kKeptComposites) {
        m_composites.emplace_back();
        oldest = &m_composites.back();
    }
    Composite& composite = *oldest;
    if (composite.image.size() != area.size()) {
        composite.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        composite.image.fill(Qt::transparent);
    } else if (!composite.made.isEmpty()) {
        // Only what was made holds pixels: clearing that clears it all.
        QPainter clearing(&composite.image);
        clearing.setCompositionMode(QPainter::CompositionMode_Source);
        clearing.translate(-composite.area.topLeft());
        for (const QRect& rect : composite.made) {
            clearing.fillRect(rect, Qt::transparent);
        }
    }
    composite.key = key;
    composite.offset = offset;
    composite.area = area;
    composite.made = QRegion();
    composite.used = m_uses;
    return &composite;
}
