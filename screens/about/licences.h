#pragma once

// The components the program is built from, with the version in use and
// the licence each comes under, for the licences page.

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

struct BuiltComponent {
  QString name;
  QString version;  // empty when it cannot be told
  QString licence;  // the licence's short name
  // The system's documentation folders that may hold the full licence text
  // ("copyright" in a Debian package's folder), as name patterns.
  QStringList docFolders;
};

// Every component, in the order the page lists them: Qt, QCoro, QtKeychain,
// OpenSSL, zlib, xxHash, ICU, JSON for Modern C++, Material Icons.
QList<BuiltComponent> builtComponents();

// The licence text the system's package documentation holds for the
// component; empty when none is installed. `docRoot` is where the
// packages' documentation folders are.
QString installedLicenceText(const BuiltComponent& component,
                             const QString& docRoot = QStringLiteral("/usr/share/doc"));

}  // namespace quorvane
