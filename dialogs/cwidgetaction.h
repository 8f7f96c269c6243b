#pragma once

#include <QWidget>

// One 207x35 row of the context menu. It paints only its hover frame or its
// faint bottom line; its labels and buttons paint themselves on top. It takes
// no mouse button events, so a press and release on it reach the menu, which
// triggers the row.
class CWidgetAction : public QWidget
{
    Q_OBJECT

public:
    explicit CWidgetAction(QWidget* parent);

    bool isHovered() const { return m_bHover; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bHover = false;
};
