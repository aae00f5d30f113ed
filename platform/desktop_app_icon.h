#pragma once

// The icon of a source application, found from the X11 window class that
// capture stores as the entry's application name: the desktop entry (XDG
// data folders, "applications/") whose StartupWMClass or file name matches,
// and its Icon through the icon theme or as a file.

#include <QFutureWatcher>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// What the desktop entries say about one application, as read from disk.
struct DesktopEntryIcon {
  QString desktopId;  // "org.example.Editor.desktop"; a subfolder becomes a "-" prefix
  QString icon;       // the Icon value as written
  QString iconFile;   // a readable file for it when the value is a path, or a legacy pixmap
};

// Window classes (lower case) to the desktop entry that names them: by
// StartupWMClass first, then by the desktop file's name without ".desktop"
// (and the last part of a reverse-DNS name). Entries hidden or without an
// Icon take no part; an entry in an earlier folder hides one of the same id
// in a later folder, as the XDG data folders are searched in order.
struct DesktopEntryIndex {
  QHash<QString, DesktopEntryIcon> byWindowClass;
  QHash<QString, DesktopEntryIcon> byFileName;
};

// Reads every desktop entry below `applicationFolders` (in precedence
// order) and the legacy pixmap folders. Blocking file I/O: never call it on
// the UI thread. Only regular files are read, each capped in size.
DesktopEntryIndex readDesktopEntryIndex(const QStringList& applicationFolders, const QStringList& pixmapFolders);

// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share) + "/applications".
QStringList xdgApplicationFolders();
// The same data folders + "/pixmaps".
QStringList xdgPixmapFolders();

// Looks icons up by window class for the run. The desktop entries are read
// once, on first use, on a worker thread; until they are, lookups answer
// none and `ready` follows, after which callers ask again. Answers are kept
// by name. Lives on the UI thread (QIcon is made there).
class DesktopAppIcons : public QObject {
  Q_OBJECT
 public:
  explicit DesktopAppIcons(QStringList applicationFolders = xdgApplicationFolders(),
                           QStringList pixmapFolders = xdgPixmapFolders(), QObject* parent = nullptr);
  ~DesktopAppIcons() override;

  // The application's icon; none for an empty name, a name no desktop entry
  // matches, an entry whose icon the theme does not have, or while the
  // entries are still being read.
  std::optional<QIcon> iconFor(const QString& windowClass);
  bool isReady() const { return index_.has_value(); }
  // Starts reading the entries when nothing has asked yet.
  void prepare();

 Q_SIGNALS:
  void ready();

 private:
  std::optional<QIcon> resolve(const QString& key) const;

  QStringList applicationFolders_;
  QStringList pixmapFolders_;
  std::optional<DesktopEntryIndex> index_;
  QFutureWatcher<DesktopEntryIndex>* watcher_ = nullptr;
  QHash<QString, std::optional<QIcon>> cache_;
};

// The process's lookup, made on first use.
DesktopAppIcons& desktopAppIcons();

}  // namespace quorvane
