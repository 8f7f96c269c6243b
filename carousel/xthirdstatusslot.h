#pragma once

// One position on the carousel's arc: where a card's anchor (its bottom
// centre) stands in scene coordinates, its turn in degrees (clockwise
// positive) and the sizes it has there.
struct XThirdStatusSlot
{
    double x = 0;
    double y = 0;
    double rotation = 0;
    int width = 0;
    int iconSize = 0;
    int fontSize = 0;
};
