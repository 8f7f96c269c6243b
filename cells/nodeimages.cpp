/*
 * Definitions of the shared node images; each stays null until loaded.
 */
#include "cells/nodeimages.h"

QImage g_rootNodeImage;
QImage g_hoverLightImage;
QImage g_upPointImage;
QImage g_downPointImage;
