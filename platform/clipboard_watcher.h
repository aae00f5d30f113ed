#pragma once

// Reports changes of the system clipboard (the CLIPBOARD selection; changes
// of the mouse selection are not reported).

#include <QObject>

namespace quorvane {

class ClipboardWatcher : public QObject {
  Q_OBJECT
 public:
  explicit ClipboardWatcher(QObject* parent = nullptr) : QObject(parent) {}

 signals:
  // The clipboard has a new owner or new content, this process's own
  // writes included.
  void changed();
};

// The toolkit's watcher: on X11 the XFixes selection-owner events.
class QtClipboardWatcher : public ClipboardWatcher {
  Q_OBJECT
 public:
  explicit QtClipboardWatcher(QObject* parent = nullptr);
};

}  // namespace quorvane
