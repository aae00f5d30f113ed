/*
 * Reads and writes the CLIPBOARD selection through Qt. Each read fetches the mime data afresh and
 * keeps no pointer to it, since Qt may invalidate it once the contents change. Without data,
 * formats() gives nullopt and the other reads give empty values.
 */
#include "platform/system_clipboard.h"

#include "platform/x11_timestamp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quorvane {

namespace {

const QMimeData* clipboardData() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

}  // namespace

std::optional<QStringList> QtSystemClipboard::formats() {
  const QMimeData* data = clipboardData();
  if (!data) return std::nullopt;
  return data->formats();
}

QByteArray QtSystemClipboard::data(const QString& mimeType) {
  const QMimeData* data = clipboardData();
  return data ? data->data(mimeType) : QByteArray();
}

QString QtSystemClipboard::text() {
  const QMimeData* data = clipboardData();
  return data ? data->text() : QString();
}

QString QtSystemClipboard::html() {
  const QMimeData* data = clipboardData();
  return data ? data->html() : QString();
}

bool QtSystemClipboard::write(std::unique_ptr<QMimeData> data) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  refreshX11Timestamp();
  // release() hands the data to QClipboard, which owns it from here; ownsClipboard() then tells
  // whether the clipboard was really taken.
  clipboard->setMimeData(data.release(), QClipboard::Clipboard);
  return clipboard->ownsClipboard();
}

}  // namespace quorvane
