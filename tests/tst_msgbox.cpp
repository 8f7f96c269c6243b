/*
 * Exercises the two message box dialogs and the focus-reporting line edit through Qt Test slots.
 * Each dialog test builds a box and runs it modally with runBox. A zero-delay timer inside the
 * box's own event loop waits until the box is shown and centred on the primary screen, runs the
 * test's interaction, then closes anything left open, and the assertions follow once exec()
 * returns. The helpers list the visible buttons left to right with their captions, send mouse
 * input through the box's window, and rebuild the nine-piece reference image that drawNinePatch
 * output is compared against pixel by pixel. Each _data slot feeds the rows of the test of the
 * same name.
 */
#include "support/testenv.h"

#include "dialogs/xlineedit.h"
#include "dialogs/xmsgautobox.h"
#include "dialogs/xmsgbox.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

using namespace fenrot::test;

namespace {

// Top-left point that centres a widget of the given size on the primary screen, with integer
// halving: a 1920x1080 screen at the origin and a 222x122 box give (849, 479). runBox waits for
// the box to reach this position, and the centring test compares against it.
QPoint screenCentredPos(const QSize& size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint(screen.x() + (screen.width() - size.width()) / 2,
                  screen.y() + (screen.height() - size.height()) / 2);
}

// The visible buttons of a box, left to right.
QList<QPushButton*> visibleButtons(QDialog* box)
{
    QList<QPushButton*> buttons;
    // isVisibleTo(box) asks whether the button would show once the box is shown, so this works on
    // a box that was never shown, as in autoBoxSizedToText. findChildren gives no positional
    // order, hence the sort by x, which assumes a single row.
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(box)) {
            buttons.append(button);
        }
    }
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

// Captions in the order given, so a comparison against a list also checks left-to-right order.
QStringList captions(const QList<QPushButton*>& buttons)
{
    QStringList texts;
    for (QPushButton* button : buttons) {
        texts.append(button->text());
    }
    return texts;
}

// Runs the box modally; once it is on screen and has been centred by its
// first paint, `interact` runs inside the box's event loop. A box that is
// still open afterwards is closed with -1, so a failing test never hangs.
int runBox(QDialog* box, const std::function<void()>& interact)
{
    // The timer is queued before exec() and fires once exec() runs the box's own event loop, so
    // the interaction happens while the box is modal. The box is the context object, so the call
    // is dropped if the box goes first. qWaitFor keeps processing events for up to 5000 ms; if the
    // box never reaches the centred position, the interaction is skipped and the test then fails
    // on its comparisons rather than hanging.
    QTimer::singleShot(0, box, [box, interact] {
        const bool shown = QTest::qWaitFor(
            [box] { return box->isVisible() && box->pos() == screenCentredPos(box->size()); },
            5000);
        if (shown) {
            interact();
        }
        // Interactions that already closed the box skip this; otherwise exec() returns -1, which
        // matches no expected result code.
        if (box->isVisible()) {
            box->done(-1);
        }
    });
    box->setModal(true);
    return box->exec();
}

// The third argument is a type for XMsgBox and a mode for XMsgAutoBox. Returning a QDialog lets a
// data row choose either kind; closingButtons casts back only when autoBox is false.
std::unique_ptr<QDialog> makeBox(bool autoBox, QWidget* parent, int typeOrMode,
                                 const QString& text = QStringLiteral("是否继续?"))
{
    if (autoBox) {
        return std::make_unique<XMsgAutoBox>(parent, text, typeOrMode);
    }
    return std::make_unique<XMsgBox>(parent, text, typeOrMode);
}

// Mouse input through the box's window, so held buttons add up as on a real
// pointer.
void pointer(QDialog* box, QEvent::Type type, Qt::MouseButton button, const QPoint& global)
{
    // windowHandle() is only non-null once the box is shown, so this is called from inside a
    // runBox interaction. The global point is mapped into window coordinates; any type other than
    // press or release is sent as a move, and the button argument is then unused.
    QWindow* window = box->windowHandle();
    const QPoint local = window->mapFromGlobal(global);
    if (type == QEvent::MouseButtonPress) {
        QTest::mousePress(window, button, Qt::NoModifier, local);
    } else if (type == QEvent::MouseButtonRelease) {
        QTest::mouseRelease(window, button, Qt::NoModifier, local);
    } else {
        QTest::mouseMove(window, local);
    }
}

