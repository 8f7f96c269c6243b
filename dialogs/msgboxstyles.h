#pragma once

#include <QString>

// Button style sheets shared by the two message boxes; Retry uses the OK look.
QString msgOkButtonStyle();
QString msgCancelButtonStyle();

// The two boxes' common label style (the plain box adds a border rule).
QString msgLabelStyle();
