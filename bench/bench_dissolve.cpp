// Dissolving a cell of 50, 200 and 800 stored desktop files, the whole road:
// the confirmation, the backup, one delete job per member on the worker
// (the move back to the desktop, the unlink under the lock), and on the GUI
// thread the node deletion and the saves the deletions ask for. The cost per
// member stands beside the floor of the same result: a toolkit message box
// shown and answered as the road's is, the backup of config.json into a logs
// folder under the minute's name (no copy when that name is taken, as the
// road's), and per member a rename of its file to the desktop that replaces
// nothing (renameat2), its node record unlinked and deleted with its key-map
// entries; then one save of the config.json the road wrote (the same bytes,
// written with plain system calls). Road and floor run in turns in the same
// process; medians of the rounds.
// No pause is designed into this road (the pause after a renamed move never
// happens: the desktop holds none of the names).
// Goal: at most 2x the floor per member; above it a worker job per member,
// the lock for each unlink, the node objects' deletion on the GUI thread and
// the saves' texts.

#include "besttime.h"
#include "configfloor.h"
#include "nodefloor.h"
#include "support/testenv.h"
#include "support/widgetstate.h"

#include "cells/nodekeymaps.h"
#include "cells/xhexagon.h"
#include "cells/xhexagontree.h"
#include "dialogs/xmsgbox.h"
#include "engine/xfilethreaditem.h"
#include "engine/xnodefilemanager.h"
#include "window/widget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fenrot::test;

namespace {

class BenchWidget : public Widget
{
public:
    BenchWidget() : Widget(false, 0) {}
};

struct Cell
{
    XHexagonTree* tree = nullptr;
    QStringList files; // in the cell folder
};

QString desktop()
{
    return TestEnv::instance().desktopDir();
}

// A cell of count members, each with its file in the cell folder, at the back
// of the window's list.
Cell makeCell(Widget* window, int count, int round)
{
    Cell cell;
    const QString name = QString("dissolve-%1-%2").arg(count).arg(round);
    cell.tree = new XHexagonTree(name, window, QPointF(960, 540));
    const QString folder = TestEnv::instance().configDir() + "/" + name;
    XHexagon* root = cell.tree->getRootNode();
    cell.tree->deferLayout(true);
    for (int i = 0; i < count; ++i) {
        const QString file = QString("member-%1-%2.txt").arg(count).arg(i);
        cell.files << folder + "/" + file;
        writeFile(cell.files.last(), "dissolve");
        XHexagon* node = XHexagon::createHexagon(window, nullptr, QPointF(0, 0), 37);
        node->setText(file);
        node->setFullPath(cell.files.last());
        setNodeRealName(node->getNodeKey(), file);
        window->attachNode(root, node);
    }
    {
        QWriteLocker locker(&WidgetState(*window).rwLock());
        cell.tree->deferLayout(false);
        WidgetState(*window).xHexagonTreeList().append(cell.tree);
    }
    return cell;
}

void dropCell(Widget* window, Cell& cell)
{
    {
        QWriteLocker locker(&WidgetState(*window).rwLock());
        WidgetState(*window).xHexagonTreeList().removeAll(cell.tree);
    }
    delete cell.tree;
    for (const QString& file : qAsConst(cell.files)) {
        QFile::remove(desktop() + "/" + QFileInfo(file).fileName());
        QFile::remove(file);
    }
}

// The road: seconds per member; false in *ok when a member stayed. *config:
// config.json as the road left it.
double dissolve(Widget* window, int count, int round, bool* ok, QByteArray* config)
{
    Cell cell = makeCell(window, count, round);
    // What the previous round and the making of this cell left queued
    // (repaints, the input region, deferred deletions) runs before the clock
    // starts, so the road pays only for its own work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    int deleted = 0;
    const QMetaObject::Connection counting = QObject::connect(
        window, &Widget::sigDeleteNode, window, [&deleted] { ++deleted; }, Qt::QueuedConnection);
    // Answers the confirmation as soon as it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        auto* box = qobject_cast<XMsgBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("确定")) {
                button->click();
            }
        }
    });
    answer.start(0);

    QElapsedTimer timer;
    timer.start();
    window->removeNode(cell.tree->getRootNode());
    answer.stop();
    QTimer tick;
    tick.start(2);
    while ((deleted < count || XNodeFileManager::isBusy()) && timer.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    QObject::disconnect(counting);
    QFile file(TestEnv::instance().configDir() + "/config.json");
    *config = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();

    *ok = *ok && deleted == count && cell.tree->getRootNode()->getBorderNodeCount() == 0 &&
          config->contains("dissolve-") && !config->contains("/member-");
    for (const QString& file : qAsConst(cell.files)) {
        *ok = *ok && QFileInfo::exists(desktop() + "/" + QFileInfo(file).fileName());
    }
    dropCell(window, cell);
    return seconds / count;
}

// The backup the floor takes: config.json copied to a name of the minute in
// logs, unless that name is taken; false when a call failed.
bool floorBackup(const QString& logs)
{
    char stamp[32];
    const time_t now = ::time(nullptr);
    tm local;
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y_%m_%d__%H_%M", &local);
    const QByteArray target = QFile::encodeName(logs) + "/config" + QByteArray(stamp) + ".json";
    const int to = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (to < 0) {
        return errno == EEXIST;
    }
    const QByteArray source = QFile::encodeName(TestEnv::instance().configDir() + "/config.json");
    const int from = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    bool ok = from >= 0 && ::fstat(from, &st) == 0;
    for (off_t left = ok ? st.st_size : 0; ok && left > 0;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t(left), 0);
        ok = copied > 0;
        left -= copied;
    }
    if (from >= 0) {
        ::close(from);
    }
    return ::close(to) == 0 && ok;
}

