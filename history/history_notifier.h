// The clipboard history in memory, newest first, and the one place that
// changes it.
//
// Every change is an action. Actions run one at a time in the order they were
// dispatched, each to its end (store write included) before the next starts.
// An action computes the new list, writes the change through the store, and
// only then replaces the state and emits stateChanged. When the store write
// fails, the action ends with the error and the history stays as it was.
//
// For capture: build an AddHistoryEntryAction from the clip (text and hash
// from prepareClip in content_hash.h, id from PersistenceService::nextEntryId)
// and `co_await notifier.dispatch(action)`. A clip whose hash is already in
// the history moves that entry to the top (its image saver is not run);
// otherwise the new entry goes first and the history is trimmed to all
// favourites plus the first maxHistory other entries. Image files of entries
// that leave the history are deleted after the store write.
#pragma once

#include "history/clipboard_entry.h"
#include "history/history_store.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quorvane {

// Stores the clip's image in the images folder and yields its base name, or
// none when there is no image to keep.
using ImageSaver = std::function<QCoro::Task<std::optional<QString>>()>;

// True for the entries an action removes.
using EntryPredicate = std::function<bool(const ClipboardEntry&)>;

struct AddHistoryEntryAction {
  qint64 id = 0;
  std::optional<QString> text;
  std::optional<QString> html;
  ImageSaver saveImage;  // may be empty: no image
  QStringList files;     // file-system paths, in clipboard order
  qint64 hash = 0;
  QString appName;
  bool isFavorite = false;  // a new entry is never a favourite; kept for the action's shape
  QDateTime timestamp;
  int maxHistory = 200;
  // Called with the new or moved entry once the history holds it.
  std::function<void(const ClipboardEntry&)> onAdded;
};

struct SetFavoriteAction {
  qint64 id = 0;
  bool isFavorite = false;
};

struct DeleteHistoryEntryAction {
  qint64 id = 0;
};

struct RemoveHistoryEntriesAction {
  EntryPredicate shouldRemove;  // true = remove
};

using HistoryAction =
    std::variant<AddHistoryEntryAction, SetFavoriteAction, DeleteHistoryEntryAction, RemoveHistoryEntriesAction>;

class HistoryNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts from the store's history (ids listed twice are kept once). The
  // store must outlive the notifier.
  explicit HistoryNotifier(HistoryStore& store, QObject* parent = nullptr);
  ~HistoryNotifier() override;

  const QList<ClipboardEntry>& state() const { return state_; }

  // Queues the action behind the ones still running and completes when it has
  // run. Fails with the store's reason when the store write failed: the
  // history did not change then. Never throws.
  QCoro::Task<Result<void>> dispatch(HistoryAction action);

  // Completes once every action dispatched before the call has run.
  QCoro::Task<void> whenIdle();

 signals:
  void stateChanged(const QList<quorvane::ClipboardEntry>& entries);

 private:
  class Turn;

  QCoro::Task<Result<void>> reduce(AddHistoryEntryAction action);
  QCoro::Task<Result<void>> reduce(SetFavoriteAction action);
  QCoro::Task<Result<void>> reduce(DeleteHistoryEntryAction action);
  QCoro::Task<Result<void>> reduce(RemoveHistoryEntriesAction action);

  // The step every action ends with: writes `save` and, once it reached the
  // store, runs `commit` to make the same change in memory. A failed write
  // changes nothing and returns the store's error.
  QCoro::Task<Result<void>> saveThenCommit(HistorySave save, std::function<void()> commit);

  // The ids and the content hashes of a list of entries, in its order: the
  // order a save writes is copied as a block, and an add finds its content
  // in one tight pass, without reading the entries themselves.
  struct Columns {
    QList<qint64> ids;
    QList<qint64> hashes;
    void reserve(qsizetype size);
    void append(const ClipboardEntry& entry);
    // Entries [from, to) of `other`.
    void append(const Columns& other, qsizetype from, qsizetype to);
  };

  void replaceState(QList<ClipboardEntry> entries, Columns columns);
  void rebuildColumns();
  // Where an entry holding `hash` lies in state_ (on a repeated hash, the
  // older entry), or -1.
  qsizetype positionOfHash(qint64 hash) const;
  void deleteImages(const QList<ClipboardEntry>& gone) const;

  HistoryStore& store_;
  QList<ClipboardEntry> state_;
  Columns columns_;
  // How many entries of state_ are favourites: with it an add knows how many
  // entries the trim removes without looking at each one.
  qsizetype favoriteCount_ = 0;
  std::shared_ptr<Turn> lastTurn_;
};

}  // namespace quorvane
