/*
 * Reads an X11 key press into a hot key and decides whether it may be used. recordX11KeyPress does
 * the judging, with the modifiers from modifiersOfX11State; conflictingAction is a separate
 * question for the caller to ask afterwards. No state is kept between calls.
 */
#include "screens/dialogs/hotkey_recording.h"

#include "platform/hid_usage.h"

namespace quorvane {

QList<HotKeyModifier> modifiersOfX11State(unsigned state) {
  QList<HotKeyModifier> modifiers;
  if (state & kX11Mod4Mask) modifiers.append(HotKeyModifier::Meta);
  if (state & kX11ShiftMask) modifiers.append(HotKeyModifier::Shift);
  if (state & kX11Mod1Mask) modifiers.append(HotKeyModifier::Alt);
  if (state & kX11ControlMask) modifiers.append(HotKeyModifier::Control);
  return modifiers;
}

std::optional<RecordedPress> recordX11KeyPress(int keycode, unsigned state) {
  const std::optional<qint64> usage = usageOfX11Keycode(keycode);
  // A key without a usage code passes this test and is refused below, so the user gets an answer
  // instead of silence.
  if (usage && isModifierUsage(*usage)) return std::nullopt;
  RecordedPress press;
  press.hotKey.modifiers = modifiersOfX11State(state);
  if (!usage) {
    press.refusal = RecordRefusal::UnknownKey;
    return press;
  }
  press.hotKey.usageCode = *usage;
  // The list has a fixed order and no duplicates, so Shift alone is exactly {Shift}; Super+Shift
  // gives {Meta, Shift} and passes.
  const bool onlyShift =
      press.hotKey.modifiers.isEmpty() || press.hotKey.modifiers == QList<HotKeyModifier>{HotKeyModifier::Shift};
  if (onlyShift && !isFunctionKeyUsage(*usage)) press.refusal = RecordRefusal::NeedsModifier;
  return press;
}

std::optional<HotkeyAction> conflictingAction(const HotKey& hotKey, HotkeyAction self,
                                              const std::array<HotKey, 3>& current) {
  for (HotkeyAction other : {HotkeyAction::ShowMain, HotkeyAction::PastePrevious, HotkeyAction::PasteSequential}) {
    if (other != self && current[static_cast<int>(other)] == hotKey) return other;
  }
  return std::nullopt;
}

}  // namespace quorvane
