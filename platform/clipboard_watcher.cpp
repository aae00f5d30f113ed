/*
 * Passes on the toolkit clipboard's change signal when the mode is Clipboard; without a clipboard
 * object nothing is connected and the watcher stays silent.
 */
#include "platform/clipboard_watcher.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvane {

QtClipboardWatcher::QtClipboardWatcher(QObject* parent) : ClipboardWatcher(parent) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) emit changed();
  });
}

}  // namespace quorvane
