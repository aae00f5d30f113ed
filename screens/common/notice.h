#pragma once

// The transient notice at the bottom of the window: an icon and a message,
// shown for 4 seconds, dismissed early by a click or a downward swipe. One
// at a time: a new notice replaces the shown one at once.

#include <QColor>
#include <QString>
#include <QWidget>

namespace quorvane {

class Clock;

inline constexpr int kNoticeDurationMs = 4000;

// With the theme's notice colours.
void showNotice(QWidget* context, const QString& text);
void showNoticeWith(QWidget* context, const QString& text, const QColor& background, const QColor& foreground);
// The text of the notice shown in the window of `context`, empty when none.
QString shownNoticeText(QWidget* context);
// The clock notices time out on (the event loop's by default); for tests.
void setNoticeClock(Clock* clock);

}  // namespace quorvane
