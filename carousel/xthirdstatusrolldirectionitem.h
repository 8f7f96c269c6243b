#pragma once

#include <QFont>
#include <QGraphicsObject>
#include <QPixmap>
#include <QTextOption>

// The position indicator above the arc: "current/total".
class XThirdStatusRollDirectionItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit XThirdStatusRollDirectionItem(QGraphicsItem* parent = nullptr);

    // current counts from 0; a negative number leaves its part empty.
    void setPosition(int current, int total);
    QString text() const { return m_strIndex + "/" + m_strTotal; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QString m_strIndex;
    QString m_strTotal;
    QPixmap m_pixmap;
    QRectF m_rect{0, 0, 143, 65};
    QFont m_font;
    QTextOption m_textOption;
};
