/*
 * Turns a window class into an icon in two stages. A worker thread walks the application folders,
 * parses the desktop entries and builds two lower-case lookup tables, handling only files and
 * strings. When it finishes, the object's own thread takes over the index and announces that it is
 * ready. From then on a lookup tries the window-class table, then the file-name table, makes the
 * icon from the theme or the stored file, and keeps the answer.
 */
#include "platform/desktop_app_icon.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {
namespace {

// Desktop entries are a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxDesktopFileBytes = 256 * 1024;

struct ParsedEntry {
  bool hidden = false;
  QString type;
  QString icon;
  QString startupWmClass;
};

// The [Desktop Entry] group's keys we use; localised keys ("Icon[de]") and
// every other group are skipped.
ParsedEntry parseDesktopEntry(const QByteArray& bytes) {
  ParsedEntry entry;
  bool inMain = false;
  for (const QByteArray& raw : bytes.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[')) {
      inMain = line == "[Desktop Entry]";
      continue;
    }
    if (!inMain) continue;
    // Only the first '=' splits the line, so a value may contain more of them; a line without one,
    // or with nothing before it, is dropped.
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QByteArray key = line.left(eq).trimmed();
    const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
    if (key == "Icon")
      entry.icon = value;
    else if (key == "StartupWMClass")
      entry.startupWmClass = value;
    else if (key == "Hidden")
      entry.hidden = value == QLatin1String("true");
    else if (key == "Type")
      entry.type = value;
  }
  return entry;
}

bool isRegularFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isReadable();
}

QString legacyPixmap(const QString& icon, const QStringList& pixmapFolders) {
  if (icon.contains(u'/')) return QString();
  static const char* const kSuffixes[] = {"", ".png", ".svg", ".xpm"};
  for (const QString& folder : pixmapFolders) {
    for (const char* suffix : kSuffixes) {
      const QString candidate = folder + u'/' + icon + QLatin1String(suffix);
      // The bare name is tried only when it holds a dot and so may already carry its suffix:
      // "tool.png" is first looked for as written, "tool" only with a suffix added.
      if (*suffix == '\0' && !icon.contains(u'.')) continue;
      if (isRegularFile(candidate)) return candidate;
    }
  }
  return QString();
}

}  // namespace

DesktopEntryIndex readDesktopEntryIndex(const QStringList& applicationFolders, const QStringList& pixmapFolders) {
  // Desktop ids in precedence order: the first folder naming an id owns it.
  QList<DesktopEntryIcon> entries;
  QHash<QString, ParsedEntry> seen;
  for (const QString& folder : applicationFolders) {
    const QString root = QDir(folder).absolutePath();
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QFileInfo info = it.fileInfo();
      QString id = QDir(root).relativeFilePath(path);
      // "kde/tool.desktop" becomes "kde-tool.desktop", so the file-name table will know it as
      // "kde-tool".
      id.replace(u'/', u'-');
      if (seen.contains(id)) continue;
      ParsedEntry parsed;
      if (info.isFile() && info.size() <= kMaxDesktopFileBytes) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) parsed = parseDesktopEntry(file.read(kMaxDesktopFileBytes));
      } else {
        // Not opened, but treated as hidden, so it still claims its id.
        parsed.hidden = true;
      }
      // Recorded before the checks below, so that a hidden entry, one without an icon or one of
      // another type still blocks the same id in later folders.
      seen.insert(id, parsed);
      if (parsed.hidden || parsed.icon.isEmpty()) continue;
      if (!parsed.type.isEmpty() && parsed.type != QLatin1String("Application")) continue;
      DesktopEntryIcon icon{id, parsed.icon, QString()};
      if (QDir::isAbsolutePath(parsed.icon)) {
        if (isRegularFile(parsed.icon)) icon.iconFile = parsed.icon;
      } else {
        icon.iconFile = legacyPixmap(parsed.icon, pixmapFolders);
      }
      entries.append(icon);
    }
  }

  DesktopEntryIndex index;
  for (const DesktopEntryIcon& entry : entries) {
    const ParsedEntry& parsed = seen[entry.desktopId];
    if (!parsed.startupWmClass.isEmpty()) index.byWindowClass.insert(parsed.startupWmClass.toLower(), entry);
  }
  const auto baseName = [](const QString& id) { return id.left(id.size() - int(sizeof(".desktop") - 1)).toLower(); };
  for (const DesktopEntryIcon& entry : entries) {
    const QString name = baseName(entry.desktopId);
    if (!index.byFileName.contains(name)) index.byFileName.insert(name, entry);
  }
  // "org.example.Editor" also answers to "editor", unless a file of that
  // name exists.
  for (const DesktopEntryIcon& entry : entries) {
    const QString name = baseName(entry.desktopId);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The last dot needs text on both sides: "org.example.editor" has it at index 11 and gives
    // "editor", while a name without a dot gives -1 and is skipped.
    if (dot <= 0 || dot == name.size() - 1) continue;
    const QString tail = name.mid(dot + 1);
    if (!index.byFileName.contains(tail)) index.byFileName.insert(tail, entry);
  }
  return index;
}

