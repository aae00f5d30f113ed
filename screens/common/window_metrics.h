#pragma once

// The window a screen element lives in: its logical width, its device pixel
// ratio and the insets the system keeps for itself.

#include <QMargins>

class QWidget;

namespace quorvane {

// The logical width of the window holding `context` (0 without one).
int windowWidthOf(const QWidget* context);
// The device pixel ratio the window is drawn at (1 without a window).
qreal pixelRatioOf(const QWidget* context);
// The window's safe-area insets. An X11 panel window has none.
QMargins systemInsetsOf(const QWidget* context);

}  // namespace quorvane
