#pragma once

// Data tables that an offscreen suite and its X11 counterpart both run,
// written once: each adds its column and rows to the current _data().

namespace fenrot::test {

// "pinned": a cell dragged by its root, pinned or not.
void addPinnedRows();
// "folder": what is stored is a file or a folder.
void addFileOrFolderRows();

} // namespace fenrot::test
