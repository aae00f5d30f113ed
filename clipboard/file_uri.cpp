#include "clipboard/file_uri.h"

#include <QUrl>

namespace quorvane {

FileUriParse filePathFromUri(const QString& uri) {
  const QUrl url(uri, QUrl::StrictMode);
  if (!url.isValid()) return {{}, QStringLiteral("not a valid URI: ") + url.errorString()};
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
    return {{}, QStringLiteral("not a file URI (scheme \"%1\")").arg(url.scheme())};
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return {{}, QStringLiteral("file URI of another host")};
  if (url.hasQuery() || url.hasFragment()) return {{}, QStringLiteral("file URI with a query or fragment")};
  const QString path = url.path(QUrl::FullyDecoded);
  if (!path.startsWith(QLatin1Char('/'))) return {{}, QStringLiteral("file URI without an absolute path")};
  if (path.contains(QChar(u'\0'))) return {{}, QStringLiteral("file URI whose path holds a NUL")};
  return {path, {}};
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
