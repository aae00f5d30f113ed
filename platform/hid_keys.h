#pragma once

// The keys a hot key can name: USB HID usage codes of the keyboard page
// (page 7 in the upper 16 bits, e.g. 0x70006 for C) and the Linux input
// event code of the same physical key.

#include <QtGlobal>

#include <optional>

namespace quorvane {

// The Linux input event code (linux/input-event-codes.h) of the key with
// this usage code; none for a usage code that names no key we know.
std::optional<int> evdevCodeForUsage(qint64 usageCode);

inline bool isKnownKeyUsage(qint64 usageCode) { return evdevCodeForUsage(usageCode).has_value(); }

}  // namespace quorvane
