#pragma once

#include "i18n/app_locale.h"
#include "i18n/plural.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

// The resource folder the shipped translation sources live in.
inline constexpr const char* kShippedAssetRoot = ":/";

// "assets/i18n/" + tag + ".json": the name of a language's translation source.
QString translationAssetName(AppLocale locale);

// One language's texts as read from its translation source: constant and
// parameterised texts by their dotted key ("common.ok", "about.version"),
// plural texts by theirs ("timeAgo.hours") with their forms.
struct LanguagePart {
  AppLocale locale = AppLocale::en;
  QHash<QString, QString> texts;
  QHash<QString, PluralForms> plurals;
};

// The result of reading a source: the part, or the reason it could not be read.
struct LanguagePartResult {
  std::shared_ptr<const LanguagePart> part;
  QString error;
};

// Parses the bytes of a translation source. Nested objects are groups; an
// object whose members are all CLDR category names is a plural text. Values
// of any other type are an error, so a broken source is never half-used.
LanguagePartResult parseLanguagePart(AppLocale locale, const QByteArray& json);

// Reads the bytes of a language's source under assetRoot; none, with the
// reason in error, when it cannot be read.
std::optional<QByteArray> readLanguageSource(AppLocale locale, const QString& assetRoot, QString& error);

// Reads and parses the source of a language under assetRoot (":/" for the
// shipped ones, a folder for tests).
LanguagePartResult readLanguagePart(AppLocale locale,
                                    const QString& assetRoot = QString::fromLatin1(kShippedAssetRoot));

}  // namespace quorvane
