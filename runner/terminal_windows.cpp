#include "runner/terminal_windows.h"

namespace quorvane {

const QStringList& terminalWindowClasses() {
  static const QStringList classes = {
      QStringLiteral("gnome-terminal"),
      QStringLiteral("gnome-terminal-server"),
      QStringLiteral("org.gnome.Console"),
      QStringLiteral("kgx"),
      QStringLiteral("konsole"),
      QStringLiteral("xfce4-terminal"),
      QStringLiteral("mate-terminal"),
      QStringLiteral("lxterminal"),
      QStringLiteral("qterminal"),
      QStringLiteral("tilix"),
      QStringLiteral("terminator"),
      QStringLiteral("alacritty"),
      QStringLiteral("kitty"),
      QStringLiteral("wezterm"),
      QStringLiteral("org.wezfurlong.wezterm"),
      QStringLiteral("foot"),
      QStringLiteral("footclient"),
      QStringLiteral("sakura"),
      QStringLiteral("terminology"),
      QStringLiteral("guake"),
      QStringLiteral("tilda"),
      QStringLiteral("deepin-terminal"),
      QStringLiteral("cool-retro-term"),
      QStringLiteral("st-256color"),
  };
  return classes;
}

bool isTerminalWindow(const QStringList& wmClassNames) {
  for (const QString& name : wmClassNames) {
    if (terminalWindowClasses().contains(name, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace quorvane
