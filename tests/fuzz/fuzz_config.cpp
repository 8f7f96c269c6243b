// libFuzzer target for the config.json reader. Each input is loaded as
// config.json into the main window; whatever loads must save as a JSON array
// in the toolkit's own indented form of its values, and that text must load
// into cells that save to the very same text.

#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/datarootpaths.h"
#include "cells/nodekeymaps.h"
#include "cells/xhexagontree.h"
#include "log/xlogmanager.h"
#include "window/widget.h"
#include "window/xconfigdocument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QReadLocker>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using fenrot::test::WidgetState;

namespace {

Widget* g_window = nullptr;

QString configDir()
{
    return g_userFilePath + "/" + g_configDirName;
}

// Loads text as config.json and returns what a save would write.
QByteArray loadAndSave(const QByteArray& text)
{
    QFile file(configDir() + "/" + g_configFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write config.json\n");
        std::abort();
    }
    file.close();
    g_window->initConfig();
    QByteArray saved;
    {
        QReadLocker locker(&WidgetState(*g_window).rwLock());
        saved = XConfigDocument::toJson(WidgetState(*g_window).xHexagonTreeList());
    }
    qDeleteAll(WidgetState(*g_window).xHexagonTreeList());
    WidgetState(*g_window).xHexagonTreeList().clear();
    QMutexLocker locker(&g_nodeMapMutex);
    g_nodeRealNameMap.clear();
    g_nodeFullPathMap.clear();
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fenrot::test::TestEnv::prepare();
    // Never destroyed: libFuzzer leaves through exit(), and a static
    // application torn down among the other statics crashes.
    new QApplication(*argc, *argv);
    fenrot::test::TestEnv::instance().applyDataRoot();
    // Millions of log lines would only fill the disk; they are dropped.
    XLogManager::releaseInstance();
    QDir(configDir()).removeRecursively();
    g_window = new Widget(false, 0);
    // Qt and fontconfig set up their caches on first use and never free a
    // few blocks of them; that first use happens here, outside any input.
    const char* warmUp =
        "[{\"rootNode\":{\"nodeKey\":\"r\",\"isRootNode\":true,\"viewText\":\"w\","
        "\"nodeBorderPtr\":{\"pLeftNode\":\"m\"}},\"treeMember\":[{\"nodeKey\":\"m\","
        "\"viewText\":\"m.txt\",\"fullpath\":\"/config/w/m.txt\"},{\"nodeKey\":\"s\"}]}]";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(warmUp), std::strlen(warmUp));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Folders that an input's cells made would become cells of the next one.
    QDir(configDir()).removeRecursively();
    QDir().mkpath(configDir());

    const QByteArray first =
        loadAndSave(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    if (!QJsonDocument::fromJson(first).isArray()) {
        std::fprintf(stderr, "saved text is no JSON array:\n%s\n", first.constData());
        std::abort();
    }
    // The save writes its text itself: it must be the very text the
    // toolkit's document gives for the same values. (A U+FEFF that begins a
    // string is given to the toolkit's reader as an escape, as the load does.)
    const QByteArray reparsed =
        QJsonDocument::fromJson(QByteArray(first).replace("\xEF\xBB\xBF", "\\ufeff"))
            .toJson(QJsonDocument::Indented);
    if (reparsed != first) {
        std::fprintf(stderr, "saved text is not the toolkit's form of its values:\n%s\n---\n%s\n",
                     first.constData(), reparsed.constData());
        std::abort();
    }
    const QByteArray second = loadAndSave(first);
    if (second != first) {
        std::fprintf(stderr, "saving what was loaded changed it:\n%s\n---\n%s\n", first.constData(),
                     second.constData());
        std::abort();
    }
    // The nodes' queued repaint requests.
    QCoreApplication::processEvents();
    return 0;
}
