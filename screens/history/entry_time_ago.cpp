#include "screens/history/entry_time_ago.h"

#include <algorithm>

namespace quorvane {

QString formatTimeAgo(const AppTexts& texts, const QDateTime& timestamp, const QDateTime& now) {
  const TimeAgoTexts& t = texts.timeAgo();
  const qint64 elapsed = timestamp.secsTo(now);
  // Counts beyond an int cannot come from a real timestamp; clamp them so a
  // damaged one still reads as a (large) number of years.
  const auto count = [](qint64 n) { return static_cast<int>(std::clamp<qint64>(n, 0, 1'000'000)); };

  const qint64 minutes = elapsed / 60;
  if (minutes < 60) return t.minutes(count(std::max<qint64>(minutes, 1)));
  const qint64 hours = elapsed / 3'600;
  if (hours < 24) return t.hours(count(hours));
  const qint64 days = elapsed / 86'400;
  if (days < 7) return t.days(count(days));
  if (days < 30) return t.weeks(count(days / 7));
  if (days > 364) return t.years(count(days / 365));
  return t.months(count(days / 30));
}

}  // namespace quorvane
