#include "cells/xhexagontree.h"

#include "cells/xcellpicture.h"
#include "cells/xhexagon.h"

void XHexagonTree::draw(QPainter* painter)
{
    if (!m_pRootNode) {
        return;
    }
    XHexagon* root = m_pRootNode;
    m_picture->draw(painter, root, [root](QPainter* p) {
        root->setMarkFlag(XHexagon::MarkFlag_Paint, true);
        root->draw(p);
        // The root once more, above the members next to it.
        root->setMarkFlag(XHexagon::MarkFlag_Paint, false);
        root->draw(p);
    });
}
