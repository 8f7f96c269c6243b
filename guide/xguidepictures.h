#pragma once

#include "guide/xguideimage.h"

#include <QImage>

// The guide's 22 pictures, loaded by the window and drawn by its scenes:
// what the last step shows is decoded with the window, the rest as it is
// first used.
struct XGuidePictures
{
    QImage bgImage;
    XGuideImage dynamicPointImage;
    XGuideImage handImage;
    XGuideImage logoImage;
    XGuideImage logoHexagonImage;
    XGuideImage mouseImage;
    XGuideImage mouseLineImage;
    XGuideImage mouseNightImage;
    XGuideImage nextDefaultImage;
    XGuideImage nextHoverImage;
    XGuideImage nodeBgImage;
    QImage noSelectRoundImage;
    XGuideImage preDefaultImage;
    XGuideImage preHoverImage;
    XGuideImage rMenuImage;
    XGuideImage rootNodeImage;
    QImage scrollBarImage;
    XGuideImage selectAllDefaultImage;
    XGuideImage selectAllHoverImage;
    QImage selectBoxBgImage;
    QImage itemCheckedImage;
    QImage promptImage;
};
