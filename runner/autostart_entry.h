#pragma once

// Start at login through the XDG autostart folder: the program starts with
// the session when "$XDG_CONFIG_HOME/autostart/quorvane.desktop" exists and
// is not disabled.

#include <QString>
#include <QStringList>

namespace quorvane {

class AutostartEntry {
 public:
  // `configHome` is the XDG config folder (usually $XDG_CONFIG_HOME, else
  // ~/.config); `command` is the program and its arguments as it is to be
  // started.
  AutostartEntry(QString configHome, QStringList command);

  // The entry for this session's config folder and the running program,
  // started with "-startup" so that its panel stays hidden.
  static AutostartEntry forRunningProgram();

  QString filePath() const;

  // True when the file exists and neither "Hidden=true" nor
  // "X-GNOME-Autostart-enabled=false" turns it off.
  bool isEnabled() const;

  // Writes the entry (through a temporary file and a rename, so a session
  // starting meanwhile never reads half a file) or removes it. Returns
  // whether the file system now says what was asked.
  bool setEnabled(bool enable) const;

  // The desktop-entry text for the command.
  QString desktopEntryText() const;

  // One argument quoted for an Exec line, and the line's value escaped as a
  // desktop-entry string.
  static QString quoteExecArgument(const QString& argument);

 private:
  QString configHome_;
  QStringList command_;
};

}  // namespace quorvane
