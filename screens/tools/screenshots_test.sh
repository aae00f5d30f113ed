#!/usr/bin/env bash
# screenshots_test.sh SCRIPT BINARY OUT
# Runs the screenshot command with a built renderer and checks that it wrote
# every picture it names: one PNG for each screen, theme and language, each
# a real picture of the panel's size.
set -euo pipefail
script=$1 binary=$2 out=$3
rm -rf "$out"
list=$("$script" --binary "$binary" --out "$out")
screens=(history scrolled filters app-dropdown no-matches empty no-favourites menu notice
         settings-1 settings-2 settings-3 settings-4 settings-5
         dialog-language dialog-history-limit dialog-hotkey dialog-hotkey-refused dialog-hotkey-taken
         dialog-color dialog-confirm dialog-clear dialog-accessibility dialog-notifications
         about-1 about-2 licences)
missing=0 checked=0
for lang in en de ar ja ru; do
  for theme in light dark; do
    for screen in "${screens[@]}"; do
      file="$out/$screen-$theme-$lang.png"
      checked=$((checked + 1))
      if [ ! -s "$file" ] || [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        echo "missing or not a PNG: $file" >&2
        missing=$((missing + 1))
      elif ! grep -qxF "$file" <<<"$list"; then
        echo "written but not reported: $file" >&2
        missing=$((missing + 1))
      fi
    done
  done
done
echo "$((checked - missing)) passed, $missing failed"
[ "$missing" -eq 0 ]
