#pragma once

#include "platform/fileops.h"

#include <QString>

// Moves a file or folder into the user's trash in the freedesktop layout: the
// item under files/, a record under info/ with its original Path and the
// DeletionDate. An item on the file system of the home trash goes to
// $XDG_DATA_HOME/Trash (made when missing); one on another file system goes
// to that file system's .Trash/<uid> (a sticky .Trash made by the
// administrator) or else .Trash-<uid>. A name already in the trash gets a
// number. When no trash can take the item it stays where it is and the
// failure is logged: nothing is ever deleted outright.
FileOpStatus platformMoveToTrash(const QString& path);
