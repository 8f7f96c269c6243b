// Compiled as a file of the cells layer by the layer check, which expects it
// not to compile: the window lies above the cells.
#include "window/widget.h"
