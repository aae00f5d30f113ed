#include "history/preview_text.h"

namespace quorvane {

namespace {

constexpr qsizetype kPreviewLength = 512;

// The trimmed, cut text with every run of white space made one space.
QString collapsed(const QString& trimmed) {
  const QString cut = leftWithoutSplittingPair(trimmed, kPreviewLength);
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

// The code point of valid UTF-8 starting at `at`, and its length.
char32_t codePointAt(const unsigned char* at, int& length) {
  const unsigned char c = at[0];
  if (c < 0x80) {
    length = 1;
    return c;
  }
  if (c < 0xE0) {
    length = 2;
    return char32_t(c & 0x1F) << 6 | (at[1] & 0x3F);
  }
  if (c < 0xF0) {
    length = 3;
    return char32_t(c & 0x0F) << 12 | char32_t(at[1] & 0x3F) << 6 | (at[2] & 0x3F);
  }
  length = 4;
  return char32_t(c & 0x07) << 18 | char32_t(at[1] & 0x3F) << 12 | char32_t(at[2] & 0x3F) << 6 | (at[3] & 0x3F);
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

QString leftWithoutSplittingPair(const QString& text, qsizetype length) {
  if (length <= 0) return QString();
  if (length >= text.size()) return text;
  if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate()) --length;
  return text.left(length);
}

QString previewText(const std::optional<QString>& text) {
  if (!text) return QStringLiteral("-");
  return collapsed(text->trimmed());
}

QString previewText(const ClipboardEntry& entry) {
  if (!entry.hasText()) return QStringLiteral("-");
  const QUtf8StringView text = entry.textUtf8();
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  // White space at both ends, as QString::trimmed() counts it.
  int length = 0;
  while (begin < end && QChar::isSpace(codePointAt(begin, length))) begin += length;
  while (end > begin) {
    const unsigned char* start = end - 1;
    while (start > begin && isContinuation(*start)) --start;
    if (!QChar::isSpace(codePointAt(start, length))) break;
    end = start;
  }
  // Each character of the preview takes at most three bytes (a pair four for
  // two units): these bytes hold more characters than the cut keeps.
  const qsizetype kept = std::min<qsizetype>(end - begin, (kPreviewLength + 1) * 3);
  const unsigned char* stop = begin + kept;
  while (stop < end && isContinuation(*stop)) --stop;
  return collapsed(decodeEntryUtf8(QByteArrayView(begin, stop - begin)));
}

}  // namespace quorvane
