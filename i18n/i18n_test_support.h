#pragma once

// Shared by the language layer's tests: one application object for the
// whole binary, and reading the shipped sources.

#include "i18n/app_locale.h"
#include "i18n/language_part.h"

#include <QApplication>
#include <QFile>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "i18n_test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

// Made before any test runs, so that every object of a test lives on a
// thread with an event loop.
inline const bool kAppReady = (app(), true);

// Runs a task to its end on the event loop.
template <typename T>
T run(QCoro::Task<T>&& task) {
  app();
  return QCoro::waitFor(std::move(task));
}
inline void run(QCoro::Task<void>&& task) {
  app();
  QCoro::waitFor(std::move(task));
}

inline QByteArray shippedBytes(AppLocale locale) {
  QFile file(QStringLiteral(":/") + translationAssetName(locale));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline QString paramName(AppLocale locale) { return memberName(locale); }

}  // namespace quorvane::testing
