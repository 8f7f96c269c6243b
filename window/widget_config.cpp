#include "window/widget.h"

// Placeholder until the config.json reader and writer are built.
void Widget::xsaveConfig() {}
