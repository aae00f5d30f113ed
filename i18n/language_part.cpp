/*
 * Loads one language's JSON file into a LanguagePart with flat, dotted keys. readLanguagePart()
 * reads the bytes and passes them to parseLanguagePart(), which checks the encoding, the syntax
 * and the top-level object before collect() walks the tree. The first failure ends the load with a
 * null part and a message that names the file.
 */
#include "i18n/language_part.h"

#include "i18n/i18n_log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace quorvane {

QString translationAssetName(AppLocale locale) {
  return QStringLiteral("assets/i18n/") + languageTag(locale) + QStringLiteral(".json");
}

namespace {

// Tells a plural from a group by its content: {"one": "…", "other": "…"} is a plural, but one more
// key such as "title" makes it a group. A group must therefore not consist only of texts named
// like plural categories.
bool isPluralObject(const QJsonObject& object) {
  if (object.isEmpty()) return false;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!pluralCategoryFromName(it.key()) || !it.value().isString()) return false;
  }
  return true;
}

bool collect(const QJsonObject& object, const QString& prefix, LanguagePart& part, QString& error) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Nested names are joined with dots: "settings", "side" and "left" give "settings.side.left".
    const QString key = prefix.isEmpty() ? it.key() : prefix + QLatin1Char('.') + it.key();
    if (it.value().isString()) {
      part.texts.insert(key, it.value().toString());
    } else if (it.value().isObject() && isPluralObject(it.value().toObject())) {
      PluralForms forms;
      const QJsonObject o = it.value().toObject();
      for (auto f = o.begin(); f != o.end(); ++f) forms.set(*pluralCategoryFromName(f.key()), f.value().toString());
      part.plurals.insert(key, forms);
    } else if (it.value().isObject()) {
      if (!collect(it.value().toObject(), key, part, error)) return false;
    } else {
      // Numbers, booleans, arrays and null end up here, and one such value rejects the whole file.
      error = QStringLiteral("\"%1\" is neither a text nor a group").arg(key);
      return false;
    }
  }
  return true;
}

}  // namespace

LanguagePartResult parseLanguagePart(AppLocale locale, const QByteArray& json) {
  const QString name = translationAssetName(locale);
  // QJsonDocument would quietly replace broken UTF-8; a source must be clean.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)QString(utf8.decode(json));
  // hasError() reports on what has been decoded so far, so the decoding above must run first even
  // though its text is dropped.
  if (utf8.hasError()) return {nullptr, name + QStringLiteral(": not valid UTF-8")};

  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return {nullptr, name + QStringLiteral(": ") + parseError.errorString() +
                         QStringLiteral(" at offset %1").arg(parseError.offset)};
  }
  if (!doc.isObject()) return {nullptr, name + QStringLiteral(": not a JSON object")};

  auto part = std::make_shared<LanguagePart>();
  part->locale = locale;
  QString error;
  if (!collect(doc.object(), QString(), *part, error)) return {nullptr, name + QStringLiteral(": ") + error};
  return {std::move(part), QString()};
}

std::optional<QByteArray> readLanguageSource(AppLocale locale, const QString& assetRoot, QString& error) {
  QString root = assetRoot;
  // A root of ":" or ":/" leads to the same path, such as ":/assets/i18n/de.json".
  if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  QFile file(root + translationAssetName(locale));
  if (!file.open(QIODevice::ReadOnly)) {
    error = translationAssetName(locale) + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
  }
  return file.readAll();
}

LanguagePartResult readLanguagePart(AppLocale locale, const QString& assetRoot) {
  QString error;
  const std::optional<QByteArray> source = readLanguageSource(locale, assetRoot, error);
  if (!source) return {nullptr, error};
  return parseLanguagePart(locale, *source);
}

}  // namespace quorvane
