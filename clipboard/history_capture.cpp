#include "clipboard/history_capture.h"

#include "clipboard/image_store.h"
#include "history/content_hash.h"
#include "history/history_store.h"
#include "history/preview_text.h"
#include "platform/logging.h"

#include <QDir>
#include <QFile>
#include <QTextDocumentFragment>

#include <algorithm>
#include <memory>

namespace quorvane {

namespace {

Logger& log() { return Logger::get(QStringLiteral("ClipboardInfo")); }

QString baseName(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path.section(QLatin1Char('/'), -1);
}

}  // namespace

QString copyNotificationBody(const ClipboardEntry& entry, const QString& imagesFolder) {
  if (!entry.files().isEmpty()) {
    QStringList names;
    for (const ClipboardEntryFile& file : entry.files()) names << baseName(file.path);
    return names.join(QLatin1Char('\n'));
  }
  if (const std::optional<QString> name = entry.imageFile()) {
    const std::optional<QString> path = imagePath(imagesFolder, name);
    return path ? imageCaption(*path) : name->section(QLatin1Char('.'), -1);
  }
  return previewText(entry);
}

std::optional<QString> capturedText(const ClipboardState& state) {
  if (state.text() || !state.html() || state.image() || !state.files().isEmpty()) return state.text();
  QString text = QTextDocumentFragment::fromHtml(*state.html()).toPlainText();
  text.remove(QChar::ObjectReplacementCharacter);  // what stood for images
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

HistoryCapture::HistoryCapture(Services services) : s_(std::move(services)) {}

QCoro::Task<std::optional<qint64>> HistoryCapture::addClipboardStateToHistory(ClipboardState state,
                                                                              std::optional<QString> sourceApp) {
  if (state.isEmpty() || !s_.history) co_return std::nullopt;
  const SettingsState settings = s_.settings ? s_.settings() : SettingsState();
  if (settings.ignoreImages && state.image()) co_return std::nullopt;
  if (settings.ignoreFiles && !state.files().isEmpty()) co_return std::nullopt;

  const Result<qint64> takenId = s_.nextEntryId();
  if (!takenId) {
    // Nothing is stored under an id that was not handed out: an entry under
    // 0, or under one already taken, would be lost at the next start.
    log().warning(QStringLiteral("Failed to add clipboard entry to history: no entry id"));
    co_return std::nullopt;
  }
  const qint64 id = *takenId;
  const QDateTime timestamp = s_.now();
  const QByteArray imageBytes = state.image().value_or(QByteArray());
  const PreparedClip clip = prepareClip(state.fileUris(), imageBytes, capturedText(state),
                                        settings.preserveFormatting ? state.html() : std::nullopt);

  // The image is stored before the history runs the action, so that an
  // image that cannot be stored drops the whole capture instead of leaving
  // an entry without its image. The history asks for it only when the clip
  // is new; when it is not, the file stored here is removed again.
  const bool known = std::any_of(s_.history->state().cbegin(), s_.history->state().cend(),
                                 [&](const ClipboardEntry& e) { return e.hash() == clip.hash; });
  std::optional<StoredImage> stored;
  if (!known && !imageBytes.isEmpty()) {
    const auto [bytes, format] = convertForStorage(imageBytes, state.imageFormat().value_or(ImageFormat::png));
    Result<StoredImage> written = storeImage(s_.imagesFolder, bytes, format, timestamp);
    if (!written) co_return std::nullopt;  // logged by storeImage
    stored = std::move(*written);
  }
  auto imageTaken = std::make_shared<bool>(false);

  AddHistoryEntryAction action;
  action.id = id;
  action.text = clip.text;
  action.html = clip.html;
  if (stored) {
    action.saveImage = [name = stored->fileName, imageTaken]() -> QCoro::Task<std::optional<QString>> {
      *imageTaken = true;
      co_return name;
    };
  }
  action.files = state.files();
  action.hash = clip.hash;
  action.appName = sourceApp.value_or(QString());
  action.isFavorite = false;
  action.timestamp = timestamp;
  action.maxHistory = static_cast<int>(std::clamp<qint64>(settings.historyDepth, 10, 10000));
  const bool notify =
      settings.showNotifications && s_.notificationsAvailable && s_.notificationsAvailable() && s_.showNotification;
  if (notify) {
    action.onAdded = [show = s_.showNotification, folder = s_.imagesFolder,
                      sound = settings.notificationSound](const ClipboardEntry& entry) {
      show(CopyNotification{0, copyNotificationBody(entry, folder), QString::number(entry.id()), sound});
    };
  }

  QCoro::Task<Result<void>> adding = s_.history->dispatch(std::move(action));
  const Result<void> result = co_await adding;
  if (stored && !*imageTaken) {
    if (const auto path = imagePath(s_.imagesFolder, stored->fileName)) QFile::remove(*path);
  }
  if (!result.ok()) {
    log().warning(QStringLiteral("Failed to add clipboard entry to history: ") + result.error().message);
    co_return std::nullopt;
  }
  log().fine(QStringLiteral("Saved clipboard entry %1").arg(id));
  co_return id;
}

}  // namespace quorvane
