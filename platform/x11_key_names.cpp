#include "platform/x11_key_names.h"

#include "platform/hid_usage.h"
#include "platform/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

namespace quorvane {

QString keyLabelOfUsage(qint64 usageCode) {
  const QString usName = usKeyName(usageCode);
  const std::optional<int> keycode = x11KeycodeOfUsage(usageCode);
  const X11Display x11;
  Display* display = x11.get();
  if (!keycode || display == nullptr || *keycode > 255) return usName;
  XkbStateRec state{};
  const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  // The keymap is read from the server each time: a cached one would keep
  // naming the keys of the layout in use before a switch.
  XkbDescPtr keymap = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
  if (keymap == nullptr) return usName;
  const auto code = static_cast<KeyCode>(*keycode);
  KeySym keysym = NoSymbol;
  if (code >= keymap->min_key_code && code <= keymap->max_key_code && XkbKeyNumGroups(keymap, code) > 0) {
    const int groups = XkbKeyNumGroups(keymap, code);
    keysym = XkbKeySymEntry(keymap, code, 0, group < groups ? group : 0);
  }
  XkbFreeKeyboard(keymap, 0, True);
  if (keysym == NoSymbol) return usName;
  char text[16] = {};
  const int length = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), text, sizeof text);
  if (length <= 1) return usName;
  const QString typed = QString::fromUtf8(text, length - 1);
  // Only a visible character names a key; blanks and control characters
  // (Space, Tab, Enter) keep their names.
  if (typed.size() > 2 || !typed.at(0).isPrint() || typed.at(0).isSpace()) return usName;
  // The keypad types digits too; its keys keep their keypad names.
  if (usName.startsWith(QLatin1String("Num "))) return usName;
  return typed.toUpper();
}

}  // namespace quorvane
