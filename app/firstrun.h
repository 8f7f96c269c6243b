#pragma once

#include <QStringList>

class Widget;

// What the first-run guide handed over: the ticked shortcuts, documents and
// folders. Empty unless the guide ran in this start and the user confirmed it.
struct FirstRunLists
{
    bool guideRan = false;
    QStringList lnks;
    QStringList files;
    QStringList dirs;

    int nonEmptyCount() const;
};

// While firstStart is true or missing: writes it false (to disk, before the
// guide shows), runs the guide modally and takes its lists when it ended
// through its confirm button. Clears *createDefNode when a list is not empty.
// Escape in the guide ends the process from inside this call.
FirstRunLists runFirstRun(bool* createDefNode);

// After the main window exists: one starting cell per non-empty list, side by
// side across the primary screen, their items queued as file jobs.
void makeStartingCells(Widget* window, const FirstRunLists& lists);
