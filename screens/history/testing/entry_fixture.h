#pragma once

// A history to look at: short and long text, multi-line code, a URL, an
// image, files and folders, favourites, several source apps, the clipboard's
// current entry and the three help entries. For tests and pictures of the
// list.

#include "history/clipboard_entry.h"
#include "screens/history/entry_tile.h"

#include <QList>
#include <QString>

class QWidget;

namespace quorvane::testing {

struct EntryFixture {
  QList<ClipboardEntry> entries;
  qint64 currentId = 0;
};

// Writes the pictures the entries name into `imagesFolder` (the stored
// image) and `filesFolder` (a copied photo), and gives the entries, newest
// first, stamped before `now`.
EntryFixture makeEntryFixture(const QString& imagesFolder, const QString& filesFolder, const QDateTime& now);

// The help entries as the page makes them.
QList<ClipboardEntry> helpEntries(const QDateTime& now);

// A context as the page computes it for a window of `width` (body text
// style of `widget`).
EntryTileContext pageContext(const QWidget* widget, int width, const QDateTime& now);

}  // namespace quorvane::testing
