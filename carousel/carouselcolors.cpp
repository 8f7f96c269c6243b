/*
 * Defines the card colours as RGBA values; each border's start, mid and end colours are the
 * gradient stops at 0, 0.5 and 1 of a card's outline.
 */
#include "carousel/carouselcolors.h"

const QColor g_cardFillColor(0, 156, 255, 38);
const QColor g_cardBorderStartColor(0, 250, 255, 89);
const QColor g_cardBorderMidColor(255, 255, 255, 89);
const QColor g_cardBorderEndColor(0, 156, 255, 89);
// The hover stops are more opaque than the resting border's alpha of 89, and the middle one is
// fully opaque.
const QColor g_cardHoverBorderStartColor(0, 250, 255, 128);
const QColor g_cardHoverBorderMidColor(255, 255, 255, 255);
const QColor g_cardHoverBorderEndColor(0, 156, 255, 128);
const QColor g_cardTextColor(255, 255, 255, 255);
