#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// Images every node draws, loaded once by the main window.
extern QImage g_rootNodeImage;
extern QImage g_hoverLightImage;
extern QImage g_upPointImage;
extern QImage g_downPointImage;

// The program's one main window, laid over the desktop; every cell is painted
// on it and every node asks it for repaints.
class Widget : public QWidget
{
    Q_OBJECT

public:
    Widget(bool createDefNode, int mainHandle, QWidget* parent = nullptr);
    ~Widget() override;

    // Loads the four node images from the resources; a missing one stays null
    // and the nodes draw without it.
    static void loadNodeImages();

    // Asks for rc to be repainted; callable from any thread.
    void postUpdate(QRect rc);

signals:
    void sigUpdate(QRect rc);

private slots:
    void xupdate(QRect rc);

private:
    int m_nMainHandle = 0;
};
