#pragma once

// The system clipboard: on X11 the CLIPBOARD selection (never PRIMARY, the
// mouse selection), read format by format and written whole.

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;

namespace quorvane {

class SystemClipboard {
 public:
  virtual ~SystemClipboard() = default;

  // The formats (MIME types) the clipboard's owner offers now; none when
  // the clipboard cannot be read at all.
  virtual std::optional<QStringList> formats() = 0;
  // The bytes of one offered format; empty when the owner gives none.
  virtual QByteArray data(const QString& mimeType) = 0;
  // The plain text in the encoding the owner offers it (UTF-8 or Latin-1
  // targets alike); empty when there is none.
  virtual QString text() = 0;
  // The HTML, decoded from the encoding the owner uses (some send UTF-16
  // with a byte-order mark); empty when there is none.
  virtual QString html() = 0;

  // Takes the clipboard with these formats. Returns false when the
  // clipboard could not be taken.
  virtual bool write(std::unique_ptr<QMimeData> data) = 0;
};

// The toolkit's CLIPBOARD selection. Needs a running QGuiApplication.
class QtSystemClipboard : public SystemClipboard {
 public:
  std::optional<QStringList> formats() override;
  QByteArray data(const QString& mimeType) override;
  QString text() override;
  QString html() override;
  bool write(std::unique_ptr<QMimeData> data) override;
};

}  // namespace quorvane
