#pragma once

// Shared by the drop tests: a main window wired for drops, and the log reader.

#include "support/logreader.h"
#include "support/testenv.h"

#include "window/widget.h"

namespace fenrot::test {

// The main window as the drop tests need it: no default cell, no host.
class DropWidget : public Widget
{
public:
    DropWidget() : Widget(false, 0) {}
};

} // namespace fenrot::test
