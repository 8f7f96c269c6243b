// The main window as the program runs it, over a data root whose config.json
// holds one empty cell; dissolves that cell (the confirmation answered with
// its OK button) and ends as the program's main ends after its event loop.
//
//   removelastcell mainhandle:WID DATAROOT
//
// Exits with what the event loop returned. Started from a copy of its own,
// so its log and the backups beside it stay in that copy's folder.
#include "support/widgetstate.h"

#include "app/hosthandle.h"
#include "cells/datarootpaths.h"
#include "cells/xhexagontree.h"
#include "dialogs/xmsgbox.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "window/widget.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

using fenrot::test::WidgetState;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: removelastcell mainhandle:WID DATAROOT\n");
        return 2;
    }
    g_userFilePath = args.at(2);

    auto window = std::make_unique<Widget>(false, parseHostHandle(args));
    if (WidgetState(*window).xHexagonTreeList().size() != 1) {
        std::fprintf(stderr, "removelastcell: config.json must hold one cell\n");
        return 3;
    }
    window->show();

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<XMsgBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == QStringLiteral("确定")) {
                button->click();
                return;
            }
        }
    });
    answer.start(20);
    QTimer::singleShot(0, [&window] {
        window->removeNode(WidgetState(*window).xHexagonTreeList().first()->getRootNode());
    });

    const int result = app.exec();
    XNodeFileManager::releaseInstance();
    XLogManager::releaseInstance();
    window.reset();
    return result;
}
