#pragma once

#include "i18n/app_texts.h"

#include <QDateTime>
#include <QString>

namespace quorvane {

// How long ago `timestamp` was, as a tile's header shows it: whole minutes
// below an hour (never fewer than one, so a copy made seconds ago, or one
// stamped slightly in the future, reads "1 minute"), whole hours below a
// day, days below a week, weeks below 30 days, years from 365 days on,
// months in between.
QString formatTimeAgo(const AppTexts& texts, const QDateTime& timestamp, const QDateTime& now);

}  // namespace quorvane