// The picture as nine pieces, each cut out, scaled unsmoothed to its place
// and drawn unscaled: the box's background must match it pixel for pixel.
QImage stretchedPieces(const QPixmap& pixmap, int a, int b, int width, int height)
{
    // a and b are the corner width and height. Corners are copied at their own size, edges
    // stretched along one axis and the centre along both, with FastTransformation so no
    // neighbouring colours blend. Example: a 20x20 picture, a = b = 5 and a 100x60 target give
    // midW 90 and midH 50, so the 10x5 top edge becomes 90x5 at (5, 0).
    const int pw = pixmap.width();
    const int ph = pixmap.height();
    const auto piece = [&](int x, int y, int w, int h, int toW, int toH) {
        return pixmap.copy(x, y, w, h)
            .scaled(toW, toH, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    const int midW = width - 2 * a;
    const int midH = height - 2 * b;
    // Same format as the image drawNinePatch paints into in ninePatchMatchesStretchedPieces, so
    // raw pixel() values compare directly.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawPixmap(0, 0, pixmap.copy(0, 0, a, b));
    p.drawPixmap(a, 0, piece(a, 0, pw - 2 * a, b, midW, b));
    p.drawPixmap(width - a, 0, pixmap.copy(pw - a, 0, a, b));
    p.drawPixmap(0, b, piece(0, b, a, ph - 2 * b, a, midH));
    p.drawPixmap(a, b, piece(a, b, pw - 2 * a, ph - 2 * b, midW, midH));
    p.drawPixmap(width - a, b, piece(pw - a, b, a, ph - 2 * b, a, midH));
    p.drawPixmap(0, height - b, pixmap.copy(0, ph - b, a, b));
    p.drawPixmap(a, height - b, piece(a, ph - b, pw - 2 * a, b, midW, b));
    p.drawPixmap(width - a, height - b, pixmap.copy(pw - a, ph - b, a, b));
    return image;
}

} // namespace

// Qt Test runs each slot as a test; a slot with a matching _data slot runs once per row that slot
// adds.
class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void buttonsByType_data();
    void buttonsByType();
    void closingButtons_data();
    void closingButtons();
    void autoBoxSizedToText_data();
    void autoBoxSizedToText();
    void centredOnPrimaryScreenAndDraggable_data();
    void centredOnPrimaryScreenAndDraggable();
    void ninePatchKeepsCorners();
    void ninePatchMatchesStretchedPieces_data();
    void ninePatchMatchesStretchedPieces();
    void lineEditReportsFocusAfterBase();
};

void TestMsgBox::buttonsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("expected");

    // Type 2 gives OK alone and type 4 Retry and Cancel; each of the looped types 0, 1, 3 and 7
    // gives OK and Cancel.
    QTest::newRow("2: OK alone") << 2 << QStringList{"确定"};
    QTest::newRow("4: Retry, Cancel") << 4 << QStringList{"重试", "取消"};
    for (int type : {0, 1, 3, 7}) {
        QTest::addRow("%d: OK, Cancel", type) << type << QStringList{"确定", "取消"};
    }
}

