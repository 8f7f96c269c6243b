#pragma once

#include "window/xnodeconfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class XHexagonTree;

// The text of config.json: read into plain records, or written from the live
// cells. Touches no cell when reading and no file either way.
class XConfigDocument
{
public:
    // One array element with a usable "rootNode".
    struct Cell
    {
        XNodeConfig root;
        bool isLockmove = false;
        bool isExpand = true;
        // The usable members, each with its index in "treeMember" and the
        // root entry's opacity.
        QVector<XNodeConfig> members;
        QVector<int> memberIndex;
    };

    // Never fails: text that does not parse, or is not an array, gives no cell.
    static XConfigDocument fromJson(const QByteArray& text);
    // The cells front to back; a cell without a root node is left out. The
    // caller holds the main window's lock for reading.
    static QByteArray toJson(const QList<XHexagonTree*>& trees);

    const QVector<Cell>& cells() const { return m_cells; }
    QVector<Cell>& cells() { return m_cells; }
    // The text parsed as JSON and its top level is an array.
    bool isArray() const { return m_bIsArray; }
    // Why the text did not give an array; empty when it did.
    QString errorString() const { return m_strError; }
    // Array elements left out for lack of a usable "rootNode".
    int skippedCount() const { return m_nSkipped; }

private:
    QVector<Cell> m_cells;
    bool m_bIsArray = false;
    QString m_strError;
    int m_nSkipped = 0;
};
