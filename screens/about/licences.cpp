#include "screens/about/licences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <unicode/uversion.h>
#include <xxhash.h>
#include <zlib.h>
#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

// The full text of a licence file is a few hundred kilobytes at most; a
// file beyond this is not shown.
constexpr qint64 kMaxLicenceBytes = 4 * 1024 * 1024;

// The library packs its version into one number, two decimal digits each for minor and release:
// 802 becomes 0.8.2.
QString xxhashVersion() {
  const unsigned n = XXH_versionNumber();
  return QStringLiteral("%1.%2.%3").arg(n / 10000).arg(n / 100 % 100).arg(n % 100);
}

// ICU writes into buffers the caller provides; U_MAX_VERSION_STRING_LENGTH is the room its text
// form needs.
QString icuVersion() {
  UVersionInfo info;
  u_getVersion(info);
  char text[U_MAX_VERSION_STRING_LENGTH] = {};
  u_versionToString(info, text);
  return QString::fromLatin1(text);
}

}  // namespace

// Qt, OpenSSL, zlib, xxHash and ICU are asked for their version by a call, while the others use
// macros fixed at compile time. LicencesPage looks components up again by index, so the order must
// not vary between calls. Within an entry, earlier folder patterns are tried first.
QList<BuiltComponent> builtComponents() {
  return {
      {QStringLiteral("Qt"),
       QString::fromLatin1(qVersion()),
       QStringLiteral("LGPL-3.0 or GPL-2.0"),
       {QStringLiteral("libqt6core6*"), QStringLiteral("qt6-base-dev")}},
      {QStringLiteral("QCoro"),
       QStringLiteral(QV_QCORO_VERSION),
       QStringLiteral("MIT"),
       {QStringLiteral("libqcoro6core*"), QStringLiteral("qcoro-qt6-dev")}},
      {QStringLiteral("QtKeychain"),
       QStringLiteral(QV_QTKEYCHAIN_VERSION),
       QStringLiteral("BSD-2-Clause"),
       {QStringLiteral("libqt6keychain*"), QStringLiteral("qtkeychain-qt6-dev")}},
      {QStringLiteral("OpenSSL"),
       QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING)),
       QStringLiteral("Apache-2.0"),
       {QStringLiteral("libssl3*"), QStringLiteral("libssl*"), QStringLiteral("openssl")}},
      {QStringLiteral("zlib"),
       QString::fromLatin1(zlibVersion()),
       QStringLiteral("Zlib"),
       {QStringLiteral("zlib1g"), QStringLiteral("zlib1g-dev")}},
      {QStringLiteral("xxHash"),
       xxhashVersion(),
       QStringLiteral("BSD-2-Clause"),
       {QStringLiteral("libxxhash0"), QStringLiteral("libxxhash*")}},
      {QStringLiteral("ICU"),
       icuVersion(),
       QStringLiteral("Unicode-DFS-2016"),
       {QStringLiteral("libicu[0-9]*"), QStringLiteral("libicu-dev")}},
      {QStringLiteral("JSON for Modern C++"),
       QStringLiteral("%1.%2.%3")
           .arg(NLOHMANN_JSON_VERSION_MAJOR)
           .arg(NLOHMANN_JSON_VERSION_MINOR)
           .arg(NLOHMANN_JSON_VERSION_PATCH),
       QStringLiteral("MIT"),
       {QStringLiteral("nlohmann-json3-dev")}},
      {QStringLiteral("Material Icons"),
       QStringLiteral(QV_ICON_FONT_VERSION),
       QStringLiteral("Apache-2.0"),
       {QStringLiteral("fonts-material-design-icons-iconfont")}},
  };
}

QString installedLicenceText(const BuiltComponent& component, const QString& docRoot) {
  const QDir root(docRoot);
  for (const QString& pattern : component.docFolders) {
    // Sorted by name, so the choice among several matches is predictable: libicu70 comes before
    // libicu72.
    const QStringList folders = root.entryList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
      QFile file(root.filePath(folder + QStringLiteral("/copyright")));
      // A regular file only: a FIFO or a device in its place is never opened.
      const QFileInfo info(file);
      // A missing file fails isFile() too. Each failure moves on to the next folder instead of
      // ending the search.
      if (!info.isFile() || info.size() > kMaxLicenceBytes) continue;
      if (!file.open(QIODevice::ReadOnly)) continue;
      // The read is capped as well, since the file could grow after its size was checked.
      const QByteArray bytes = file.read(kMaxLicenceBytes);
      if (!bytes.isEmpty()) return QString::fromUtf8(bytes);
    }
  }
  // Nothing usable was found, which the page takes as its cue to show a message.
  return {};
}

}  // namespace quorvane
