#pragma once
// Legibility of text on a background, as the contrast ratio of the two
// colours' relative luminances (1:1 for equal colours, 21:1 for black on
// white). 4.5:1 is the least at which ordinary text reads well.

#include <QColor>
#include <QPalette>

inline constexpr double ReadableContrast = 4.5;

double ContrastRatio(const QColor& a, const QColor& b);

// preferred when it reads on background, else black or white, whichever
// reads better.
QColor ReadableOn(const QColor& background, const QColor& preferred);

// The palette of an edit field or list whose text reads on its base and its
// button face in every colour group. With disabledAsActive the disabled text
// takes the active text colour: a display field shows its text at full
// strength although it never takes the focus.
QPalette ReadableFieldPalette(QPalette palette, bool disabledAsActive = false);
