/*
 * Paints the carousel's position label: the indicator image 11 pixels down in a fixed 143x65 rect,
 * with "current/total" centred on one line in a 38-pixel band across the top, inset 8 pixels on
 * each side.
 */
#include "carousel/xthirdstatusrolldirectionitem.h"

#include "carousel/carouselcolors.h"
#include "cells/resourceimage.h"

#include <QPainter>

XThirdStatusRollDirectionItem::XThirdStatusRollDirectionItem(QGraphicsItem* parent)
    : QGraphicsObject(parent),
      m_pixmap(QPixmap::fromImage(readResourcePng(":/images/thirdImages/rolldirection.png")))
{
    m_font.setFamily(QStringLiteral("Microsoft YaHei"));
    m_font.setPixelSize(30);
    m_textOption.setAlignment(Qt::AlignCenter);
    m_textOption.setWrapMode(QTextOption::NoWrap);
}

void XThirdStatusRollDirectionItem::setPosition(int current, int total)
{
    // Both parts are cleared first, so a negative value leaves its side blank: (-1, -1) shows just
    // "/", while (4, 20) shows "5/20".
    m_strIndex.clear();
    m_strTotal.clear();
    if (current >= 0) {
        m_strIndex = QString::number(current + 1);
    }
    if (total >= 0) {
        m_strTotal = QString::number(total);
    }
    // The rect never changes, so repainting it covers both the old text and the new.
    update(m_rect);
}

QRectF XThirdStatusRollDirectionItem::boundingRect() const
{
    return m_rect;
}

void XThirdStatusRollDirectionItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*,
                                          QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPixmap(0, 11, m_pixmap);
    const QPen pen = painter->pen();
    painter->setFont(m_font);
    painter->setPen(g_cardTextColor);
    painter->drawText(QRectF(8, 0, m_rect.width() - 16, 38),
                      QStringLiteral("%1/%2").arg(m_strIndex, m_strTotal), m_textOption);
    painter->setPen(pen);
}
