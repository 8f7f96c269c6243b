#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

class Widget;
class XHexagon;
class XHexagonTree;

namespace fenrot::test {

// Makes cells and their members on a main window as the program makes them,
// for a test to start from. It owns nothing: the cells join the window's
// list, and the test deletes them as it deletes the list's others.
class CellFixture
{
public:
    explicit CellFixture(Widget* window = nullptr) : m_window(window) {}

    // As the new-cell command makes one: its folder made (numbered when the
    // name is taken), last in the window's list.
    XHexagonTree* cell(const QString& name, QPoint centre) const;
    // The same under exactly that name, in a folder made afresh.
    XHexagonTree* freshCell(const QString& name, QPoint centre) const;
    // A fresh cell whose members are files put on the desktop (each holding
    // its name) and dropped onto the root, so they move into the cell's
    // folder; once the drops and their saves are done.
    XHexagonTree* cellWithFiles(const QString& name, QPoint centre, const QStringList& files) const;
    // A member linked at that side of dest (of the root when no dest is
    // given) that names a file of the cell's folder, which is not made; null
    // when the place is taken.
    XHexagon* member(XHexagonTree* tree, int side, const QString& name) const;
    XHexagon* member(XHexagonTree* tree, XHexagon* dest, int side, const QString& name) const;
    // The file at path dropped onto dest as a drop adds it (from the desktop
    // it moves into the cell's folder); the node it brought, null when none.
    XHexagon* drop(XHexagon* dest, const QString& path) const;

private:
    Widget* m_window;
};

// The member of tree that shows text.
XHexagon* memberNamed(XHexagonTree* tree, const QString& text);
// Until no file job is queued or running, the save requests queued on the
// way included.
void waitIdle();

} // namespace fenrot::test
