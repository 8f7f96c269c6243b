#include "support/testenv.h"

#include "platform/inputregion.h"
#include "platform/iswindow.h"

#include <QWidget>

// Without an X server the window calls must be harmless: the main window's
// widget tests run on the offscreen platform.
class TestPlatformWindowOffscreen : public QObject
{
    Q_OBJECT

private slots:
    void withoutXServer()
    {
        QWidget window;
        window.show();
        QVERIFY(platformSetInputRegion(&window, QRegion(0, 0, 10, 10)));
        QVERIFY(platformSetInputRegion(&window, QRegion()));
        QVERIFY(!platformIsWindow(window.winId()));
        QVERIFY(!platformSetInputRegion(nullptr, QRegion()));
    }
};

FENROT_TEST_MAIN(TestPlatformWindowOffscreen)
#include "tst_platformwindowoffscreen.moc"
