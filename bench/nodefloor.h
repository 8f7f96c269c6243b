#pragma once

// The least a cell's nodes are, for the floors of the benchmarks whose roads
// make nodes (loading, adoption, drops, start-up): one record per node with
// its key, texts, path, icon and centre, linked both ways to the records on
// the six grid places around it, in a cell that finds the record on a place
// with one look-up. Written apart from the program's cells: a floor must not
// run the code it judges.

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

namespace fenrot::bench {

// The hexagon grid of radius 37: half the horizontal pitch and the row step.
const double kFloorHalfPitch = 37 * std::sin(M_PI / 3.0);
const double kFloorRowStep = 55.5;

// Axial steps (q to the right, r down-right) of sides 1 to 6: left, upper
// left, upper right, right, lower right, lower left.
inline QPoint floorSideStep(int side)
{
    static const QPoint steps[6] = {{-1, 0}, {0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 1}};
    return steps[side - 1];
}

struct FloorNode
{
    QString key;
    QString text;
    QString fullPath;
    QString realName;
    QPixmap icon;
    double opacity = 1.0;
    QPointF centre;
    QPoint place; // axial, from the cell's root
    FloorNode* links[6] = {};
};

// A fresh node key: 32 hexadecimal digits of an MD5 digest, fed with a
// number unique in the process.
inline QString floorNewKey()
{
    static quint64 made = 0;
    const QByteArray seed = QByteArray::number(++made) + "floor";
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex());
}

class FloorCell
{
public:
    explicit FloorCell(std::unique_ptr<FloorNode> root) : m_origin(root->centre)
    {
        put(std::move(root), QPoint(0, 0));
    }

    FloorNode* root() const { return m_nodes.front().get(); }
    const std::vector<std::unique_ptr<FloorNode>>& nodes() const { return m_nodes; }
    bool expanded = true;
    bool pinned = false;

    FloorNode* at(QPoint place) const { return m_at.value(key(place)); }

    // Puts the node on a free place, at that place's centre, linked both ways
    // to the nodes around it; false, the node dropped, when the place is taken.
    bool put(std::unique_ptr<FloorNode> node, QPoint place)
    {
        FloorNode*& slot = m_at[key(place)];
        if (slot) {
            return false;
        }
        slot = node.get();
        node->place = place;
        node->centre = m_origin + QPointF(kFloorHalfPitch * (2 * place.x() + place.y()),
                                          kFloorRowStep * place.y());
        for (int side = 1; side <= 6; ++side) {
            if (FloorNode* other = at(place + floorSideStep(side))) {
                node->links[side - 1] = other;
                other->links[(side + 2) % 6] = node.get();
            }
        }
        m_nodes.push_back(std::move(node));
        return true;
    }

    // Takes every member out, the last placed first, each unlinked from its
    // neighbours and handed to gone before it is deleted.
    template <typename Gone> void removeMembers(Gone gone)
    {
        while (m_nodes.size() > 1) {
            std::unique_ptr<FloorNode> node = std::move(m_nodes.back());
            m_nodes.pop_back();
            for (int side = 0; side < 6; ++side) {
                if (FloorNode* other = node->links[side]) {
                    other->links[(side + 3) % 6] = nullptr;
                }
            }
            m_at.remove(key(node->place));
            gone(*node);
        }
        m_ring = 1;
        m_step = 0;
    }

    // The first free place of the rings around the root, as a dropped file
    // takes it: ring after ring outward, each from its left corner up-right,
    // right, down-right, down-left, left and up-left back. Nodes are only
    // added here, so the search goes on where the last one stopped.
    QPoint firstFreePlace()
    {
        static const int walk[6] = {3, 4, 5, 6, 1, 2};
        for (;;) {
            if (m_step == 6 * m_ring) {
                ++m_ring;
                m_step = 0;
            }
            QPoint place(-m_ring, 0);
            const int segment = m_step / m_ring;
            for (int s = 0; s < segment; ++s) {
                place += floorSideStep(walk[s]) * m_ring;
            }
            place += floorSideStep(walk[segment]) * (m_step % m_ring);
            ++m_step;
            if (!at(place)) {
                return place;
            }
        }
    }

private:
    static quint64 key(QPoint p) { return (quint64(quint32(p.x())) << 32) | quint32(p.y()); }

    QPointF m_origin;
    std::vector<std::unique_ptr<FloorNode>> m_nodes;
    QHash<quint64, FloorNode*> m_at;
    int m_ring = 1;
    int m_step = 0;
};

// A node as the benchmarks compare the roads' results: its text, place and
// the texts of its six neighbours.
inline QString floorNodeLine(const QString& text, QPointF centre, const QStringList& neighbours)
{
    return QString("%1 %2,%3 [%4]")
        .arg(text)
        .arg(centre.x(), 0, 'f', 2)
        .arg(centre.y(), 0, 'f', 2)
        .arg(neighbours.join(QLatin1Char('|')));
}

inline QStringList floorCellLines(const FloorCell& cell)
{
    QStringList lines;
    for (const auto& node : cell.nodes()) {
        QStringList neighbours;
        for (const FloorNode* other : node->links) {
            neighbours << (other ? other->text : QString());
        }
        lines << floorNodeLine(node->text, node->centre, neighbours);
    }
    lines.sort();
    return lines;
}

} // namespace fenrot::bench
