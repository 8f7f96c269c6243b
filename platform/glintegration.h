#pragma once

// Every window of the program is painted by the raster engine, yet Qt's X11
// platform loads its OpenGL integration at the first window (the GL driver
// and, for software rendering, LLVM): tens of milliseconds of every start.

// Before the application object: the first window is made without that
// integration, unless the environment already chooses one.
void platformSkipGlIntegration();

// Right after the application object exists: settles the choice, then takes
// it back out of the environment, so that programs started from here keep
// their own OpenGL.
void platformSettleGlIntegration();
