#pragma once

// In-memory stand-ins for the history store and the system clipboard, for
// the screens' tests, benchmark and screenshots.

#include "history/clipboard_entry.h"
#include "history/history_store.h"
#include "history/testing/memory_history_store.h"
#include "platform/system_clipboard.h"

#include <QMimeData>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

using MemoryHistoryStore = ::quorvane::MemoryHistoryStore;

// Holds what was last written; `writable` false makes every write fail.
class MemoryClipboard : public SystemClipboard {
 public:
  QString plain;
  bool writable = true;
  int writes = 0;
  std::optional<QStringList> formats() override {
    return plain.isEmpty() ? QStringList() : QStringList{QStringLiteral("text/plain")};
  }
  QByteArray data(const QString&) override { return plain.toUtf8(); }
  QString text() override { return plain; }
  QString html() override { return {}; }
  bool write(std::unique_ptr<QMimeData> data) override {
    ++writes;
    if (!writable) return false;
    plain = data->text();
    return true;
  }
};

inline ClipboardEntry textEntry(qint64 id, const QString& text, const QString& app = QStringLiteral("kate"),
                                bool favourite = false) {
  return ClipboardEntry({.id = id,
                         .text = text,
                         .hash = id,
                         .appName = app,
                         .isFavorite = favourite,
                         .timestamp = QDateTime::currentDateTimeUtc()});
}

}  // namespace quorvane::testing
