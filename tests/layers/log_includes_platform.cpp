// Compiled as a file of the log's layer by the layer check, which expects it
// not to compile: the platform layer lies above the log.
#include "platform/crashhandler.h"