// The floor: seconds per member; false in *ok when a member stayed.
double floorPerMember(QWidget* window, int count, int round, const QByteArray& config, bool* ok)
{
    // The cell as it stands before the dissolve, off the clock: its files in
    // its folder, a record for each, linked at their places.
    const QString name = QString("dissolve-floor-%1-%2").arg(count).arg(round);
    const QString folder = TestEnv::instance().configDir() + "/" + name;
    auto root = std::make_unique<fenrot::bench::FloorNode>();
    root->key = fenrot::bench::floorNewKey();
    root->text = name;
    root->fullPath = folder;
    root->centre = QPointF(960, 540);
    fenrot::bench::FloorCell cell(std::move(root));
    QHash<QString, QString> realNames;
    QHash<QString, QString> fullPaths;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<fenrot::bench::FloorNode>();
        node->key = fenrot::bench::floorNewKey();
        node->text = QString("member-%1-%2.txt").arg(count).arg(i);
        node->realName = node->text;
        node->fullPath = folder + "/" + node->text;
        writeFile(node->fullPath, "dissolve");
        files << node->text;
        realNames.insert(node->key, node->realName);
        fullPaths.insert(node->key, node->fullPath);
        cell.put(std::move(node), cell.firstFreePlace());
    }
    const QString logs = TestEnv::instance().root() + "/floor-logs";
    QDir().mkpath(logs);
    const QString scratch = TestEnv::instance().makeScratchDir("dissolve-floor");
    // Answers the box as soon as it shows, as the road's is answered.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(0);

    QElapsedTimer timer;
    timer.start();
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("确认解散所有文件？"),
                    QMessageBox::Ok | QMessageBox::Cancel, window);
    const bool confirmed = box.exec() == QMessageBox::Ok;
    answer.stop();
    *ok = *ok && confirmed && floorBackup(logs);
    const QByteArray desktopFolder = QFile::encodeName(desktop()) + "/";
    cell.removeMembers([&](const fenrot::bench::FloorNode& node) {
        *ok = *ok && ::renameat2(AT_FDCWD, QFile::encodeName(node.fullPath).constData(), AT_FDCWD,
                                 (desktopFolder + QFile::encodeName(node.text)).constData(),
                                 RENAME_NOREPLACE) == 0;
        realNames.remove(node.key);
        fullPaths.remove(node.key);
    });
    const double save = fenrot::bench::configSaveFloorSeconds(scratch + "/config.json", config);
    const double seconds = timer.nsecsElapsed() / 1e9;

    *ok = *ok && save >= 0 && cell.nodes().size() == 1 && realNames.isEmpty();
    for (const QString& file : qAsConst(files)) {
        *ok = *ok && QFile::remove(desktop() + "/" + file);
    }
    QDir(scratch).removeRecursively();
    QDir(folder).removeRecursively();
    return seconds / count;
}

} // namespace

int main(int argc, char** argv)
{
    TestEnv::prepare();
    QApplication app(argc, argv);
    TestEnv::instance().applyDataRoot();
    BenchWidget window;
    window.setGeometry(0, 0, 1920, 1080);
    // Stays in the list: a window left without cells would end the process.
    window.createTree("anchor", QPoint(200, 200), true);

    bool ok = true;
    QByteArray config;
    // The first dissolve loads the icon theme and warms the caches; not counted.
    dissolve(&window, 10, 0, &ok, &config);
    std::printf(
        "bench_dissolve: per member of a dissolved cell (no pause is designed here);\n"
        "  floor: a message box answered, the backup, a rename to the desktop and the node\n"
        "  record's deletion per member, the road's config.json saved once\n");
    std::printf("  %7s %10s %10s %8s %8s %8s\n", "members", "per member", "floor", "ratio",
                "growth", "(floor)");
    double firstCost = 0;
    double firstFloor = 0;
    for (int count : {50, 200, 800}) {
        QVector<double> roads;
        QVector<double> floors;
        const int rounds = count >= 800 ? 2 : 3;
        for (int round = 0; round < rounds; ++round) {
            roads << dissolve(&window, count, round, &ok, &config);
            floors << floorPerMember(&window, count, round, config, &ok);
        }
        const double road = fenrot::bench::median(roads);
        const double floor = fenrot::bench::median(floors);
        if (count == 50) {
            firstCost = road;
            firstFloor = floor;
        }
        std::printf("  %7d %8.3fms %8.3fms %7.1fx %7.2fx %7.2fx\n", count, road * 1e3, floor * 1e3,
                    road / floor, road / firstCost, floor / firstFloor);
    }
    std::printf("  ratio: road over floor (goal: at most 2x; above the floor a worker job per\n"
                "  member, the locked unlink, the node objects' deletion, the saves' texts);\n"
                "  growth: per-member cost\n"
                "  against 50 members, beside the floor's own growth\n");
    if (!ok) {
        std::printf("  not every member was released to the desktop and saved\n");
    }
    XNodeFileManager::releaseInstance();
    return ok ? 0 : 1;
}
