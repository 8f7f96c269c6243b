#pragma once

#include "guide/xdesktopitem.h"
#include "guide/xguidelistsscene.h"
#include "guide/xguidelogoscene.h"
#include "guide/xguidemenuscene.h"
#include "guide/xguidepictures.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QStringList>

class QPainter;
class QPushButton;
class QTimer;

// The first-run guide: a frameless 1200x720 picture window that teaches the
// three gestures in three steps. Its last step lists the desktop's
// shortcuts, documents and folders for the user to tick; the getters hand
// the ticked paths out after exec(). Accepted only through the main button on
// the last step. Escape ends the whole process at once with code 0. The
// window owns the pictures, the timer, the buttons and the step order; each
// step's scene owns that step's state and painting.
class XSplashActivity : public QDialog
{
    Q_OBJECT

public:
    explicit XSplashActivity(QWidget* parent = nullptr);

    // The ticked full paths of one list, in list order; true when not empty.
    bool getCheckedLnks(QStringList& out) const;
    bool getCheckedFiles(QStringList& out) const;
    bool getCheckedDirs(QStringList& out) const;

    // The lists the scan made, for the lists' own tests.
    const QList<XDesktopItem>& lnkItems() const { return m_listsScene.box(0).items(); }
    const QList<XDesktopItem>& fileItems() const { return m_listsScene.box(1).items(); }
    const QList<XDesktopItem>& dirItems() const { return m_listsScene.box(2).items(); }
    int step() const { return m_nStep; }

public slots:
    void animationTimer();
    void okStepClick();
    void preStepBtn();
    void nextStepBtn();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TestGuide;

    void initButtons();
    void initConnections();
    void loadImages();
    void updateButtons();
    void initStep1();
    void initStep2();
    void initStep3();
    void animateStep1();
    void animateStep2();
    void animateStep3();
    void finishStep1();
    void finishStep2();
    void paintStep1(QPainter& painter);
    void paintStep2(QPainter& painter);
    void paintStep3(QPainter& painter);
    void drawStepText(QPainter& painter);
    // The cursor in window coordinates.
    QPoint cursorPos() const;

    XGuidePictures m_pictures;
    XGuideLogoScene m_logoScene;
    XGuideMenuScene m_menuScene;
    XGuideListsScene m_listsScene;

    // Pointer state.
    bool m_bLeftPressed = false;
    bool m_bWindowDragging = false;
    QPoint m_dragOffset;

    QTimer* m_pTimer = nullptr;
    QPushButton* m_pOkStepBtn = nullptr;
    QPushButton* m_pPreStepBtn = nullptr;
    QPushButton* m_pNextStepBtn = nullptr;

    int m_nStep = 1;
    int m_nMaxStep = 1;
    bool m_bStepDone = false;
};
