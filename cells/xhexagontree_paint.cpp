/*
 * Paints a cell by handing its picture cache the current node set and a callback that draws the
 * nodes from the root. draw, preparePicture and drawNodesNow differ only in which picture call
 * receives them, and each does nothing without a root.
 */
#include "cells/xhexagontree.h"

#include "cells/xcellpicture.h"
#include "cells/xhexagon.h"

namespace {

void drawCellNodes(XHexagon* root, QPainter* painter)
{
    root->setMarkFlag(XHexagon::MarkFlag_Paint, true);
    root->draw(painter);
    // The root once more, above the members next to it.
    root->setMarkFlag(XHexagon::MarkFlag_Paint, false);
    root->draw(painter);
}

} // namespace

void XHexagonTree::draw(QPainter* painter)
{
    if (!m_pRootNode) {
        return;
    }
    XHexagon* root = m_pRootNode;
    // The callback captures the root pointer as it is at this call, not the member m_pRootNode.
    m_picture->draw(painter, nodesNow(), [root](QPainter* p) { drawCellNodes(root, p); });
}

bool XHexagonTree::preparePicture(QPainter* painter, XCellPicture::Blit* blit)
{
    if (!m_pRootNode) {
        // Without a root, callers get false and blit is left untouched.
        return false;
    }
    XHexagon* root = m_pRootNode;
    return m_picture->prepare(
        painter, nodesNow(), [root](QPainter* p) { drawCellNodes(root, p); }, blit);
}

void XHexagonTree::drawNodesNow(QPainter* painter)
{
    if (!m_pRootNode) {
        return;
    }
    XHexagon* root = m_pRootNode;
    m_picture->drawNodesNow(painter, nodesNow(), [root](QPainter* p) { drawCellNodes(root, p); });
}
