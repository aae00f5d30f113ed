// The short form of an entry's text that tiles and copy notifications show.
#pragma once

#include "history/clipboard_entry.h"

#include <QString>

#include <optional>

namespace quorvane {

// The first `length` UTF-16 units of the text, one fewer when the cut would
// fall between the two halves of a surrogate pair.
QString leftWithoutSplittingPair(const QString& text, qsizetype length);

// The one-line form of an entry's text that tiles and copy notifications
// show: trimmed, cut to 512 characters (never inside a surrogate pair), every
// run of white space made one space; "-" when there is no text.
QString previewText(const std::optional<QString>& text);
// The same for an entry's text, made from the few bytes it shows.
QString previewText(const ClipboardEntry& entry);

}  // namespace quorvane
