#pragma once

namespace fenrot::test {

// The offscreen platform warns at every show of a tool window (the busy
// prompt, a drag clone) that it cannot raise it or pass on its size hints;
// those two warnings are dropped, every other message goes to the handler
// that was installed before. Call once, before the first window shows.
void quietOffscreenWindowWarnings();

} // namespace fenrot::test