void TestMsgBox::buttonsByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, expected);

    // The box lives on the stack, so button pointers captured during the interaction stay valid
    // for the checks after exec() returns.
    XMsgBox box(nullptr, "短消息", type);
    QList<QPushButton*> buttons;
    runBox(&box, [&] { buttons = visibleButtons(&box); });
    QCOMPARE(captions(buttons), expected);
    // Every type gives the same fixed 222x122 box and 72x26 buttons placed no higher than the
    // label's bottom edge.
    QCOMPARE(box.size(), QSize(222, 122));
    const QLabel* label = box.findChild<QLabel*>();
    for (QPushButton* button : buttons) {
        QCOMPARE(button->size(), QSize(72, 26));
        QVERIFY(button->y() >= label->geometry().bottom());
    }
    if (type == 2) {
        // Alone in its row, with all the row's stretch, it sits centred in it.
        const QRect row = box.layout()->itemAt(1)->geometry();
        // One pixel of slack allows for integer halving when centring in a row of odd width; the
        // message shows the button's x.
        QVERIFY2(qAbs(buttons.first()->geometry().center().x() - row.center().x()) <= 1,
                 qPrintable(QString::number(buttons.first()->x())));
    }
}

void TestMsgBox::closingButtons_data()
{
    QTest::addColumn<bool>("autoBox");
    QTest::addColumn<int>("type");
    // result is the expected exec() code; retry is what XMsgBox::isRetry must report afterwards.
    QTest::addColumn<QString>("press"); // a caption, or "Escape"
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("retry");

    QTest::newRow("Retry") << false << 4 << "重试" << int(QDialog::Accepted) << true;
    QTest::newRow("Cancel beside Retry") << false << 4 << "取消" << int(QDialog::Rejected) << false;
    QTest::newRow("Escape with Retry offered")
        << false << 4 << "Escape" << int(QDialog::Rejected) << false;
    QTest::newRow("OK alone") << false << 2 << "确定" << int(QDialog::Accepted) << false;
    QTest::newRow("OK beside Cancel") << false << 0 << "确定" << int(QDialog::Accepted) << false;
    QTest::newRow("Cancel beside OK") << false << 0 << "取消" << int(QDialog::Rejected) << false;
    QTest::newRow("auto: OK alone") << true << 2 << "确定" << int(QDialog::Accepted) << false;
    QTest::newRow("auto: Cancel") << true << 0 << "取消" << int(QDialog::Rejected) << false;
    QTest::newRow("auto: Escape") << true << 2 << "Escape" << int(QDialog::Rejected) << false;
}

void TestMsgBox::closingButtons()
{
    QFETCH(bool, autoBox);
    QFETCH(int, type);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(bool, retry);

    std::unique_ptr<QDialog> box = makeBox(autoBox, nullptr, type);
    bool pressed = false;
    // pressed shows that a button with the caption was found. Without it, a missing caption would
    // only surface as the -1 from runBox's fallback close.
    const int code = runBox(box.get(), [&] {
        if (press == "Escape") {
            QTest::keyClick(box.get(), Qt::Key_Escape);
            pressed = true;
            return;
        }
        for (QPushButton* button : visibleButtons(box.get())) {
            if (button->text() == press) {
                QTest::mouseClick(button, Qt::LeftButton);
                pressed = true;
            }
        }
    });
    QVERIFY(pressed);
    QCOMPARE(code, result);
    // The cast is valid because makeBox built an XMsgBox when autoBox is false; isRetry is checked
    // only on that kind.
    if (!autoBox) {
        QCOMPARE(static_cast<XMsgBox*>(box.get())->isRetry(), retry);
    }
}

void TestMsgBox::autoBoxSizedToText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");

    // Mode 2 gives OK alone; modes 0 and 1 give OK and Cancel.
    QTest::newRow("empty") << QString() << 2;
    QTest::newRow("one character") << "好" << 2;
    QTest::newRow("narrow label, OK left of centre") << "文件操作失败" << 2;
    QTest::newRow("long line")
        << "无法移动文件:/home/user/Desktop/一个很长很长的文件名字用来撑宽消息框.txt" << 2;
    QTest::newRow("three lines") << "第一行\n第二行\n第三行" << 2;
    QTest::newRow("two buttons, short") << "确定删除吗?" << 0;
    QTest::newRow("two buttons, long")
        << "这个存储格子里还有文件,解散之后文件会放回桌面,是否继续?" << 1;
}

