// The licences list: every component the program is built from, with a
// version and a licence name, and the licence text where the system's
// package documentation holds it.

#include "screens/about/licences.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

TEST(Licences, EveryComponentWithItsVersionAndLicence) {
  const QList<BuiltComponent> components = builtComponents();
  QStringList names;
  for (const BuiltComponent& c : components) {
    names.append(c.name);
    EXPECT_FALSE(c.licence.isEmpty()) << c.name.toStdString();
    EXPECT_FALSE(c.docFolders.isEmpty()) << c.name.toStdString();
    EXPECT_TRUE(c.version.contains(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)+"))))
        << c.name.toStdString() << ": " << c.version.toStdString();
  }
  EXPECT_EQ(names, (QStringList{"Qt", "QCoro", "QtKeychain", "OpenSSL", "zlib", "xxHash", "ICU", "JSON for Modern C++",
                                "Material Icons"}));
  EXPECT_EQ(components.first().version, QString::fromLatin1(qVersion())) << "the version in use, not the built one";
}

TEST(Licences, TextFromThePackageDocumentation) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("libicu72")));
  QFile copyright(dir.filePath(QStringLiteral("libicu72/copyright")));
  ASSERT_TRUE(copyright.open(QIODevice::WriteOnly));
  copyright.write("Files: *\nLicense: Unicode-DFS-2016 \xc2\xa9\n");
  copyright.close();
  // A FIFO where a copyright file should be is skipped, never opened.
  ASSERT_TRUE(dir.mkpath(QStringLiteral("zlib1g")));
  ASSERT_EQ(mkfifo(dir.filePath(QStringLiteral("zlib1g/copyright")).toLocal8Bit().constData(), 0600), 0);

  const BuiltComponent icu{QStringLiteral("ICU"), {}, {}, {QStringLiteral("libicu[0-9]*")}};
  EXPECT_EQ(installedLicenceText(icu, root.path()), QStringLiteral("Files: *\nLicense: Unicode-DFS-2016 ©\n"));
  const BuiltComponent zlib{QStringLiteral("zlib"), {}, {}, {QStringLiteral("zlib1g")}};
  EXPECT_EQ(installedLicenceText(zlib, root.path()), QString());
  const BuiltComponent absent{QStringLiteral("x"), {}, {}, {QStringLiteral("no-such-package")}};
  EXPECT_EQ(installedLicenceText(absent, root.path()), QString());
}

TEST(Licences, TheBuildMachineHasEveryText) {
  // The packages the build installs carry their copyright files.
  for (const BuiltComponent& c : builtComponents()) {
    EXPECT_FALSE(installedLicenceText(c).isEmpty()) << c.name.toStdString();
  }
}

}  // namespace
}  // namespace quorvane
