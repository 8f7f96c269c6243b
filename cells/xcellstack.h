#pragma once

#include "cells/xcellpicture.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRegion>

#include <cstdint>
#include <vector>

class QPainter;
class XHexagonTree;

// A window's cells painted from the back to the front. A run of cells that
// are each drawn from a picture that stood where it stands now at the paint
// before (the cells a drag, a hover or an animation leaves alone) is put
// together into one picture of the part of the device the run covers and
// blitted once, in place of a blit per cell: on a crowded desktop the cells'
// pictures lie many deep. That picture's pixels are made as paints reach
// them, from the cells' pictures, and kept while its run stays the same.
// Blended over a transparent device, as the runs at the back are, it gives
// the very pixels of the cells' own blits; over a cell drawn node by node,
// within the rounding of its blending done first. A few such pictures are
// kept, the least recently used going first. Painting runs on the GUI
// thread.
class XCellStack
{
public:
    // Paints cells, which lists the front cell first.
    void draw(QPainter* painter, const QList<XHexagonTree*>& cells);

private:
    struct Member
    {
        std::uint64_t serial;
        QPoint at;
        bool operator==(const Member& other) const
        {
            return serial == other.serial && at == other.at;
        }
    };
    struct Composite
    {
        std::vector<Member> key;
        QPoint offset;
        // Where image lies on the device.
        QRect area;
        QImage image;
        // Where on the device image holds the run's pixels; elsewhere image
        // is clear.
        QRegion made;
        std::uint64_t used = 0;
    };

    // Blits the run's pictures, as one when it is worth it.
    void flush(QPainter* painter, std::vector<XCellPicture::Blit>* run);
    Composite* compositeFor(const std::vector<Member>& key, QPoint offset, const QRect& area);

    std::vector<Composite> m_composites;
    std::uint64_t m_uses = 0;
};
