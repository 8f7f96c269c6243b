/*
 * Runs the first-start guide once per user and turns its confirmed lists into the main window's
 * first cells. runFirstRun clears the firstStart flag, shows the guide modally and collects the
 * ticked shortcuts, documents and folders into FirstRunLists. main then builds the window and
 * hands the same lists to makeStartingCells.
 */
#include "app/firstrun.h"

#include "guide/xsplashactivity.h"
#include "log/xlogmanager.h"
#include "platform/registrysettings.h"
#include "window/widget.h"

#include <QDialog>

namespace {

const char* const kFirstRunKey = "HKEY_CURRENT_USER\\Software\\zelnorFenrot";
const char* const kFirstStartValue = "firstStart";

} // namespace

int FirstRunLists::nonEmptyCount() const
{
    return int(!lnks.isEmpty()) + int(!files.isEmpty()) + int(!dirs.isEmpty());
}

FirstRunLists runFirstRun(bool* createDefNode)
{
    FirstRunLists lists;
    std::unique_ptr<QSettings> settings = platformOpenRegistryKey(kFirstRunKey);
    // A missing value reads as true, so any start where the flag was never written runs the guide.
    // Without settings there is no guide and guideRan stays false.
    if (!settings || !settings->value(kFirstStartValue, true).toBool()) {
        return lists;
    }
    // On disk before the guide opens: Escape there ends the process at once,
    // and a first run that fails must not show the guide again.
    settings->setValue(kFirstStartValue, false);
    settings->sync();
    // A failed write is only logged and the guide still runs, so the flag may still read true at
    // the next start.
    if (settings->status() != QSettings::NoError) {
        writeLog("firstStart could not be written: " + settings->fileName(), LogLevel_Critical);
    }

    XSplashActivity splash(nullptr);
    lists.guideRan = true;
    if (splash.exec() != QDialog::Accepted) {
        // Closed without the confirm button: nothing the lists held pre-ticked moves.
        writeLog(QStringLiteral("splash closed without confirm, no file is moved."),
                 LogLevel_Normal);
        return lists;
    }
    int count = 0;
    if (splash.getCheckedLnks(lists.lnks)) {
        writeLog(QStringLiteral("splash lnks list is no zero."), LogLevel_Normal);
        ++count;
    }
    if (splash.getCheckedFiles(lists.files)) {
        writeLog(QStringLiteral("splash files list is no zero."), LogLevel_Normal);
        ++count;
    }
    if (splash.getCheckedDirs(lists.dirs)) {
        writeLog(QStringLiteral("splash dirs list is no zero."), LogLevel_Normal);
        ++count;
    }
    if (count > 0) {
        *createDefNode = false;
        writeLog(QStringLiteral("splash is run! but nCount is Not Zero!don't create default Node!"),
                 LogLevel_Normal);
    }
    return lists;
}

void makeStartingCells(Widget* window, const FirstRunLists& lists)
{
    const int count = lists.nonEmptyCount();
    if (!lists.guideRan || count == 0) {
        return;
    }
    const QRect screen = window->getPrimaryScreenLocalRect();
    // The width is split evenly among the non-empty lists. On a 1920-wide screen with two lists,
    // step is 960 and the cells sit at left+480 and left+1440, 150 pixels below the top.
    const int step = screen.width() / count;
    int x = screen.left() + step / 2;
    const int y = screen.top() + 150;
    const struct
    {
        const char* name;
        const QStringList& files;
    } cells[3] = {{"快捷方式", lists.lnks}, {"文档", lists.files}, {"文件夹", lists.dirs}};
    for (const auto& cell : cells) {
        // x advances only past placed cells, so an empty list leaves no gap.
        if (cell.files.isEmpty()) {
            continue;
        }
        window->addInitNode(QString::fromUtf8(cell.name), cell.files, x, y, true);
        x += step;
    }
    window->runInitNode();
}
