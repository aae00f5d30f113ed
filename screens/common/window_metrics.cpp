/*
 * Reads window geometry through whichever widget the caller holds, falling back to fixed values
 * for a null one.
 */
#include "screens/common/window_metrics.h"

#include <QWidget>

namespace quorvane {

int windowWidthOf(const QWidget* context) { return context ? context->window()->width() : 0; }

qreal pixelRatioOf(const QWidget* context) { return context ? context->devicePixelRatioF() : 1.0; }

QMargins systemInsetsOf(const QWidget*) { return {}; }

}  // namespace quorvane
