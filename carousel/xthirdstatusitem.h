#pragma once

#include "carousel/xthirdstatusslot.h"

#include <QFont>
#include <QGraphicsObject>
#include <QMap>
#include <QPixmap>
#include <QTextOption>

class XItemScaleAnimation;
class XThirdStatusView;

// The hover shadow of each card width in use, filled once by the view.
extern QMap<int, QPixmap> g_shadowPixmapCache;

// One card of the carousel: a translucent square with a gradient border, the
// file's icon and its name. Its origin is the card's bottom centre, so
// position and rotation move and turn it about that point.
class XThirdStatusItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit XThirdStatusItem(QGraphicsItem* parent = nullptr);
    ~XThirdStatusItem() override;

    void setIcon(const QPixmap& icon);
    void setName(const QString& name);
    void setPath(const QString& path);
    void setView(XThirdStatusView* view);

    void setCardWidth(int width);
    void setFontPixelSize(int pixelSize);
    // The icon is rescaled from the full-size image when next painted.
    void setIconSize(int size);
    void setShadowWidth(int width);
    void applySlot(const XThirdStatusSlot& slot);
    // The slot a scroll step moves the card to: until the card stands on a
    // slot again, its picture is drawn at that slot's sizes, scaled to the
    // sizes of each frame of the move.
    void setMoveTarget(const XThirdStatusSlot& slot);

    // The view decides which card is hovered and calls these.
    void enterHover();
    void leaveHover();
    void emitItemInfo();

    bool isHovered() const { return m_bHover; }
    int cardWidth() const { return m_nWidth; }
    int iconSize() const { return m_nIconSize; }
    int fontPixelSize() const { return m_nFontSize; }
    int shadowWidth() const { return m_nShadowWidth; }
    QString path() const { return m_strPath; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void sigItemInfo(const QString& text, const QString& format, const QString& size);
    void sigClearItemInfo();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // What the card's picture shows; any change draws it again.
    struct PictureKey
    {
        int width = 0;
        int iconSize = 0;
        int fontSize = 0;
        int shadowWidth = 0;
        bool hover = false;
        bool antialias = false;
        qreal scale = 0;
        bool operator==(const PictureKey& other) const;
    };
    void drawPicture(const PictureKey& key);
    XItemScaleAnimation* scaleAnimation();

    bool m_bHover = false;
    QPixmap m_iconPixmap;
    QPixmap m_scaledIconPixmap;
    QString m_strName;
    QString m_strPath;
    int m_nShadowWidth = 0;
    int m_nWidth = 180;
    int m_nIconSize = 86;
    int m_nFontSize = 18;
    QRectF m_cardRect;
    QFont m_font;
    QTextOption m_textOption;
    XItemScaleAnimation* m_pScaleAnimation = nullptr; // child, made at the first hover
    XThirdStatusView* m_pView = nullptr;
    bool m_bMoving = false;
    XThirdStatusSlot m_moveTarget;
    // The card as painted (frame, icon and name) at m_pictureKey, kept while
    // the card shows; its top left corner in card coordinates.
    QPixmap m_picture;
    QPointF m_pictureOrigin;
    PictureKey m_pictureKey;
};
