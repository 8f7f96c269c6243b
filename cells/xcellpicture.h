#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

class QPainter;
class XHexagon;

// A whole cell drawn as one picture while none of its nodes changed. A node
// keeps the images it blits while nothing of its looks changes (each change
// drops them, a move by whole pixels carries them along), and each keeping
// has an epoch of its own; the picture holds the cell's nodes in walk order
// with the epochs and places they had, and is true while the walk meets the
// same nodes with the same epochs, all moved by the same whole pixels (a
// dragged cell: the picture goes along). The hovered node, painted apart, is
// left out of it. A cell that changed is drawn node by node; once it
// stayed the same from one paint to the next, its picture is made from the
// nodes' kept images, in a paint that draws all of the cell anyway. Pictures cost their area in
// ARGB32: small cells go without, and the pictures together stay under a budget, the least recently
// drawn dropped first. Painting runs on the GUI thread.
class XCellPicture
{
public:
    // Where the picture goes on a painter, logical coordinates, and which
    // making of it this is: each making has a serial no other shares.
    struct Blit
    {
        const QImage* image = nullptr;
        QPoint at;
        std::uint64_t serial = 0;
        // It went to the same place from the same making at the paint
        // before.
        bool steady = false;
    };

    XCellPicture() = default;
    ~XCellPicture();
    XCellPicture(const XCellPicture&) = delete;
    XCellPicture& operator=(const XCellPicture&) = delete;

    // Draws the cell of nodes, in walk order, on painter, from the picture
    // when it is still true, else with drawNodes, which paints the cell node
    // by node.
    void draw(QPainter* painter, const QList<XHexagon*>& nodes,
              const std::function<void(QPainter*)>& drawNodes);
    // draw() in two steps, for a caller that puts the pictures of several
    // cells together: true with *blit when the picture is still true (or was
    // made now), the caller blitting it; false when the cell is to be drawn
    // node by node, which drawNodesNow then does.
    bool prepare(QPainter* painter, const QList<XHexagon*>& nodes,
                 const std::function<void(QPainter*)>& drawNodes, Blit* blit);
    void drawNodesNow(QPainter* painter, const QList<XHexagon*>& nodes,
                      const std::function<void(QPainter*)>& drawNodes);
    // The picture's pixels go: a node changed in a way its epoch does not
    // tell.
    void drop();

    // The painters blit pictures on whole pixels only, unfiltered: all of
    // image, or the part of it source gives.
    static void blit(QPainter* painter, const QImage& image, QPoint at,
                     const QRect& source = QRect());

private:
    struct Seen
    {
        const XHexagon* node;
        std::uint64_t epoch;
        QPointF heart;
        bool deferred;
    };
    using Look = std::vector<Seen>;
    // Everything of the painter that shapes the picture's pixels.
    struct Target
    {
        int hints = 0;
        QPoint offset;
        QSize device;
        bool operator==(const Target& other) const
        {
            return hints == other.hints && offset == other.offset && device == other.device;
        }
    };

    // The cell's nodes and their epochs; false when a node that reaches
    // shown, the device's area, keeps no images. A node wholly off the device
    // may have none, as one no paint reached yet: its epoch is 0, and it
    // counts again once it comes onto the device.
    static bool lookOf(const QList<XHexagon*>& nodes, const QRect& shown, Look* look);
    // What the look's nodes may paint, the hovered one's aside.
    static QRect boundsOf(const Look& look);
    // The device's area in the painter's coordinates.
    static QRect shownOf(QPainter* painter);
    // Whether now is then with every node moved by the same whole pixels,
    // *moved.
    static bool follows(const Look& now, const Look& then, QPoint* moved);
    static Target targetOf(QPainter* painter);
    // Whether this paint reaches all of the device that bounds covers.
    static bool paintsAll(QPainter* painter, const QRect& bounds);
    // Whether the picture moved by moved holds all of the cell the device
    // shows.
    bool covers(QPainter* painter, QPoint moved) const;
    bool make(QPainter* painter, const QRect& bounds,
              const std::function<void(QPainter*)>& drawNodes);
    // The picture, moved by moved since it was made.
    Blit blitOf(QPoint moved);
    void touch();
    // drop, with the pictures' lock held.
    void release();

    QImage m_image;
    QPoint m_at; // where m_image goes, logical coordinates
    std::uint64_t m_serial = 0;
    // Where the picture and the whole cell lay on the device when it was made.
    QRect m_pictureRect;
    QRect m_cellRect;
    Look m_pictureLook;
    Target m_pictureTarget;
    // The look after the last drawing node by node, and for which painter.
    Look m_seenLook;
    Target m_seenTarget;
    Look m_spareLook;
    // The last blit handed out, to tell a steady one.
    std::uint64_t m_lastSerial = 0;
    QPoint m_lastAt;
    // prepare found the cell to be drawn node by node and its look worth
    // noting afterwards.
    bool m_bNoteSeen = false;
    // Every picture held, the most recently drawn first.
    static std::list<XCellPicture*>& held();
    std::list<XCellPicture*>::iterator m_held;
    qint64 m_drawnMs = 0;
    bool m_bHeld = false;
};
