#include "i18n/translation_export.h"

#include "i18n/i18n_log.h"
#include "i18n/language_settings.h"

#include <QFile>
#include <QSaveFile>

namespace quorvane {

QString exportAssetName(std::optional<AppLocale> selection) {
  return translationAssetName(selection.value_or(AppLocale::en));
}

QString suggestedExportFileName(std::optional<AppLocale> selection, const AppTexts& texts) {
  return texts.appName() + QStringLiteral(" (") + languageTag(selection.value_or(AppLocale::en)) +
         QStringLiteral(").json");
}

namespace {

// Empty when the whole file was written and put in place.
QString writeWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  // A write the file system cuts short (a full disk, a size limit) can be
  // reported whole, and commit() then puts the truncated file in place: the
  // flush is where the error shows, so it decides before the commit does.
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const QString error = file.errorString();
    file.cancelWriting();
    file.commit();  // removes the temporary file
    return error;
  }
  if (!file.commit()) return file.errorString();
  return QString();
}

}  // namespace

QCoro::Task<void> exportTranslation(std::optional<AppLocale> selection, std::shared_ptr<SaveFileDialog> dialog,
                                    std::shared_ptr<NoticeSink> notices, std::shared_ptr<const AppTexts> texts,
                                    QString assetRoot) {
  auto fail = [&](const QString& text) {
    i18nLog().warning(QStringLiteral("Translation export failed"), text);
    if (notices) notices->showNotice(text);
  };

  if (!texts) texts = currentAppTexts();
  const QString assetName = exportAssetName(selection);
  if (!assetRoot.endsWith(QLatin1Char('/'))) assetRoot += QLatin1Char('/');
  QFile asset(assetRoot + assetName);
  if (!asset.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("Could not read %1: %2").arg(assetName, asset.errorString()));
    co_return;
  }
  const QByteArray bytes = asset.readAll();
  if (asset.error() != QFileDevice::NoError) {
    fail(QStringLiteral("Could not read %1: %2").arg(assetName, asset.errorString()));
    co_return;
  }

  std::optional<QString> path;
  QString dialogError;
  try {
    if (!dialog) throw std::runtime_error("no save dialog");
    path = co_await dialog->chooseSavePath(suggestedExportFileName(selection, *texts));
  } catch (const std::exception& e) {
    dialogError = QString::fromUtf8(e.what());
  } catch (...) {
    dialogError = QStringLiteral("unknown error");
  }
  if (!dialogError.isEmpty()) {
    fail(QStringLiteral("Could not choose where to save: ") + dialogError);
    co_return;
  }
  if (!path || path->isEmpty()) co_return;

  if (const QString error = writeWhole(*path, bytes); !error.isEmpty()) {
    fail(QStringLiteral("Could not save %1: %2").arg(*path, error));
  }
}

}  // namespace quorvane
