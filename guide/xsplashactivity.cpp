// The guide's window: its pictures and buttons, the order of its three steps,
// and the pointer handed on to the current step's scene.

#include "guide/xsplashactivity.h"

#include "log/xlogmanager.h"
#include "platform/inputregion.h"
#include "platform/windoworigin.h"

#include <QBitmap>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// The resource folder every picture in loadImages is read from.
const QString kImageDir = QStringLiteral(":/images/splashImgs/");
// How long Escape waits for its log line to be written.
const int kEscapeFlushMs = 1000;

// One rule per state: normal, pressed and hover, plus a flat grey when disabled, which
// updateButtons sets until the step is done.
const char* const kOkStyle =
    "QPushButton{border-radius:20px;background:qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 "
    "#009CFF, stop: 1.0 "
    "#00BBEC);background-repeat:no-repeat;border:none;color:rgb(255,255,255);}QPushButton:"
    "pressed{border-radius:20px;background:qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 "
    "#007BDD, stop: 1.0 "
    "#11AFF7);background-repeat:no-repeat;border:none;color:rgb(255,255,255);}QPushButton:hover{"
    "border-radius:20px;background:qlineargradient(x1:0, y1:0, x2:1, y2:0,stop:0 #28B0FF, stop: "
    "1.0 #66EDFF);background-repeat:no-repeat;border:none;color:rgb(255,255,255);}QPushButton:"
    "disabled{border-radius:20px;background:#6E7894;}";

// The arrow buttons' style sheet, with "%1" the image's name stem ("preBtn").
QString arrowStyle(const QString& stem)
{
    // Each rule ends with rest, whose closing brace closes it; pressed shows the default image,
    // and only hover switches to the hover one.
    const QString rest = QStringLiteral(
        "background-repeat:no-repeat;border:none;font-family:微软雅黑;font-size:14px;color:rgb(255,"
        "255,255);background-color:rgba(0, 0, 0, 0%);}");
    const QString normal = "background-image:url(:/images/splashImgs/" + stem + "_default.png);";
    const QString hover = "background-image:url(:/images/splashImgs/" + stem + "_hover.png);";
    return "QPushButton{background:transparent;" + normal + rest +
           "QPushButton:pressed{background:transparent;" + normal + rest + "QPushButton:hover{" +
           hover + rest;
}

} // namespace

// m_pictures is declared before the scenes, so they hold a reference to it before loadImages fills
// it. initButtons must run first, because initConnections connects the timer and buttons it
// creates. The desktop is scanned once here, before any step is shown.
XSplashActivity::XSplashActivity(QWidget* parent)
    : QDialog(parent), m_logoScene(m_pictures, this), m_menuScene(m_pictures, this),
      m_listsScene(m_pictures, this)
{
    initButtons();
    initConnections();
    m_listsScene.scanDesktop();
    updateButtons();
    m_pTimer->start();
}

bool XSplashActivity::getCheckedLnks(QStringList& out) const
{
    // Index 0 holds the shortcuts, 1 the documents and 2 the folders, as the scan fills them.
    return m_listsScene.box(0).checkedPaths(out);
}

bool XSplashActivity::getCheckedFiles(QStringList& out) const
{
    return m_listsScene.box(1).checkedPaths(out);
}

bool XSplashActivity::getCheckedDirs(QStringList& out) const
{
    return m_listsScene.box(2).checkedPaths(out);
}

void XSplashActivity::loadImages()
{
    auto load = [](const char* name) { return QImage(kImageDir + QLatin1String(name)); };
    auto later = [](const char* name) { return XGuideImage(kImageDir + QLatin1String(name)); };
    // bgImage must be loaded before initButtons sizes and shapes the window from it.
    m_pictures.bgImage = load("background.png");
    m_pictures.dynamicPointImage = later("dynamicPoint.png");
    m_pictures.handImage = later("handle.png");
    m_pictures.logoImage = later("logo.png");
    m_pictures.logoHexagonImage = later("logoHexagon.png");
    m_pictures.mouseImage = later("mouse.png");
    m_pictures.mouseLineImage = later("mouseLine.png");
    m_pictures.mouseNightImage = later("mouseNight.png");
    m_pictures.nextDefaultImage = later("nextBtn_default.png");
    m_pictures.nextHoverImage = later("nextBtn_hover.png");
    m_pictures.nodeBgImage = later("nodeBG.png");
    m_pictures.noSelectRoundImage = load("noSelectRound.png");
    m_pictures.preDefaultImage = later("preBtn_default.png");
    m_pictures.preHoverImage = later("preBtn_hover.png");
    m_pictures.rMenuImage = later("RMenu.png");
    m_pictures.rootNodeImage = later("rootNode.png");
    m_pictures.scrollBarImage = load("scrollBar.png");
    m_pictures.selectAllDefaultImage = later("selectAllItem_default.png");
    m_pictures.selectAllHoverImage = later("selectAllItem_hover.png");
    m_pictures.selectBoxBgImage = load("selectBoxBG.png");
    m_pictures.itemCheckedImage = load("selectItemChecked_default.png");
    m_pictures.promptImage = load("zelnorprompt.png");
}

