#pragma once

// File lists on the clipboard come from any application and are untrusted:
// only local file URIs become paths.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvane {

// A parsed path, or the reason the URI is not a local file.
struct FileUriParse {
  QString path;   // set when ok
  QString error;  // set otherwise
  bool ok() const { return error.isEmpty(); }
};

// Accepts "file:" URIs whose host is empty or "localhost", and whose
// percent-decoded path is absolute and holds no NUL. Anything else (a web
// link, a remote host, a relative path) gives an error text naming why.
FileUriParse filePathFromUri(const QString& uri);

// The URIs of a text/uri-list: one a line (CRLF or LF), empty lines and
// "#" comment lines skipped.
QStringList urisFromUriList(const QByteArray& uriList);

}  // namespace quorvane