void TestMsgBox::autoBoxSizedToText()
{
    QFETCH(QString, text);
    QFETCH(int, mode);

    // The box is never shown, so the constructor must have settled the label and button geometry
    // itself.
    XMsgAutoBox box(nullptr, text, mode);
    const QLabel* label = box.findChild<QLabel*>();
    const int lw = label->width();
    const int lh = label->height();
    // The box is the label plus a 20-pixel margin each side, at least 184 wide, and the label plus
    // 86, at least 92 tall. A 120x20 label gives 184x106, since 160 is below 184 and 106 above 92.
    const int w = std::max(lw + 40, 184);
    const int h = std::max(lh + 86, 92);
    QCOMPARE(box.size(), QSize(w, h));
    QCOMPARE(label->geometry(), QRect(20, 20, lw, lh));

    const QList<QPushButton*> buttons = visibleButtons(&box);
    if (mode == 2) {
        QCOMPARE(captions(buttons), QStringList{"确定"});
        // A lone OK is centred under the label rather than the box, 20 pixels below it. lw 120
        // gives x 44; a label narrower than the button, say lw 40, gives x 4, left of the box's
        // centre.
        QCOMPARE(buttons[0]->geometry(), QRect(20 + (lw - 72) / 2, lh + 40, 72, 26));
    } else {
        QCOMPARE(captions(buttons), (QStringList{"确定", "取消"}));
        // Each button is centred in its half of the box: w 184 gives x 10 and 102.
        QCOMPARE(buttons[0]->geometry(), QRect((w / 2 - 72) / 2, lh + 40, 72, 26));
        QCOMPARE(buttons[1]->geometry(), QRect(w / 2 + (w / 2 - 72) / 2, lh + 40, 72, 26));
    }
    if (text.count('\n') == 2) {
        XMsgAutoBox oneLine(nullptr, "第一行", mode);
        // Three lines must add more than a whole one-line label's height to the box, so extra
        // lines grow it rather than being clipped.
        QVERIFY(box.height() > oneLine.height() + oneLine.findChild<QLabel*>()->height());
    }
}

void TestMsgBox::centredOnPrimaryScreenAndDraggable_data()
{
    QTest::addColumn<bool>("autoBox");
    QTest::newRow("XMsgBox") << false;
    QTest::newRow("XMsgAutoBox") << true;
}

// Positions are only recorded inside the interaction and compared after exec() returns. A failing
// QVERIFY inside the lambda returns from the lambda only, and runBox then closes the box.
void TestMsgBox::centredOnPrimaryScreenAndDraggable()
{
    QFETCH(bool, autoBox);

    // The parent lies off the primary screen; the box still centres on it.
    QWidget parent;
    parent.setGeometry(3000, 2000, 300, 200);
    parent.show();
    std::unique_ptr<QDialog> box = makeBox(autoBox, &parent, 2);
    QDialog* b = box.get();

    QPoint centred;
    QPoint afterLeftDrag;
    QPoint afterBothHeld;
    QPoint afterRightReleased;
    QPoint afterRightDrag;
    QPoint afterRepaint;
    runBox(b, [&] {
        centred = b->pos();
        const QPoint grab = b->mapToGlobal(QPoint(12, 8)); // on the surface, off the buttons
        pointer(b, QEvent::MouseButtonPress, Qt::LeftButton, grab);
        pointer(b, QEvent::MouseMove, Qt::NoButton, grab + QPoint(40, 30));
        // The move is applied through event processing, so the test waits up to 2000 ms for it.
        QVERIFY(QTest::qWaitFor([&] { return b->pos() != centred; }, 2000));
        afterLeftDrag = b->pos();

        // Left and right held together: no move.
        pointer(b, QEvent::MouseButtonPress, Qt::RightButton, grab + QPoint(40, 30));
        pointer(b, QEvent::MouseMove, Qt::NoButton, grab + QPoint(70, 50));
        afterBothHeld = b->pos();

        // Releasing the right button ends the drag although left is held.
        pointer(b, QEvent::MouseButtonRelease, Qt::RightButton, grab + QPoint(70, 50));
        pointer(b, QEvent::MouseMove, Qt::NoButton, grab + QPoint(90, 70));
        afterRightReleased = b->pos();
        pointer(b, QEvent::MouseButtonRelease, Qt::LeftButton, grab + QPoint(90, 70));

        // The right button alone does not drag.
        const QPoint at = b->mapToGlobal(QPoint(12, 8));
        pointer(b, QEvent::MouseButtonPress, Qt::RightButton, at);
        pointer(b, QEvent::MouseMove, Qt::NoButton, at + QPoint(25, 25));
        pointer(b, QEvent::MouseButtonRelease, Qt::RightButton, at + QPoint(25, 25));
        afterRightDrag = b->pos();

        // Only the first paint after exec() centres.
        b->repaint();
        afterRepaint = b->pos();
        // Closing here spares runBox its fallback; exec()'s return value is not needed.
        b->reject();
    });
    // The box's size is unchanged by the drags, so this recomputes the centre the first paint
    // aimed for.
    QCOMPARE(centred, screenCentredPos(b->size()));
    QCOMPARE(afterLeftDrag, centred + QPoint(40, 30));
    QCOMPARE(afterBothHeld, afterLeftDrag);
    QCOMPARE(afterRightReleased, afterLeftDrag);
    QCOMPARE(afterRightDrag, afterLeftDrag);
    QCOMPARE(afterRepaint, afterLeftDrag);
}

