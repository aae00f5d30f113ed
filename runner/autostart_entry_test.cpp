#include "runner/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

QString readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

void writeAll(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.toUtf8());
}

TEST(AutostartEntryTest, EnableWritesTheEntryAndDisableRemovesIt) {
  QTemporaryDir config;
  AutostartEntry entry(config.path(), {"/opt/quorvane/bin/quorvane", "-startup"});
  EXPECT_EQ(entry.filePath(), config.path() + "/autostart/quorvane.desktop");
  EXPECT_FALSE(entry.isEnabled()) << "no folder, no entry";

  ASSERT_TRUE(entry.setEnabled(true));
  EXPECT_TRUE(entry.isEnabled());
  const QString text = readAll(entry.filePath());
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  EXPECT_TRUE(text.contains("\nExec=/opt/quorvane/bin/quorvane -startup\n"));
  ASSERT_TRUE(entry.setEnabled(true)) << "enabling twice is fine";

  ASSERT_TRUE(entry.setEnabled(false));
  EXPECT_FALSE(QFile::exists(entry.filePath()));
  EXPECT_FALSE(entry.isEnabled());
  EXPECT_TRUE(entry.setEnabled(false)) << "disabling what is not there is fine";
}

TEST(AutostartEntryTest, AnEntryTurnedOffByTheDesktopCountsAsDisabled) {
  QTemporaryDir config;
  AutostartEntry entry(config.path(), {"quorvane"});
  const struct {
    const char* text;
    bool enabled;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=quorvane\n", true},
      {"[Desktop Entry]\nHidden=true\nExec=quorvane\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nExec=quorvane\n[Desktop Action x]\nHidden=true\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeAll(entry.filePath(), c.text);
    EXPECT_EQ(entry.isEnabled(), c.enabled);
  }
}

TEST(AutostartEntryTest, ExecArgumentsAreQuotedAndEscaped) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"/usr/bin/quorvane", "/usr/bin/quorvane"},
      {"/home/a b/quorvane", "\"/home/a b/quorvane\""},
      {"/tmp/it's", "\"/tmp/it's\""},
      {"/tmp/$HOME`x`", "\"/tmp/\\$HOME\\`x\\`\""},
      {"/tmp/100%", "/tmp/100%%"},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(AutostartEntry::quoteExecArgument(c.argument), QString(c.quoted));
  }
  // A backslash is escaped for the quoting and again for the desktop file.
  QTemporaryDir config;
  AutostartEntry entry(config.path(), {"/tmp/a\\b c"});
  EXPECT_TRUE(entry.desktopEntryText().contains("\nExec=\"/tmp/a\\\\\\\\b c\"\n"));
}

}  // namespace
}  // namespace quorvane
