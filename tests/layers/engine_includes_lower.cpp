// Compiled as a file of the file engine's layer by the layer check, which
// expects it to compile: the layers below the engine are in its reach.
#include "cells/xhexagon.h"
#include "engine/xnodefilemanager.h"
#include "log/xlogmanager.h"
#include "platform/pathaccess.h"