void XSplashActivity::initButtons()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Frameless, so the window is moved by presses in the top kDragStrip pixels; the translucent
    // background lets the picture's transparent pixels through.
    setAttribute(Qt::WA_TranslucentBackground);
    loadImages();
    setFixedSize(m_pictures.bgImage.size());
    // Without a compositing manager the X server shows every pixel, the
    // transparent ones around the picture's rounded corners as black: the
    // window is then cut to the picture's shape.
    const QRegion shape(QBitmap::fromImage(m_pictures.bgImage.createAlphaMask()));
    // The region is set only when the mask covers some pixels.
    if (!shape.isEmpty()) {
        platformSetWindowRegion(this, shape);
    }
    const int w = m_pictures.bgImage.width();

    m_pTimer = new QTimer(this);
    // Every 30 ms the timeout drives animationTimer, so a scene advances about 33 times a second.
    m_pTimer->setInterval(30);

    m_pOkStepBtn = new QPushButton(QStringLiteral("下一步"), this);
    m_pOkStepBtn->setFont(QFont(QStringLiteral("Microsoft YaHei"), 14, 75));
    // Centred: in a 1200-pixel-wide picture, the 160-pixel button starts at x = 520.
    m_pOkStepBtn->setGeometry((w - 160) / 2, 636, 160, 40);
    m_pOkStepBtn->setStyleSheet(QString::fromUtf8(kOkStyle));

    m_pPreStepBtn = new QPushButton(this);
    // Each arrow is as large as its default picture, which the style sheet draws as the button's
    // face.
    m_pPreStepBtn->setGeometry(QRect(QPoint(45, 345), m_pictures.preDefaultImage.size()));
    m_pPreStepBtn->setStyleSheet(arrowStyle(QStringLiteral("preBtn")));

    m_pNextStepBtn = new QPushButton(this);
    m_pNextStepBtn->setGeometry(QRect(QPoint(1129, 345), m_pictures.nextDefaultImage.size()));
    m_pNextStepBtn->setStyleSheet(arrowStyle(QStringLiteral("nextBtn")));

    // The buttons act on clicks alone: a clicked button would otherwise keep
    // the focus, and Return or Space would press it.
    for (QPushButton* button : {m_pOkStepBtn, m_pPreStepBtn, m_pNextStepBtn}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }

    // This comes last because initStep1 calls updateButtons, which uses all three buttons.
    initStep1();
}

void XSplashActivity::initConnections()
{
    connect(m_pTimer, &QTimer::timeout, this, &XSplashActivity::animationTimer);
    // The clicked flag is dropped, since the slots take no argument.
    connect(m_pOkStepBtn, &QPushButton::clicked, this, [this](bool) { okStepClick(); });
    connect(m_pPreStepBtn, &QPushButton::clicked, this, [this](bool) { preStepBtn(); });
    connect(m_pNextStepBtn, &QPushButton::clicked, this, [this](bool) { nextStepBtn(); });
}

void XSplashActivity::updateButtons()
{
    // m_nMaxStep is the furthest step reached, so the forward arrow shows only toward a step
    // already visited: back on step 1 after reaching step 2, it shows.
    switch (m_nStep) {
    case 1:
        m_pPreStepBtn->hide();
        m_pNextStepBtn->setVisible(m_nStep < m_nMaxStep);
        m_pOkStepBtn->setText(QStringLiteral("下一步"));
        break;
    case 2:
        m_pPreStepBtn->show();
        m_nMaxStep = std::max(m_nMaxStep, 2);
        m_pNextStepBtn->setVisible(2 < m_nMaxStep);
        m_pOkStepBtn->setText(QStringLiteral("下一步"));
        break;
    default:
        m_pPreStepBtn->show();
        m_nMaxStep = std::max(m_nMaxStep, 3);
        m_pNextStepBtn->hide();
        m_pOkStepBtn->setText(QStringLiteral("确认收纳文件"));
        break;
    }
    // The main button stays grey until the step's gesture is done; on step 3 it is always enabled.
    m_pOkStepBtn->setEnabled(m_bStepDone || m_nStep == 3);
}

void XSplashActivity::okStepClick()
{
    // Each advance re-initialises the next step's scene, which clears m_bStepDone; the last step
    // accepts the dialog instead.
    if (m_nStep == 1) {
        m_nMaxStep = 2;
        m_nStep = 2;
        initStep2();
    } else if (m_nStep == 2) {
        m_nMaxStep = 3;
        m_nStep = 3;
        initStep3();
    } else {
        accept();
    }
    updateButtons();
}

