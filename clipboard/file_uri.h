#pragma once

// File lists on the clipboard come from any application and are untrusted:
// only local file URIs become paths.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvane {

// The path of a local file URI. Accepts "file:" URIs whose host is empty or
// "localhost", and whose percent-decoded path is absolute and holds no NUL.
// Anything else (a web link, a remote host, a relative path) fails as
// invalid with a text naming why.
Result<QString> filePathFromUri(const QString& uri);

// The URIs of a text/uri-list: one a line (CRLF or LF), empty lines and
// "#" comment lines skipped.
QStringList urisFromUriList(const QByteArray& uriList);

}  // namespace quorvane
