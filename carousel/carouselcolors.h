/*
 * Declares the card colours that carouselcolors.cpp defines, which card painting uses for the
 * fill, the border gradient stops and the text.
 */
#pragma once

#include <QColor>

// The carousel's colours.
extern const QColor g_cardFillColor;
extern const QColor g_cardBorderStartColor;
extern const QColor g_cardBorderMidColor;
extern const QColor g_cardBorderEndColor;
extern const QColor g_cardHoverBorderStartColor;
extern const QColor g_cardHoverBorderMidColor;
extern const QColor g_cardHoverBorderEndColor;
extern const QColor g_cardTextColor;