void XSplashActivity::preStepBtn()
{
    // Going back restarts the earlier step's scene, so its gesture must be done again; on step 1
    // only the buttons are refreshed.
    if (m_nStep == 2) {
        m_nStep = 1;
        initStep1();
    } else if (m_nStep == 3) {
        m_nStep = 2;
        initStep2();
    }
    updateButtons();
}

void XSplashActivity::nextStepBtn()
{
    // Moving forward by the arrow does not mark a step done; the step starts fresh.
    if (m_nStep == 1) {
        m_nStep = 2;
        initStep2();
    } else if (m_nStep == 2) {
        m_nStep = 3;
        initStep3();
    }
    updateButtons();
}

void XSplashActivity::animationTimer()
{
    // Any step other than 1 or 2 is animated as step 3.
    switch (m_nStep) {
    case 1:
        animateStep1();
        break;
    case 2:
        animateStep2();
        break;
    default:
        animateStep3();
        break;
    }
}

QPoint XSplashActivity::cursorPos() const
{
    // Where the window really is, not where the toolkit last heard it was.
    return QCursor::pos() - platformWindowOrigin(this);
}

void XSplashActivity::mousePressEvent(QMouseEvent* event)
{
    // The cursor is measured from the platform's window origin, as in cursorPos.
    const QPoint origin = platformWindowOrigin(this);
    const QPoint cursor = QCursor::pos() - origin;
    if (event->button() == Qt::LeftButton) {
        m_bLeftPressed = true;
        // A press in the top strip only moves the window; nothing below it is pressed.
        if (cursor.y() < XGuideScene::kDragStrip) {
            if (origin != pos()) {
                // Told where the window is, the toolkit moves it from there,
                // and takes a move to the place it wrongly had for a move.
                move(origin);
            }
            m_bWindowDragging = true;
            // The offset keeps the grab point under the pointer: origin (100, 50) and a press at
            // (300, 60) give (200, 10); with the pointer at (350, 80), the window moves to (150,
            // 70).
            m_dragOffset = event->globalPos() - origin;
            return;
        }
        // Once the step is done, presses no longer reach its scene.
        if (m_bStepDone) {
            return;
        }
        if (m_nStep == 1) {
            m_logoScene.press(cursor, event->globalPos());
        } else if (m_nStep == 2) {
            m_menuScene.pressMenuRow(cursor);
        } else {
            m_listsScene.press(cursor, event->globalPos());
        }
    } else if (event->button() == Qt::RightButton) {
        // The right button matters only on step 2, where the root is right-clicked.
        if (m_nStep == 2 && !m_bStepDone) {
            m_menuScene.pressRoot(cursor);
        }
    }
}

void XSplashActivity::mouseMoveEvent(QMouseEvent* event)
{
    // Only drags with the left button alone are followed, and only when this window saw the press.
    if (event->buttons() != Qt::LeftButton || !m_bLeftPressed) {
        return;
    }
    if (m_bWindowDragging) {
        move(event->globalPos() - m_dragOffset);
        return;
    }
    if (m_bStepDone) {
        return;
    }
    // Step 2 has no drag; on step 1, only a drag the logo scene began is followed.
    if (m_nStep == 1 && m_logoScene.isDragging()) {
        m_logoScene.drag(event->globalPos());
    } else if (m_nStep == 3) {
        m_listsScene.drag(event->globalPos());
    }
}

void XSplashActivity::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint cursor = cursorPos();
    if (event->button() == Qt::LeftButton) {
        if (m_bLeftPressed && !m_bStepDone) {
            if (m_nStep == 1 && m_logoScene.isDragging()) {
                // A drop that misses restarts step 1 through initStep1.
                if (m_logoScene.drop(cursor)) {
                    m_bStepDone = true;
                    finishStep1();
                } else {
                    initStep1();
                }
            } else if (m_nStep == 2 && m_menuScene.releaseMenuRow(cursor)) {
                m_bStepDone = true;
                finishStep2();
            }
        }
    } else if (event->button() == Qt::RightButton) {
        if (m_nStep == 2 && !m_bStepDone) {
            m_menuScene.releaseRoot(cursor);
        }
    }
    // Whatever the button, every drag ends on release.
    m_bLeftPressed = false;
    m_bWindowDragging = false;
    m_logoScene.endDrag();
    m_listsScene.endDrag();
}

