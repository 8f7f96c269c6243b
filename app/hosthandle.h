#pragma once

#include <QStringList>

// The host program's window, named by the first command-line argument: in
// arguments (the program path first), the first ";"-separated item of that
// argument that splits at ":" into two or more parts and contains
// "mainhandle" gives the handle as its second part in decimal. 0 when there is
// no such item or its number is not an int. X window ids fit in 32 bits, so an
// int holds every one.
int parseHostHandle(const QStringList& arguments);
