#pragma once
// The window's drawing routines and the exit routine.

#include <cstdint>
#include <optional>

#include "model/DrawingPlan.h"

class QComboBox;
class QImage;
class QWidget;

// The colour depth and steps recorded by the first GradientFill of the run.
const ColorDepthCache& CachedColorDepth();

// Paints the banded gradient over target's client area into canvas, the
// image the window keeps as its persistent background; a canvas smaller than
// the client area keeps the part it covers (with direction 1 every row is one
// colour, so one column keeps it all). The number of bands follows the depth
// of the screen target is on. Direction 1 stacks the bands vertically, any
// other value places them side by side.
void GradientFill(QWidget& target, QImage& canvas, std::uint32_t colour1, std::uint32_t colour2,
                  int direction);

// The scale mode our windows measure in.
inline constexpr ScaleMode WindowScaleMode = ScaleMode::Twips;

// Widens the drop-down part of list so that its widest item fits, measured
// by the window the list is on. width is in scaleMode.
void FitDropWidth(QComboBox& list, std::optional<double> width = std::nullopt,
                  std::optional<ScaleMode> scaleMode = std::nullopt);

// Posts a close to our window (class "ThunderRT5Main", title "Riegelkammer")
// and ends the program at once: every window disappears and the event loop
// returns 0.
void ExitProgram();
