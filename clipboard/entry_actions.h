#pragma once

// The history screen's operations on entries other than pasting: files
// dropped onto the panel, the clear-or-delete button, the favourite star,
// deleting and sharing.

#include "clipboard/clipboard_state_notifier.h"
#include "history/history_notifier.h"
#include "platform/mail_composer.h"
#include "platform/result.h"
#include "platform/system_clipboard.h"

#include <QMimeData>
#include <QRect>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvane {

// The local paths of the file URLs in a drop, in order. Addresses that are
// not local file URLs (see file_uri.h), and empty paths, are skipped.
QStringList droppedFilePaths(const QMimeData& data);

// The formats the panel takes a drag of: plain text, HTML, URI lists and
// every image type the toolkit can read. A drag of other formats only is
// not the panel's.
bool isAcceptedDrop(const QMimeData* data);

// The operation the panel offers for a drag over it: copy for a drag that
// carries file URLs, as only those are put on the clipboard; none for any
// other, and for a drag of one of the panel's own tiles.
Qt::DropAction offeredDropAction(const QMimeData* data);

// What sharing the entry hands to the mail composer: a text entry its text;
// a files entry the files that still exist, in order (a mail cannot attach a
// folder); an image entry its stored file. Fails with why an entry with
// files or an image has nothing left to share; an entry with neither text,
// image nor files gives no draft.
Result<std::optional<MailDraft>> shareContentForEntry(const ClipboardEntry& entry, const QString& imagesFolder);

// Empties the system clipboard (an item list without items).
Result<void> clearSystemClipboard(SystemClipboard& clipboard);

class EntryActions {
 public:
  struct Services {
    SystemClipboard* clipboard = nullptr;
    HistoryNotifier* history = nullptr;
    ClipboardStateNotifier* clipboardState = nullptr;
    MailComposer* mail = nullptr;
    QString imagesFolder;
    // Whether the history screen is still shown. Called also after a share
    // whose composer failed late, so it must say false once the screen is
    // gone rather than reach into it.
    std::function<bool()> mounted = [] { return true; };
    // A transient notice with a message for the user.
    std::function<void(const QString&)> showNotice;
    // Resets the history screen's search and filters.
    std::function<void()> resetFilters;
  };

  explicit EntryActions(Services services);

  // Puts the dropped files on the clipboard, as copied files, after resetting
  // the screen's search and filters. A drop without file URLs changes
  // nothing; returns whether it had any.
  bool onFilesDropped(const QMimeData& data);

  // The entry on the clipboard now (its id is the clipboard state's history
  // id) empties the clipboard; any other entry is deleted.
  void clearOrDeleteEntry(const ClipboardEntry& entry);
  QCoro::Task<void> onToggleFavorite(ClipboardEntry entry);
  QCoro::Task<void> onDeleteEntry(ClipboardEntry entry);

  // Opens a mail with the entry; nothing without the control it was asked
  // from. Errors are shown as a notice while the screen is shown.
  void onShareEntry(const ClipboardEntry& entry, std::optional<QRect> control);

 private:
  bool mounted() const { return !s_.mounted || s_.mounted(); }
  void notify(const QString& message) const;
  QCoro::Task<void> run(HistoryAction action);

  Services s_;
};

}  // namespace quorvane
