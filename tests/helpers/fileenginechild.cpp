// A second process for the file engine's tests.
//   fileenginechild save-loop DATAROOT  saves config.json through the real save
//       job over and over, one save at a time, until it is killed; prints
//       "ready" once the first save is on disk.
//   fileenginechild exit DATAROOT  queues one save and the exit job, and ends
//       with what the event loop returns.
#include "cells/datarootpaths.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

namespace {

XFileThreadItem* saveJob(int generation)
{
    // Sizes vary so that a kill lands at many different points of a write.
    const int length = 200000 + int(QRandomGenerator::global()->bounded(800000));
    QJsonObject object;
    object["generation"] = generation;
    object["length"] = length;
    object["payload"] = QString(length, QChar(0x6587)); // three bytes each in UTF-8
    auto* item = new XFileThreadItem(nullptr, OType_SaveConfigJson);
    item->oType = OType_SaveConfigJson; // no main window in this process
    item->setConfigJson(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return item;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: fileenginechild save-loop|exit DATAROOT\n");
        return 2;
    }
    g_userFilePath = args.at(2);

    if (args.at(1) == "exit") {
        XNodeFileManager::appendItem(saveJob(1));
        auto* exitJob = new XFileThreadItem(nullptr, OType_SafeExitProcess);
        exitJob->oType = OType_SafeExitProcess;
        XNodeFileManager::appendItem(exitJob);
        const int code = app.exec();
        XNodeFileManager::releaseInstance();
        return code;
    }

    int generation = 0;
    bool ready = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (XNodeFileManager::isBusy()) {
            return;
        }
        if (generation > 0 && !ready) {
            std::printf("ready\n");
            std::fflush(stdout);
            ready = true;
        }
        XNodeFileManager::appendItem(saveJob(++generation));
    });
    timer.start(0);
    return app.exec();
}
