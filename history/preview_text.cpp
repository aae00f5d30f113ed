#include "history/preview_text.h"

namespace quorvane {

QString leftWithoutSplittingPair(const QString& text, qsizetype length) {
  if (length <= 0) return QString();
  if (length >= text.size()) return text;
  if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate()) --length;
  return text.left(length);
}

QString previewText(const std::optional<QString>& text) {
  if (!text) return QStringLiteral("-");
  const QString cut = leftWithoutSplittingPair(text->trimmed(), 512);
  QString out;
  out.reserve(cut.size());
  bool inSpace = false;
  for (const QChar c : cut) {
    if (c.isSpace()) {
      if (!inSpace) out.append(u' ');
      inSpace = true;
    } else {
      out.append(c);
      inSpace = false;
    }
  }
  return out;
}

}  // namespace quorvane
