#pragma once

#include <QString>

// Makes the content of the style sheet file path the application's style
// sheet. When it cannot be read the user is warned and the program goes on
// unstyled; the result is then false.
bool applyStyleSheet(const QString& path);
