#include "app/dataroot.h"
#include "app/desktopattachment.h"
#include "app/firstpaintprobe.h"
#include "app/firstrun.h"
#include "app/hosthandle.h"
#include "app/singleinstance.h"
#include "app/startupwarmup.h"
#include "app/stylesheet.h"
#include "engine/leftovers.h"
#include "log/xlogmanager.h"
#include "platform/crashhandler.h"
#include "platform/filenamecodec.h"
#include "platform/fontsubstitution.h"
#include "platform/glintegration.h"
#include "platform/platformsessionwatcher.h"
#include "window/widget.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    platformSkipGlIntegration();
    // Destroyed last: every return below detaches the segment first.
    QApplication app(argc, argv);
    // Before the first path is read: every name the file system holds must
    // come back to the same file.
    platformUseFileNameCodec();
    platformSettleGlIntegration();
    const QStringList arguments = QCoreApplication::arguments();
    installFontSubstitutions();
    SingleInstance instance;

    if (!initDataRoot(QCoreApplication::applicationDirPath())) {
        return 0;
    }
    if (!instance.claim()) {
        return 0;
    }
    instance.fillSegment();
    const StartupWarmup warmup;
    removeLeftovers();

    platformInstallCrashHandler();
    applyStyleSheet(":/qss/app.qss");

    bool createDefNode = true;
    const FirstRunLists firstRun = runFirstRun(&createDefNode);

    const int hostHandle = parseHostHandle(arguments);
    auto window = std::make_unique<Widget>(createDefNode, hostHandle, nullptr);
    makeStartingCells(window.get(), firstRun);

    PlatformSessionWatcher watcher;
    QObject::connect(&watcher, &PlatformSessionWatcher::sigEndRequested, window.get(),
                     &QWidget::close);
    FirstPaintProbe::installIfRequested(window.get());
    window->show();
    attachToDesktop(window.get(), &watcher);

    const int result = app.exec();

    instance.releaseName();
    // The window's close stops both already; an event loop left by the file
    // engine's exit job has not. The worker must be idle before the window it
    // calls into goes.
    window->stopFileEngine();
    XLogManager::releaseInstance();
    window.reset();
    instance.releaseSegment();
    return result;
}
