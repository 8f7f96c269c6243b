#include "cells/xhexagontree.h"

#include "cells/xhexagon.h"

void XHexagonTree::draw(QPainter* painter)
{
    if (!m_pRootNode) {
        return;
    }
    m_pRootNode->setMarkFlag(XHexagon::MarkFlag_Paint, true);
    m_pRootNode->draw(painter);
    // The root once more, above the members next to it.
    m_pRootNode->setMarkFlag(XHexagon::MarkFlag_Paint, false);
    m_pRootNode->draw(painter);
}
