#include "clipboard/clipboard_state.h"

#include "history/entry_utilities.h"

#include <QUrl>

namespace quorvane {

bool ClipboardState::isEmpty() const { return !f_.text && !f_.image && !f_.html && f_.files.isEmpty(); }

ClipboardState ClipboardState::withHistoryId(std::optional<qint64> id) const {
  Fields f = f_;
  f.historyId = id;
  return ClipboardState(std::move(f));
}

bool ClipboardState::hasSameContent(const ClipboardState& other) const {
  return f_.text == other.f_.text && f_.html == other.f_.html && f_.image == other.f_.image &&
         f_.files == other.f_.files;
}

QStringList ClipboardState::fileUris() const {
  QStringList uris;
  for (const QString& path : f_.files) uris << QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
  return uris;
}

QVariantMap ClipboardState::toMap() const {
  QVariantMap map;
  map.insert(QStringLiteral("__class__"), QStringLiteral("ClipboardState"));
  map.insert(QStringLiteral("text"), f_.text ? QVariant(*f_.text) : QVariant());
  map.insert(QStringLiteral("html"), f_.html ? QVariant(*f_.html) : QVariant());
  map.insert(QStringLiteral("image"), f_.image ? QVariant(*f_.image) : QVariant());
  map.insert(QStringLiteral("imageFormat"), f_.imageFormat ? QVariant(extensionOf(*f_.imageFormat)) : QVariant());
  map.insert(QStringLiteral("files"), f_.files);
  map.insert(QStringLiteral("historyId"), f_.historyId ? QVariant(*f_.historyId) : QVariant());
  return map;
}

namespace {

const QString kNull = QStringLiteral("null");

QString formatText(const std::optional<ImageFormat>& format) { return format ? extensionOf(*format) : kNull; }

}  // namespace

QString ClipboardState::toString() const {
  return QStringLiteral("ClipboardState(text: ") + (f_.text ? f_.text->left(64) : kNull) + QStringLiteral(", html: ") +
         (f_.html ? byteSizeText(f_.html->size()) : kNull) + QStringLiteral(", image: ") +
         (f_.image ? byteSizeText(f_.image->size()) : kNull) + QStringLiteral(", imageFormat: ") +
         formatText(f_.imageFormat) + QStringLiteral(", files: [") + f_.files.join(QStringLiteral(", ")) +
         QStringLiteral("])");
}

QString ClipboardState::toLogSummary() const {
  return QStringLiteral("ClipboardState(text: ") +
         (f_.text ? QString::number(f_.text->size()) + QStringLiteral(" chars") : kNull) + QStringLiteral(", html: ") +
         (f_.html ? byteSizeText(f_.html->size()) : kNull) + QStringLiteral(", image: ") +
         (f_.image ? byteSizeText(f_.image->size()) : kNull) + QStringLiteral(", imageFormat: ") +
         formatText(f_.imageFormat) + QStringLiteral(", files: ") + QString::number(f_.files.size()) +
         QStringLiteral(")");
}

}  // namespace quorvane
