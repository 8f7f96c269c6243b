// The main window's close order, in a process of its own (the log closes for
// good).
//   windowclose DATAROOT MARKERDIR
// Shows the window, ends it on SIGTERM as the program does, and runs one save
// that is still in hand when the close begins, with two more jobs queued
// behind it. Prints "job started" once the save runs. The save waits for the
// close to begin, writes config.json and logs "slow save finished" (and waits
// for that line to reach the file); a queued
// job that runs writes MARKERDIR/queued-<n>. After the event loop ends it logs
// "logged after close" and prints "loop left".
#include "cells/datarootpaths.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "platform/platformsessionwatcher.h"
#include "window/widget.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> g_closeBegun{false};

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class CloseSpy : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            g_closeBegun = true;
        }
        return false;
    }
};

class SlowSave : public XFileThreadItem
{
public:
    explicit SlowSave(Widget* window) : XFileThreadItem(window, OType_SaveConfigJson)
    {
        setConfigJson("{\"saved\": \"in hand\"}");
    }
    void run() override
    {
        say("job started");
        for (int i = 0; i < 4000 && !g_closeBegun; ++i) {
            QThread::msleep(5);
        }
        // Long enough for the close to be well into stopping the engine.
        QThread::msleep(300);
        XFileThreadItem::run();
        writeLog("slow save finished", LogLevel_Normal);
        // Lines still queued when the log closes are lost by design; the job
        // stays in hand until its line is on disk, which it only gets to
        // while the log is open.
        for (int i = 0; i < 1000 && !lineWritten("slow save finished"); ++i) {
            QThread::msleep(5);
        }
    }

private:
    static bool lineWritten(const QByteArray& line)
    {
        XLogManager* log = XLogManager::instance();
        if (!log || !log->getFile()) {
            return false;
        }
        QFile file(log->getFile()->fileName());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
    }
};

class MarkerJob : public XFileThreadItem
{
public:
    MarkerJob(Widget* window, QString path) : XFileThreadItem(window, OType_None), m_path(path) {}
    void run() override
    {
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        writeLog("queued job ran", LogLevel_Normal);
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 3) {
        std::fprintf(stderr, "usage: windowclose DATAROOT MARKERDIR\n");
        return 2;
    }
    g_userFilePath = app.arguments().at(1);
    const QString markers = app.arguments().at(2);

    Widget window(false, 0);
    CloseSpy spy;
    window.installEventFilter(&spy);
    PlatformSessionWatcher watcher;
    QObject::connect(&watcher, &PlatformSessionWatcher::sigEndRequested, &window, &QWidget::close);
    window.show();

    XNodeFileManager::appendItem(new SlowSave(&window));
    XNodeFileManager::appendItem(new MarkerJob(&window, markers + "/queued-1"));
    XNodeFileManager::appendItem(new MarkerJob(&window, markers + "/queued-2"));

    const int result = app.exec();
    writeLog("logged after close", LogLevel_Normal);
    say("loop left");
    return result;
}
