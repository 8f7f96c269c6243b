#pragma once

// config.json text of cells whose nodes stand on a block of rows, in the
// layout the program writes: each cell's root first, then its members row by
// row, odd rows half a place to the right, every node naming its six
// neighbours. The benchmarks that load stored cells share it.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fenrot::bench {

struct BlockCells
{
    int cells = 1;
    int nodesPerCell = 100; // the root and its members
    int columns = 10;
    // When not empty: the data root under which the cell folders and a small
    // file for every member are made.
    QString filesUnder;
};

inline QString blockNodeKey(const BlockCells& b, int cell, int node)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(cell * b.nodesPerCell + node),
                                 QCryptographicHash::Md5)
            .toHex());
}

// The key of the neighbour on one side (1 left, then clockwise) of a node of
// the block, "" for a free side.
inline QString blockNeighbourKey(const BlockCells& b, int cell, int node, int side)
{
    const int row = node / b.columns;
    const int shift = row % 2; // odd rows: the upper and lower neighbours lie right
    int r = row;
    int c = node % b.columns;
    switch (side) {
    case 1:
        c -= 1;
        break;
    case 2:
        r -= 1;
        c += shift - 1;
        break;
    case 3:
        r -= 1;
        c += shift;
        break;
    case 4:
        c += 1;
        break;
    case 5:
        r += 1;
        c += shift;
        break;
    case 6:
        r += 1;
        c += shift - 1;
        break;
    }
    const int neighbour = r * b.columns + c;
    if (r < 0 || c < 0 || c >= b.columns || neighbour >= b.nodesPerCell) {
        return QString();
    }
    return blockNodeKey(b, cell, neighbour);
}

// The indented text, with "\n" line ends.
inline QByteArray blockCellsText(const BlockCells& b)
{
    static const char* const kSides[] = {"pLeftNode",  "pLeftTopNode",     "pRightTopNode",
                                         "pRightNode", "pRightBottomNode", "pLeftBottomNode"};
    const double pitch = 2 * 37 * 0.8660254037844386;
    QJsonArray cells;
    for (int cell = 0; cell < b.cells; ++cell) {
        const QString name = QString("cell%1").arg(cell, 2, 10, QChar('0'));
        const QString folder = "/config/" + name;
        if (!b.filesUnder.isEmpty()) {
            QDir().mkpath(b.filesUnder + folder);
        }
        const double left = 60 + (cell % 10) * 180;
        const double top = 60 + (cell / 10) * 200;
        QJsonObject root;
        QJsonArray members;
        for (int node = 0; node < b.nodesPerCell; ++node) {
            const int row = node / b.columns;
            QJsonObject object;
            object["nodeKey"] = blockNodeKey(b, cell, node);
            object["x"] = left + (node % b.columns) * pitch + (row % 2) * pitch / 2;
            object["y"] = top + row * 55.5;
            object["isRootNode"] = node == 0;
            object["nodeopacity"] = 1.0;
            QJsonObject borders;
            for (int side = 1; side <= 6; ++side) {
                borders[kSides[side - 1]] = blockNeighbourKey(b, cell, node, side);
            }
            object["nodeBorderPtr"] = borders;
            if (node == 0) {
                object["viewText"] = name;
                object["fullpath"] = folder;
                object["configfullpath"] = folder;
                object["realName"] = "";
                object["isLockmove"] = false;
                object["isExpand"] = true;
                root = object;
            } else {
                const QString file = QString("file%1.txt").arg(node);
                if (!b.filesUnder.isEmpty()) {
                    QFile out(b.filesUnder + folder + "/" + file);
                    if (out.open(QIODevice::WriteOnly)) {
                        out.write("content");
                    }
                }
                object["viewText"] = file;
                object["fullpath"] = folder + "/" + file;
                object["configfullpath"] = folder + "/" + file;
                object["realName"] = file;
                members.append(object);
            }
        }
        cells.append(QJsonObject{{"rootNode", root}, {"treeMember", members}});
    }
    return QJsonDocument(cells).toJson(QJsonDocument::Indented);
}

} // namespace fenrot::bench
