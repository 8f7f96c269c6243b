#pragma once

#include <QWidget>

#include <functional>

namespace fenrot::test {

// Runs act on the first modal window to open, inside that window's event
// loop; nothing happens when none opens within timeoutMs.
void onModal(const std::function<void(QWidget*)>& act, int timeoutMs = 5000);

} // namespace fenrot::test
