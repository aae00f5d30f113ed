// Source-application icons from desktop entries in real folders, with a real
// icon theme and legacy pixmaps.

#include "platform/desktop_app_icon.h"
#include "platform/testing/spin_until.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

class DesktopAppIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    user = root.filePath("user/applications");
    system = root.filePath("system/applications");
    pixmaps = root.filePath("system/pixmaps");
    for (const QString& dir : {user, system, pixmaps, root.filePath("theme/hicolor/16x16/apps")}) QDir().mkpath(dir);

    picture(root.filePath("editor.png"), Qt::red);
    picture(root.filePath("theme/hicolor/16x16/apps/viewer-app.png"), Qt::green);
    picture(pixmaps + "/legacy-tool.png", Qt::blue);
    write(root.filePath("theme/hicolor/index.theme"),
          "[Icon Theme]\nName=hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    QIcon::setThemeSearchPaths({root.filePath("theme")});
    QIcon::setThemeName("hicolor");

    entry(user + "/editor.desktop", "Icon=" + root.filePath("editor.png") + "\nStartupWMClass=Gedit-Like\n");
    entry(system + "/editor.desktop", "Icon=viewer-app\n");  // hidden by the user's entry of the same id
    entry(user + "/org.example.Viewer.desktop", "Icon=viewer-app\n");
    QDir().mkpath(user + "/kde");
    entry(user + "/kde/tool.desktop", "Icon=legacy-tool\n");
    entry(user + "/gone.desktop", "Icon=viewer-app\nHidden=true\n");
    entry(system + "/gone.desktop", "Icon=viewer-app\n");
    entry(user + "/silent.desktop", "Name=No icon\n");
    entry(user + "/nothemed.desktop", "Icon=no-such-icon-anywhere\n");
    entry(user + "/link.desktop", "Icon=viewer-app\n", "Link");
    // Only the main group counts; a localised key is not the key.
    write(system + "/actions.desktop",
          "[Desktop Entry]\nType=Application\nIcon[de]=viewer-app\n\n[Desktop Action new]\nIcon=viewer-app\n");
    // A FIFO where a desktop file would be: never opened (opening one blocks).
    ASSERT_EQ(::mkfifo(QFile::encodeName(user + "/trap.desktop").constData(), 0600), 0);
  }

  static void picture(const QString& path, QColor colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
  }
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static void entry(const QString& path, const QString& keys, const QString& type = "Application") {
    write(path, ("[Desktop Entry]\nType=" + type + "\nName=App\n" + keys).toUtf8());
  }
  static QColor colourOf(const std::optional<QIcon>& icon) {
    return icon ? icon->pixmap(16, 16).toImage().pixelColor(8, 8) : QColor();
  }

  QTemporaryDir root;
  QString user, system, pixmaps;
};

TEST_F(DesktopAppIconTest, FindsTheEntryByWindowClassOrFileName) {
  DesktopAppIcons icons({user, system}, {pixmaps});
  EXPECT_FALSE(icons.iconFor("editor")) << "nothing until the entries are read";
  bool ready = false;
  QObject::connect(&icons, &DesktopAppIcons::ready, [&] { ready = true; });
  ASSERT_TRUE(spinUntil([&] { return ready; }));

  const struct {
    const char* windowClass;
    QColor colour;  // invalid: no icon
  } cases[] = {
      {"Gedit-Like", Qt::red},  // StartupWMClass, any case
      {"gedit-like", Qt::red},
      {"editor", Qt::red},  // file name; the user's entry hides the system's
      {"org.example.Viewer", Qt::green},
      {"viewer", Qt::green},   // last part of a reverse-DNS name
      {"kde-tool", Qt::blue},  // subfolder in the id; legacy pixmap
      {"gone", {}},            // hidden by the user, though the system has it
      {"silent", {}},          // no Icon key
      {"nothemed", {}},        // an icon no theme or pixmap folder has
      {"link", {}},            // not an application
      {"actions", {}},
      {"trap", {}},
      {"unknown-app", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowClass);
    const std::optional<QIcon> icon = icons.iconFor(c.windowClass);
    EXPECT_EQ(icon.has_value(), c.colour.isValid());
    if (c.colour.isValid()) {
      EXPECT_EQ(colourOf(icon), c.colour);
    }
  }
}

TEST_F(DesktopAppIconTest, AnswersAreKeptForTheRun) {
  DesktopAppIcons icons({user, system}, {pixmaps});
  icons.prepare();
  ASSERT_TRUE(spinUntil([&] { return icons.isReady(); }));
  ASSERT_TRUE(icons.iconFor("editor"));
  QFile::remove(user + "/editor.desktop");
  QFile::remove(root.filePath("editor.png"));
  EXPECT_EQ(colourOf(icons.iconFor("EDITOR")), QColor(Qt::red)) << "looked up once by name";
}

TEST_F(DesktopAppIconTest, FoldersComeFromTheXdgVariables) {
  qputenv("XDG_DATA_HOME", "/home/u/.local/share");
  qputenv("XDG_DATA_DIRS", "/usr/share:relative/dir:/opt/share:/usr/share");
  EXPECT_EQ(xdgApplicationFolders(),
            (QStringList{"/home/u/.local/share/applications", "/usr/share/applications", "/opt/share/applications"}));
  qunsetenv("XDG_DATA_DIRS");
  EXPECT_EQ(xdgPixmapFolders(),
            (QStringList{"/home/u/.local/share/pixmaps", "/usr/local/share/pixmaps", "/usr/share/pixmaps"}));
}

}  // namespace
}  // namespace quorvane
