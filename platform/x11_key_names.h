#pragma once

// The name a key shows on its cap in the keyboard layout in use: "Q" on a
// US layout is "A" on a French one and "Й" on a Russian one.

#include <QString>

namespace quorvane {

// The label of the key with this USB HID usage code in the layout the X
// server uses now: the character its first level types (upper-cased) for a
// key that types one, else the key's US name (usKeyName). Without an X
// display the US name.
QString keyLabelOfUsage(qint64 usageCode);

}  // namespace quorvane
