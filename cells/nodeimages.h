#pragma once

#include <QImage>

// Images every node draws, loaded once by the main window; a null one is
// left out of the painting.
extern QImage g_rootNodeImage;
extern QImage g_hoverLightImage;
extern QImage g_upPointImage;
extern QImage g_downPointImage;
