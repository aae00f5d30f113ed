#include "i18n/save_file_dialog.h"

#include <QFileDialog>

#include <qcoro/qcorosignal.h>

namespace quorvane {

QCoro::Task<std::optional<QString>> QtSaveFileDialog::chooseSavePath(QString suggestedName) {
  // Owned by no window: a child dialog would be deleted with its window
  // without ever finishing, and the awaiting export would wait for good.
  QPointer<QFileDialog> dialog = new QFileDialog();
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(suggestedName);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  std::optional<QString> path;
  if (dialog) {
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) path = files.first();
    dialog->deleteLater();
  }
  co_return path;
}

}  // namespace quorvane