namespace {

QStringList xdgDataFolders() {
  QStringList folders;
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset.
  if (home.isEmpty() || !QDir::isAbsolutePath(home)) home = QDir::homePath() + QStringLiteral("/.local/share");
  folders << home;
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
    // Relative folders are dropped, and a repeated one keeps its first, higher-ranking place.
    if (QDir::isAbsolutePath(dir) && !folders.contains(dir)) folders << dir;
  }
  return folders;
}

QStringList withSuffix(QStringList folders, const QString& suffix) {
  for (QString& folder : folders) folder += suffix;
  return folders;
}

}  // namespace

QStringList xdgApplicationFolders() { return withSuffix(xdgDataFolders(), QStringLiteral("/applications")); }
QStringList xdgPixmapFolders() { return withSuffix(xdgDataFolders(), QStringLiteral("/pixmaps")); }

DesktopAppIcons::DesktopAppIcons(QStringList applicationFolders, QStringList pixmapFolders, QObject* parent)
    : QObject(parent), applicationFolders_(std::move(applicationFolders)), pixmapFolders_(std::move(pixmapFolders)) {}

DesktopAppIcons::~DesktopAppIcons() {
  // The run cannot be cancelled once started, so destruction blocks until the worker has finished
  // reading.
  if (watcher_) watcher_->waitForFinished();
}

void DesktopAppIcons::prepare() {
  // The watcher is kept after the run, so the folders are read at most once per object, however
  // many lookups call this in the meantime.
  if (watcher_ || index_) return;
  watcher_ = new QFutureWatcher<DesktopEntryIndex>(this);
  connect(watcher_, &QFutureWatcher<DesktopEntryIndex>::finished, this, [this] {
    // Set before the signal goes out, so a slot that asks again at once is answered from the
    // index.
    index_ = watcher_->result();
    cache_.clear();
    Q_EMIT ready();
  });
  watcher_->setFuture(QtConcurrent::run(readDesktopEntryIndex, applicationFolders_, pixmapFolders_));
}

std::optional<QIcon> DesktopAppIcons::iconFor(const QString& windowClass) {
  const QString key = windowClass.trimmed().toLower();
  if (key.isEmpty()) return std::nullopt;
  if (!index_) {
    prepare();
    return std::nullopt;
  }
  const auto cached = cache_.constFind(key);
  if (cached != cache_.constEnd()) return *cached;
  std::optional<QIcon> icon = resolve(key);
  // A miss is stored too, as an empty optional, so an unknown name is resolved only once.
  cache_.insert(key, icon);
  return icon;
}

std::optional<QIcon> DesktopAppIcons::resolve(const QString& key) const {
  auto found = index_->byWindowClass.constFind(key);
  if (found == index_->byWindowClass.constEnd()) {
    found = index_->byFileName.constFind(key);
    if (found == index_->byFileName.constEnd()) return std::nullopt;
  }
  const DesktopEntryIcon& entry = *found;
  if (!QDir::isAbsolutePath(entry.icon)) {
    // Some entries write the theme name with a file suffix.
    QString name = entry.icon;
    for (const char* suffix : {".png", ".svg", ".xpm"}) {
      // Each of the three suffixes is four characters long, the count removed here: "viewer.png"
      // becomes "viewer".
      if (name.endsWith(QLatin1String(suffix))) name.chop(4);
    }
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull()) return themed;
  }
  // Reached for an absolute path, or when the theme has no such icon; the file was found during
  // reading and is empty if none was readable.
  if (!entry.iconFile.isEmpty()) {
    const QIcon file(entry.iconFile);
    if (!file.isNull()) return file;
  }
  return std::nullopt;
}

DesktopAppIcons& desktopAppIcons() {
  // Never deleted, so its icons are not torn down during static destruction, when the application
  // object may already be gone.
  static DesktopAppIcons* icons = new DesktopAppIcons();
  return *icons;
}

}  // namespace quorvane
