#include "clipboard/file_uri.h"

#include <QUrl>

namespace quorvane {

Result<QString> filePathFromUri(const QString& uri) {
  const QUrl url(uri, QUrl::StrictMode);
  if (!url.isValid()) return Error{QStringLiteral("not a valid URI: ") + url.errorString(), Error::Kind::invalid};
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
    return Error{QStringLiteral("not a file URI (scheme \"%1\")").arg(url.scheme()), Error::Kind::invalid};
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return Error{QStringLiteral("file URI of another host"), Error::Kind::invalid};
  if (url.hasQuery() || url.hasFragment())
    return Error{QStringLiteral("file URI with a query or fragment"), Error::Kind::invalid};
  const QString path = url.path(QUrl::FullyDecoded);
  if (!path.startsWith(QLatin1Char('/')))
    return Error{QStringLiteral("file URI without an absolute path"), Error::Kind::invalid};
  if (path.contains(QChar(u'\0')))
    return Error{QStringLiteral("file URI whose path holds a NUL"), Error::Kind::invalid};
  return path;
}

QStringList urisFromUriList(const QByteArray& uriList) {
  QStringList uris;
  for (const QByteArray& rawLine : uriList.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    uris << QString::fromUtf8(line);
  }
  return uris;
}

}  // namespace quorvane