void TestMsgBox::ninePatchKeepsCorners()
{
    // A 20x20 fixture: 5-pixel corners, edges and centre each in one colour.
    const QColor tl(Qt::red), tr(Qt::darkRed), bl(Qt::darkGreen), br(Qt::darkBlue);
    const QColor top(Qt::green), bottom(Qt::yellow), left(Qt::cyan), right(Qt::magenta);
    const QColor centre(Qt::blue);
    // Fully covered by the centre fill below. The corners are painted last, so they overwrite the
    // edge strips where they overlap.
    QImage source(20, 20, QImage::Format_ARGB32);
    {
        QPainter p(&source);
        p.fillRect(0, 0, 20, 20, centre);
        p.fillRect(5, 0, 10, 5, top);
        p.fillRect(5, 15, 10, 5, bottom);
        p.fillRect(0, 5, 5, 10, left);
        p.fillRect(15, 5, 5, 10, right);
        p.fillRect(0, 0, 5, 5, tl);
        p.fillRect(15, 0, 5, 5, tr);
        p.fillRect(0, 15, 5, 5, bl);
        p.fillRect(15, 15, 5, 5, br);
    }
    XMsgAutoBox box(nullptr, "x", 2);
    QImage target(100, 60, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        // Corners stay 5x5; edges and centre stretch across x 5..94 and y 5..54 of the 100x60
        // target.
        box.drawNinePatch(&p, QPixmap::fromImage(source), 5, 5, 100, 60);
    }
    // The first and last pixel of each region, so an off-by-one at any seam changes one of the
    // sampled colours.
    const struct
    {
        QPoint at;
        QColor colour;
    } expected[] = {
        {{0, 0}, tl},       {{4, 4}, tl},      {{5, 5}, centre}, {{5, 0}, top},
        {{94, 4}, top},     {{95, 0}, tr},     {{99, 4}, tr},    {{0, 5}, left},
        {{4, 54}, left},    {{99, 30}, right}, {{95, 5}, right}, {{50, 30}, centre},
        {{94, 54}, centre}, {{0, 55}, bl},     {{4, 59}, bl},    {{5, 55}, bottom},
        {{94, 59}, bottom}, {{95, 55}, br},    {{99, 59}, br},
    };
    for (const auto& e : expected) {
        // Exact colour equality relies on unsmoothed scaling leaving no blended pixels between
        // one-colour regions.
        QVERIFY2(target.pixelColor(e.at) == e.colour,
                 qPrintable(QString("at %1,%2: %3 instead of %4")
                                .arg(e.at.x())
                                .arg(e.at.y())
                                .arg(target.pixelColor(e.at).name(), e.colour.name())));
    }

    // A missing image draws nothing.
    QImage untouched(100, 60, QImage::Format_ARGB32);
    untouched.fill(Qt::transparent);
    {
        QPainter p(&untouched);
        // A null QPixmap stands for a missing image.
        box.drawNinePatch(&p, QPixmap(), 5, 5, 100, 60);
    }
    QCOMPARE(untouched.pixelColor(50, 30), QColor(Qt::transparent));
}

