#include "runner/autostart_entry.h"

#include "platform/private_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace quorvane {

AutostartEntry::AutostartEntry(QString configHome, QStringList command)
    : configHome_(std::move(configHome)), command_(std::move(command)) {}

AutostartEntry AutostartEntry::forRunningProgram() {
  return AutostartEntry(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                        {QCoreApplication::applicationFilePath(), QStringLiteral("-startup")});
}

QString AutostartEntry::filePath() const {
  return QDir(configHome_).filePath(QStringLiteral("autostart/quorvane.desktop"));
}

bool AutostartEntry::isEnabled() const {
  QFile file(filePath());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  bool inMainGroup = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Hidden") && value == QLatin1String("true")) return false;
    if (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")) return false;
  }
  return true;
}

bool AutostartEntry::setEnabled(bool enable) const {
  const QString path = filePath();
  if (!enable) {
    QFile::remove(path);
    return !QFileInfo::exists(path);
  }
  if (!makePrivateFolders(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(desktopEntryText().toUtf8());
  return file.commit();
}

QString AutostartEntry::quoteExecArgument(const QString& argument) {
  // Reserved characters force quoting; inside quotes ", `, $ and \ take a
  // backslash. A literal % is written %% (field codes).
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QString arg = argument;
  arg.replace(QLatin1Char('%'), QLatin1String("%%"));
  bool needsQuotes = arg.isEmpty();
  for (QChar c : arg) needsQuotes = needsQuotes || reserved.contains(c);
  if (!needsQuotes) return arg;
  QString quoted = QStringLiteral("\"");
  for (QChar c : arg) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  return quoted + QLatin1Char('"');
}

namespace {

// A desktop-entry string value: backslashes doubled, line breaks escaped.
QString escapeValue(const QString& value) {
  QString out;
  for (QChar c : value) {
    if (c == QLatin1Char('\\'))
      out += QLatin1String("\\\\");
    else if (c == QLatin1Char('\n'))
      out += QLatin1String("\\n");
    else if (c == QLatin1Char('\t'))
      out += QLatin1String("\\t");
    else if (c == QLatin1Char('\r'))
      out += QLatin1String("\\r");
    else
      out += c;
  }
  return out;
}

}  // namespace

QString AutostartEntry::desktopEntryText() const {
  QStringList exec;
  for (const QString& argument : command_) exec << quoteExecArgument(argument);
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Quorvane\n"
             "Comment=Clipboard history\n"
             "Exec=%1\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(escapeValue(exec.join(QLatin1Char(' '))));
}

}  // namespace quorvane
