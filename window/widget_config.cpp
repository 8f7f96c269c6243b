#include "window/widget.h"

// Placeholders until the config.json reader and writer are built.
void Widget::initConfig() {}

void Widget::xsaveConfig() {}
