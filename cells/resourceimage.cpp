/*
 * Loads one PNG by path with the format given up front.
 */
#include "cells/resourceimage.h"

#include <QImageReader>

QImage readResourcePng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
