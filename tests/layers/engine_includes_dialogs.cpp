// Compiled as a file of the file engine's layer by the layer check, which
// expects it not to compile: the dialogs lie above the engine.
#include "dialogs/xfileprompt.h"
