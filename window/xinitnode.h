#pragma once

#include <QString>
#include <QStringList>

// One starting cell of the first run: its name (also its folder's), the
// centre of its root node in window coordinates, the folder flag handed to
// Widget::createTree, and the items that go into it.
struct XInitNode
{
    QString name;
    int x = 0;
    int y = 0;
    bool flag = true;
    QStringList files;
};