void XSplashActivity::wheelEvent(QWheelEvent* event)
{
    // The event is accepted even when unused, so the wheel never reaches the parent.
    event->accept();
    if (m_nStep != 3) {
        return;
    }
    const QPoint angle = event->angleDelta();
    // Mostly horizontal turns are ignored: an angle delta of (120, 30) does not scroll.
    if (std::abs(angle.x()) > std::abs(angle.y())) {
        return;
    }
    const QPointF where = event->position();
    m_listsScene.wheel(QPoint(int(where.x()), int(where.y())), angle.y());
}

void XSplashActivity::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        writeLog(QStringLiteral("MyLog XSplashActivity Escape, process exit!"), LogLevel_Normal);
        // The writer is a thread of its own: the line is handed to the system
        // first, for a bounded time. Then the process ends at once, without
        // the exit handlers of the libraries it loaded.
        XLogManager::flush(kEscapeFlushMs);
        std::_Exit(0);
    }
    // Every other key, Enter included, does nothing here; no button takes the
    // focus, so none is pressed by a key either.
    event->ignore();
}

void XSplashActivity::paintEvent(QPaintEvent*)
{
    // Drawn back to front: the background, the prompt picture, the step texts, then the current
    // scene on top.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, m_pictures.bgImage);
    painter.drawImage(20, 12, m_pictures.promptImage);
    drawStepText(painter);
    switch (m_nStep) {
    case 1:
        paintStep1(painter);
        break;
    case 2:
        paintStep2(painter);
        break;
    default:
        paintStep3(painter);
        break;
    }
}

void XSplashActivity::drawStepText(QPainter& painter)
{
    static const char* const kTitles[3][2] = {
        {"整理文件 1/3", "选中/多选图标拖入收纳格，自动整理"},
        {"新建收纳格 2/3", "右键收纳格，在菜单中点击新建收纳格"},
        {"勾选设置初始收纳格 3/3", "勾选桌面文件进行收纳，让你的桌面更加整洁"},
    };
    // Clamps the step to 1..3 before indexing: 0 reads the first titles, 5 the last.
    const int index = std::max(1, std::min(m_nStep, 3)) - 1;
    // Saved and restored so the pen and fonts set here don't carry into the scene painting that
    // follows.
    painter.save();
    painter.setPen(QColor(255, 255, 255, 255));
    const struct
    {
        QFont font;
        const char* text;
        int baseline;
    } lines[2] = {
        {QFont(QStringLiteral("Microsoft YaHei"), 16, 75), kTitles[index][0], 529},
        {QFont(QStringLiteral("Microsoft YaHei"), 12), kTitles[index][1], 562},
    };
    for (const auto& line : lines) {
        painter.setFont(line.font);
        const QString text = QString::fromUtf8(line.text);
        // Centred on the window: the width minus the text's advance, halved and truncated.
        const int x = int((width() - painter.fontMetrics().horizontalAdvance(text)) * 0.5);
        painter.drawText(x, line.baseline, text);
    }
    painter.restore();
}

// Step 1: drag the logo onto the root node.

void XSplashActivity::initStep1()
{
    // Each init restarts its scene, clears m_bStepDone, refreshes the buttons and schedules a
    // repaint.
    m_logoScene.init();
    m_bStepDone = false;
    updateButtons();
    update();
}

void XSplashActivity::finishStep1()
{
    // Because m_bStepDone is set, updateButtons then enables the main button.
    m_logoScene.finish();
    m_bStepDone = true;
    updateButtons();
    update();
}

void XSplashActivity::animateStep1()
{
    // Called on every timer tick while step 1 shows.
    m_logoScene.animate(m_bStepDone);
}

void XSplashActivity::paintStep1(QPainter& painter)
{
    // The scene also learns whether the window is being dragged.
    m_logoScene.paint(painter, m_bStepDone, m_bWindowDragging);
}

// Step 2: right-click the root, then the menu picture's first row.

void XSplashActivity::initStep2()
{
    m_menuScene.init();
    m_bStepDone = false;
    updateButtons();
    update();
}

void XSplashActivity::finishStep2()
{
    m_menuScene.finish();
    m_bStepDone = true;
    updateButtons();
    update();
}

void XSplashActivity::animateStep2()
{
    m_menuScene.animate(m_bStepDone);
}

void XSplashActivity::paintStep2(QPainter& painter)
{
    m_menuScene.paint(painter, m_bStepDone);
}

// Step 3: the three list boxes slide in.

void XSplashActivity::initStep3()
{
    m_listsScene.init();
    // Step 3 has no finish: nothing sets m_bStepDone on it, and updateButtons enables the main
    // button there regardless.
    m_bStepDone = false;
    updateButtons();
    update();
}

void XSplashActivity::animateStep3()
{
    // Called on every timer tick while step 3 shows.
    m_listsScene.animate();
}

void XSplashActivity::paintStep3(QPainter& painter)
{
    m_listsScene.paint(painter);
}