void TestMsgBox::ninePatchMatchesStretchedPieces_data()
{
    QTest::addColumn<bool>("noise"); // random pixels, so any shifted sample shows
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("smoothPainter");

    // Each size runs on the resource picture and on noise; the extra row for each turns smoothing
    // on in the painter.
    for (bool noise : {false, true}) {
        const char* image = noise ? "noise" : "background";
        // Narrower and shorter than the image, its own size, one pixel more,
        // a text box, a long line and an odd size larger both ways.
        for (const QSize size : {QSize(184, 92), QSize(222, 122), QSize(223, 123), QSize(340, 105),
                                 QSize(1366, 92), QSize(601, 317)}) {
            QTest::addRow("%s %dx%d", image, size.width(), size.height()) << noise << size << false;
        }
        QTest::addRow("%s, smoothing painter", image) << noise << QSize(601, 317) << true;
    }
}

void TestMsgBox::ninePatchMatchesStretchedPieces()
{
    QFETCH(bool, noise);
    QFETCH(QSize, size);
    QFETCH(bool, smoothPainter);

    // Loaded from the Qt resource system; a null image would mean the resource is missing from the
    // build.
    QImage source(":/images/imgs/msg_bg.png");
    QVERIFY(!source.isNull());
    if (noise) {
        // The fixed seed gives the same noise on every run, so a failure reproduces.
        QRandomGenerator random(7);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                source.setPixel(x, y, random.generate());
            }
        }
    }
    const QPixmap pixmap = QPixmap::fromImage(source);
    XMsgAutoBox box(nullptr, "x", 2);
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smoothPainter);
        box.drawNinePatch(&p, pixmap, 5, 5, size.width(), size.height());
        QCOMPARE(p.testRenderHint(QPainter::SmoothPixmapTransform), smoothPainter);
    }
    const QImage expected = stretchedPieces(pixmap, 5, 5, size.width(), size.height());
    // Stops at the first differing pixel and reports both values in hexadecimal.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                QFAIL(qPrintable(QString("at %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(drawn.pixel(x, y), 8, 16)
                                     .arg(expected.pixel(x, y), 8, 16)));
            }
        }
    }
}

void TestMsgBox::lineEditReportsFocusAfterBase()
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* edit = new XLineEdit(&host);
    auto* other = new QLineEdit(&host);
    layout->addWidget(edit);
    layout->addWidget(other);
    QStringList events;
    Qt::FocusReason outReason = Qt::NoFocusReason;
    // QVERIFY inside these handlers returns from the handler only; the checks on events and
    // outReason after the focus changes carry the test.
    connect(edit, &QLineEdit::editingFinished, this, [&] { events << "editingFinished"; });
    connect(edit, &XLineEdit::focusIn, this, [&](QFocusEvent* e) {
        QVERIFY(e && e->gotFocus());
        events << "focusIn";
    });
    connect(edit, &XLineEdit::focusOut, this, [&](QFocusEvent* e) {
        QVERIFY(e && e->lostFocus());
        outReason = e->reason();
        events << "focusOut";
    });

    host.show();
    host.activateWindow();
    // Focus events are delivered only to an active window, so setFocus would report nothing before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&host));

    edit->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, "abc");
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    // focusOut must follow editingFinished, so XLineEdit emits it after the base QLineEdit has
    // handled the focus loss; the exact list also shows each signal fired once.
    QCOMPARE(events, (QStringList{"focusIn", "editingFinished", "focusOut"}));
    QCOMPARE(outReason, Qt::TabFocusReason);
}

FENROT_TEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
