#pragma once

// The panel's brightness told to the desktop. X11 has no translucent window
// material; what it has is the _GTK_THEME_VARIANT property ("dark" or
// "light"), which window managers and compositors read for a window's
// decorations and shadows.

class QWidget;

namespace quorvane {

// Sets the hint on the window's X window, on the toolkit's own connection;
// nothing on a platform without X11.
void setWindowThemeVariant(QWidget* window, bool dark);

}  // namespace quorvane
