#include "history/entry_utilities.h"

#include <cmath>

namespace quorvane {

QString displayText(const ClipboardEntry& entry) { return entry.text().value_or(QStringLiteral("-")); }

bool isTextEntry(const ClipboardEntry& entry) {
  return !entry.hasImageFile() && entry.files().isEmpty() && entry.hasText();
}

qsizetype textLength(const ClipboardEntry& entry) {
  // One unit for each character, two for one past the 16 bits (a 4-byte
  // sequence): the bytes that start no character are not counted.
  qsizetype units = 0;
  for (const char c : entry.textUtf8()) {
    const auto byte = static_cast<unsigned char>(c);
    units += (byte & 0xC0) != 0x80;
    units += byte >= 0xF0;
  }
  return units;
}

QStringList fileNames(const ClipboardEntry& entry) {
  QStringList names;
  names.reserve(entry.files().size());
  for (const auto& file : entry.files()) {
    QStringView path = file.path;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    names.append((slash < 0 || path.size() == 1) ? path.toString() : path.mid(slash + 1).toString());
  }
  return names;
}

QString extensionOf(const QString& name) {
  const qsizetype dot = name.indexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString byteSizeText(qint64 size) {
  constexpr qint64 kKb = 1024, kMb = 1024 * 1024, kGb = 1024LL * 1024 * 1024;
  const auto oneDecimal = [](double value) { return QString::number(std::floor(value * 10 + 0.5) / 10, 'f', 1); };
  if (size < kKb) return QString::number(size) + QStringLiteral(" B");
  if (size < kMb) {
    return QString::number(static_cast<qint64>(std::floor(double(size) / kKb + 0.5))) + QStringLiteral(" KB");
  }
  if (size >= kGb) return oneDecimal(double(size) / kGb) + QStringLiteral(" GB");
  return oneDecimal(double(size) / kMb) + QStringLiteral(" MB");
}

}  // namespace quorvane
