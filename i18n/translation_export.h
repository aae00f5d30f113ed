#pragma once

#include "i18n/app_locale.h"
#include "i18n/app_texts.h"
#include "i18n/language_part.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvane {

// Asks the user where to save a file. Replaceable, so that tests need no
// dialog on screen.
class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  // The chosen path, or none when the user cancels. suggestedName is the
  // file name offered; no type filter, no start folder. May throw.
  virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) = 0;
};

// Where the transient notice of a screen goes. A sink whose screen is gone
// drops what it is handed.
class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  virtual void showNotice(const QString& text) = 0;
};

// The source a language selection exports: English when the selection
// follows the system (none) or is English, else the language's own.
QString exportAssetName(std::optional<AppLocale> selection);

// The offered file name: the table's appName, " (", the tag ("en" when the
// selection follows the system), ").json". "Quorvane (de).json".
QString suggestedExportFileName(std::optional<AppLocale> selection, const AppTexts& texts);

// Saves the shipped translation source of the selection, byte for byte, where
// the user chooses: the file is replaced whole or not at all. Every failure,
// whether of reading the source, of the dialog or of writing, ends as a
// notice; nothing escapes. texts gives the offered name (the current
// table when null); assetRoot is where the sources are read from.
QCoro::Task<void> exportTranslation(std::optional<AppLocale> selection, std::shared_ptr<SaveFileDialog> dialog,
                                    std::shared_ptr<NoticeSink> notices, std::shared_ptr<const AppTexts> texts,
                                    QString assetRoot = QString::fromLatin1(kShippedAssetRoot));

}  // namespace quorvane
