#pragma once

#include <QImage>
#include <QString>

// A PNG image of the program's resource file; null when it cannot be read.
// Read by the built-in PNG reader alone: letting Qt guess the format first
// loads every image format plugin, which costs a start several milliseconds.
QImage readResourcePng(const QString& path);
