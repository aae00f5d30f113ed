#pragma once

// The last read of the clipboard.

#include "clipboard/image_format.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace quorvane {

class ClipboardState {
 public:
  struct Fields {
    std::optional<QString> text;
    std::optional<QString> html;
    std::optional<QByteArray> image;  // bytes in imageFormat
    std::optional<ImageFormat> imageFormat;
    QStringList files;                // file-system paths of copied files and folders
    std::optional<qint64> historyId;  // the history entry made from this state

    bool operator==(const Fields&) const = default;
  };

  ClipboardState() = default;
  explicit ClipboardState(Fields fields) : f_(std::move(fields)) {}

  const std::optional<QString>& text() const { return f_.text; }
  const std::optional<QString>& html() const { return f_.html; }
  const std::optional<QByteArray>& image() const { return f_.image; }
  const std::optional<ImageFormat>& imageFormat() const { return f_.imageFormat; }
  const QStringList& files() const { return f_.files; }
  const std::optional<qint64>& historyId() const { return f_.historyId; }

  // No text, no image, no HTML and no files (format and id are not looked at).
  bool isEmpty() const;

  // The same state with another history id (none clears it).
  ClipboardState withHistoryId(std::optional<qint64> id) const;

  // Same text, HTML, image bytes and files: the content did not change.
  // The format and the history id are not compared.
  bool hasSameContent(const ClipboardState& other) const;

  // The file URIs of `files` (file:// and the percent-encoded path), as the
  // content hash takes them.
  QStringList fileUris() const;

  bool operator==(const ClipboardState& other) const = default;

  // Map form with the class id "ClipboardState".
  QVariantMap toMap() const;

  // The full text form: "ClipboardState(text: " + the first 64 characters of
  // the text + ", html: " + its size + ", image: " + its size +
  // ", imageFormat: " + extension + ", files: [" + the paths + "])". It holds
  // clipboard content (a copied password, private file names): log it only
  // at the verbose level.
  QString toString() const;

  // What may be logged at the default level: the kinds and sizes, never the
  // content, e.g. "ClipboardState(text: 12 chars, html: null, image: null,
  // imageFormat: null, files: 2)".
  QString toLogSummary() const;

 private:
  Fields f_;
};

}  // namespace quorvane
