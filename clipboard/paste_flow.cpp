/*
 * Puts history entries on the clipboard and asks the runner over the method channel to paste them.
 * Both hot key flows choose an entry, write it, and go on to simulatePaste only if the write
 * succeeded; simulatePaste in turn passes through the permission check first. Paste previous keeps
 * nothing between calls, while the sequential walk remembers the hash of what it last pasted and
 * the id of the entry to paste next. The application may go away during a co_await, so mounted()
 * is asked again after several of them.
 */
#include "clipboard/paste_flow.h"

#include "clipboard/clipboard_writer.h"
#include "clipboard/history_capture.h"
#include "history/content_hash.h"
#include "platform/logging.h"

namespace quorvane {

namespace {

Logger& log() { return Logger::get(QStringLiteral("HotkeyHelper")); }

qsizetype indexOfId(const QList<ClipboardEntry>& entries, qint64 id) {
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (entries[i].id() == id) return i;
  return -1;
}

}  // namespace

std::optional<ClipboardEntry> pickPreviousEntry(const QList<ClipboardEntry>& entries, std::optional<qint64> currentId) {
  if (entries.isEmpty()) return std::nullopt;
  if (entries.size() == 1) return entries.first();
  // No current id and an unknown id both become -1 and share the branch below. At least two
  // entries exist from here on, so entries[1] is valid.
  const qsizetype current = currentId ? indexOfId(entries, *currentId) : -1;
  if (current < 0 || current == entries.size() - 1) return entries[1];
  return entries[current + 1];
}

PasteFlow::PasteFlow(Services services) : s_(std::move(services)) {}

// The entry is taken by value so that the coroutine frame holds its own copy.
QCoro::Task<bool> PasteFlow::writeEntryToClipboard(ClipboardEntry entry) {
  const SettingsState settings = s_.settings ? s_.settings() : SettingsState();
  const Result<void> written = writeEntry(*s_.clipboard, entry, settings.preserveFormatting, s_.imagesFolder);
  if (!written && mounted() && s_.showNotice) s_.showNotice(written.error().message);
  co_return written.ok();
}

QCoro::Task<bool> PasteFlow::ensureAccessibilityPermission() {
  // simulatePaste relies on this: it uses the channel unchecked once the answer is true.
  if (!s_.channel) co_return false;
  QCoro::Task<MethodResult> asking = s_.channel->invokeMethod(QStringLiteral("hasAccessibilityPermission"));
  const MethodResult has = co_await asking;
  if (!has.isSuccess()) {
    log().warning(QStringLiteral("Failed to check accessibility permission"), has.describe());
    co_return false;
  }
  if (has.value().toBool() == true) co_return true;
  if (!mounted()) co_return false;
  // Comes before the open-dialog check, so a second paste still brings up the window with the
  // dialog waiting in it.
  if (s_.showWindow) s_.showWindow();
  if (!mounted() || permissionDialogOpen_ || !s_.showAccessibilityDialog) co_return false;

  // The flag is down again however the dialog ends, so a failed one never
  // keeps every later paste from asking.
  permissionDialogOpen_ = true;
  bool openSettings = false;
  try {
    QCoro::Task<bool> dialog = s_.showAccessibilityDialog();
    openSettings = co_await dialog;
  } catch (const std::exception& e) {
    log().warning(QStringLiteral("Failed to show the accessibility dialog"), QString::fromUtf8(e.what()));
  }
  permissionDialogOpen_ = false;
  if (openSettings) {
    QCoro::Task<MethodResult> requesting = s_.channel->invokeMethod(QStringLiteral("requestAccessibilityPermission"));
    co_await requesting;
    QCoro::Task<MethodResult> opening = s_.channel->invokeMethod(QStringLiteral("openAccessibilityPrefs"));
    co_await opening;
  }
  // Opening the settings does not grant anything yet, so this paste is given up and the next one
  // checks again.
  co_return false;
}

QCoro::Task<void> PasteFlow::simulatePaste() {
  QCoro::Task<bool> checking = ensureAccessibilityPermission();
  if (!co_await checking) co_return;
  QCoro::Task<MethodResult> pasting = s_.channel->invokeMethod(QStringLiteral("simulatePaste"));
  const MethodResult result = co_await pasting;
  if (!result.isSuccess()) log().warning(QStringLiteral("Failed to simulate paste"), result.describe());
}

QCoro::Task<void> PasteFlow::pastePrevious() {
  if (!mounted() || !s_.history) co_return;
  const std::optional<ClipboardEntry> entry =
      pickPreviousEntry(s_.history->state(), s_.clipboardState ? s_.clipboardState->state().historyId() : std::nullopt);
  if (!entry) co_return;
  QCoro::Task<bool> writing = writeEntryToClipboard(*entry);
  // A failed write leaves the clipboard holding something else: pasting
  // then would paste that instead.
  if (!co_await writing || !mounted()) co_return;
  QCoro::Task<> pasting = simulatePaste();
  co_await pasting;
}

QCoro::Task<void> PasteFlow::pasteSequentially() {
  const ClipboardState clip = s_.clipboardState ? s_.clipboardState->state() : ClipboardState();
  const QList<ClipboardEntry> entries = s_.history ? s_.history->state() : QList<ClipboardEntry>();
  std::optional<qint64> clipHash;
  if (!clip.isEmpty()) {
    // Hashed through the capture code's own prepareClip, so that the result can be compared with
    // the hashes of the history entries.
    clipHash = prepareClip(clip.fileUris(), clip.image().value_or(QByteArray()), capturedText(clip), clip.html()).hash;
  }
  // The walk goes on only while the clipboard still holds what it last pasted; a copy made
  // elsewhere changes the hash and starts it again.
  const bool restart = !clipHash || !sequenceHash_ || !sequenceNextId_ || *clipHash != *sequenceHash_;

  if (restart && clipHash) {
    sequenceNextId_.reset();
    if (!entries.isEmpty()) {
      qsizetype match = -1;
      for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].hash() == *clipHash) match = i;
      // With "2" on the clipboard and the history 2, 3, 1, the match is 0 and 3 comes next.
      // Content not in the history is followed by the newest entry.
      sequenceNextId_ = entries[match < 0 ? 0 : (match + 1) % entries.size()].id();
    }
    sequenceHash_ = clipHash;
    QCoro::Task<> pasting = simulatePaste();  // what the clipboard holds already
    co_await pasting;
    co_return;
  }

  // Also reached with an empty clipboard. Then, or when the remembered entry has left the list,
  // the walk begins at the newest entry.
  qsizetype toPaste = -1;
  if (!restart) toPaste = indexOfId(entries, *sequenceNextId_);
  if (toPaste < 0) {
    if (entries.isEmpty()) {
      sequenceHash_.reset();
      sequenceNextId_.reset();
      co_return;
    }
    toPaste = 0;
  }
  const ClipboardEntry entry = entries[toPaste];
  // Remembered by id because capture moves the written entry to the top, which would shift an
  // index. From new, 3, 2, 1 the walk writes 3 and notes 2, and 2 is still found once the order is
  // 3, new, 2, 1.
  const ClipboardEntry following = entries[(toPaste + 1) % entries.size()];
  QCoro::Task<bool> writing = writeEntryToClipboard(entry);
  // Not written: nothing is pasted and the walk stays where it was.
  if (!co_await writing || !mounted()) co_return;
  // Set before the paste, so the walk moves on even if the permission check then stops the paste
  // itself.
  sequenceHash_ = entry.hash();
  sequenceNextId_ = following.id();
  QCoro::Task<> pasting = simulatePaste();
  co_await pasting;
}

}  // namespace quorvane
