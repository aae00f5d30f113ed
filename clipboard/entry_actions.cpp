/*
 * Carries out what the user does to an entry or drops on the panel. The free functions decide from
 * the data alone which paths, drop action or mail draft result, and EntryActions applies those
 * decisions through the services it was given. Changes to the history all go through run(), and
 * failures that concern the user end up in notify(). A service left null turns its operation into
 * a quiet no-op, except that clearing the current entry without a clipboard gives a notice.
 */
#include "clipboard/entry_actions.h"

#include "clipboard/clipboard_writer.h"
#include "clipboard/entry_paths.h"
#include "clipboard/file_uri.h"

#include "clipboard/entry_drag.h"

#include <QImageReader>

namespace quorvane {

QStringList droppedFilePaths(const QMimeData& data) {
  QStringList paths;
  for (const QString& uri : urisFromUriList(data.data(QStringLiteral("text/uri-list")))) {
    const Result<QString> path = filePathFromUri(uri);
    if (path && !path->isEmpty()) paths << *path;
  }
  return paths;
}

bool isAcceptedDrop(const QMimeData* data) {
  if (!data) return false;
  // Built on the first call and kept, so the later calls made for each drag do not ask the image
  // plugins again.
  static const QStringList imageTypes = [] {
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) types << QString::fromLatin1(type);
    return types;
  }();
  for (const QString& format : data->formats()) {
    // Plain text is matched by prefix because it may carry parameters, as in
    // "text/plain;charset=utf-8"; the other formats must match exactly.
    if (format.startsWith(QLatin1String("text/plain")) || format == QLatin1String("text/html") ||
        format == QLatin1String("text/uri-list") || imageTypes.contains(format))
      return true;
  }
  return false;
}

Qt::DropAction offeredDropAction(const QMimeData* data) {
  // The marker is checked before the paths, because a tile of a files entry carries file URLs too
  // and would otherwise be offered as a copy.
  if (!data || isOwnEntryDrag(data)) return Qt::IgnoreAction;
  return droppedFilePaths(*data).isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
}

Result<std::optional<MailDraft>> shareContentForEntry(const ClipboardEntry& entry, const QString& imagesFolder) {
  if (!entry.files().isEmpty()) {
    // A mail can attach files, not folders; the composer refuses a share
    // that names a folder, so folders are left out.
    MailDraft draft;
    bool folders = false;
    for (const ClipboardEntryFile& file : entry.files()) {
      const std::optional<EntryPath> path = existingFileOrFolder(file.path);
      if (path && path->isDirectory) folders = true;
      if (path && !path->isDirectory) draft.attachments << path->path;
    }
    if (!draft.attachments.isEmpty()) return std::optional<MailDraft>(draft);
    // One folder that still exists is enough for the folder message, even when other files of the
    // entry are gone.
    return Error{folders ? QStringLiteral("Folders cannot be attached to a mail")
                         : QStringLiteral("The files of this entry no longer exist"),
                 Error::Kind::notFound};
  }
  if (entry.hasImageFile()) {
    const std::optional<QString> path = storedImageFile(entry, imagesFolder);
    if (!path) return Error{QStringLiteral("The image file of this entry cannot be found"), Error::Kind::notFound};
    return std::optional<MailDraft>(MailDraft{.attachments = {*path}});
  }
  // An empty text is treated like no text: the result is a success without a draft, which
  // onShareEntry passes over without a notice.
  if (!entry.textUtf8().isEmpty()) return std::optional<MailDraft>(MailDraft{.body = *entry.text()});
  return std::optional<MailDraft>();
}

Result<void> clearSystemClipboard(SystemClipboard& clipboard) {
  if (!clipboard.write(std::make_unique<QMimeData>()))
    return Error{QStringLiteral("The clipboard could not be written")};
  return {};
}

EntryActions::EntryActions(Services services) : s_(std::move(services)) {}

void EntryActions::notify(const QString& message) const {
  if (mounted() && s_.showNotice) s_.showNotice(message);
}

bool EntryActions::onFilesDropped(const QMimeData& data) {
  const QStringList paths = droppedFilePaths(data);
  // Leaving before the reset keeps the user's search and filters when the drop has no files.
  if (paths.isEmpty()) return false;
  if (s_.resetFilters) s_.resetFilters();
  QList<ClipboardEntryFile> files;
  // Writing to the clipboard reads only the path, so the flag has no effect on what is written.
  for (const QString& path : paths) files << ClipboardEntryFile{path, false};
  const ClipboardEntry dropped(ClipboardEntryFields{.files = files});
  // The result tells whether the drop had files, not whether they were written, so it is true here
  // and after a failed write as well.
  if (!s_.clipboard) return true;
  if (const Result<void> written = writeEntry(*s_.clipboard, dropped, false, s_.imagesFolder); !written) {
    notify(written.error().message);
  }
  return true;
}

void EntryActions::clearOrDeleteEntry(const ClipboardEntry& entry) {
  // With no clipboard state, or no history id in it, no entry counts as current and the entry is
  // deleted.
  const std::optional<qint64> current = s_.clipboardState ? s_.clipboardState->state().historyId() : std::nullopt;
  if (current && *current == entry.id()) {
    if (!s_.clipboard) {
      notify(QStringLiteral("The clipboard could not be written"));
      return;
    }
    if (const Result<void> cleared = clearSystemClipboard(*s_.clipboard); !cleared) notify(cleared.error().message);
    return;
  }
  onDeleteEntry(entry);
}

QCoro::Task<void> EntryActions::onToggleFavorite(ClipboardEntry entry) {
  // The new value is the opposite of the entry passed in, not of the stored one, so a stale copy
  // passed twice sets the same value twice.
  return run(SetFavoriteAction{.id = entry.id(), .isFavorite = !entry.isFavorite()});
}

QCoro::Task<void> EntryActions::onDeleteEntry(ClipboardEntry entry) {
  return run(DeleteHistoryEntryAction{.id = entry.id()});
}

QCoro::Task<void> EntryActions::run(HistoryAction action) {
  if (!s_.history) co_return;
  QCoro::Task<Result<void>> dispatching = s_.history->dispatch(std::move(action));
  const Result<void> result = co_await dispatching;
  // A failed store write leaves the history as it was; say so rather than
  // let the entry seem changed until the next start.
  if (!result.ok()) notify(result.error().message);
}

void EntryActions::onShareEntry(const ClipboardEntry& entry, std::optional<QRect> control) {
  if (!control) return;
  const Result<std::optional<MailDraft>> content = shareContentForEntry(entry, s_.imagesFolder);
  if (!content) {
    notify(content.error().message);
    return;
  }
  // Success without a draft means there is nothing to share, which is not an error and so shows
  // nothing.
  if (!*content) return;
  if (!s_.mail) return;
  // The callback holds copies of these two functions instead of this object, because the composer
  // may report a failure after this call has returned. Its condition repeats mounted() and
  // notify() for the same reason.
  std::function<bool()> mounted = s_.mounted;
  std::function<void(const QString&)> showNotice = s_.showNotice;
  s_.mail->compose(**content, [mounted, showNotice](const QString& reason) {
    if ((!mounted || mounted()) && showNotice) showNotice(reason);
  });
}

}  // namespace quorvane
