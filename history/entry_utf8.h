// The check of the texts an entry holds: strict UTF-8, as
// QByteArrayView::isValidUtf8 judges it (no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short).
//
// Stored texts are mostly ASCII, which is valid as it is: the bytes are
// first taken 64 at a time while none has its high bit set, and only the
// rest, from the first bytes holding such a byte (a character boundary,
// since all before it are ASCII), goes through the full check.
#pragma once

#include <QByteArrayView>

#include <cstddef>

namespace quorvane {

bool isValidEntryUtf8(QByteArrayView utf8) noexcept;

// Copies the `n` bytes at `from` to `to` (the two must not overlap) and
// returns whether they are valid UTF-8, with the same judgement as
// isValidEntryUtf8: a text read from a box is checked as it is copied into
// its entry, in one pass over its bytes. `to` holds the n bytes either way.
bool copyEntryUtf8(char* to, const char* from, std::size_t n) noexcept;

}  // namespace quorvane
