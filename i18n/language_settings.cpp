/*
 * Loads translation sources, builds text tables from them and switches the current language, using
 * coroutines on the event loop. loadLanguage and loadAtStartup mark a language in loading_ and end
 * with loadFinished; what they obtained sits in parts_ and tables_, or as raw bytes in unparsed_.
 * tableOf moves a language out of unparsed_ on first use, so readers ask it before they look into
 * tables_. Each way of choosing a language ends in makeCurrent, which loads first and switches
 * afterwards. The English entries come from the constructor, and the fallbacks rely on them.
 */
#include "i18n/language_settings.h"

#include "i18n/i18n_log.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace quorvane {

LanguageNotLoadedError::LanguageNotLoadedError(AppLocale locale)
    : std::runtime_error(
          (QStringLiteral("The texts of ") + toString(locale) + QStringLiteral(" are not loaded")).toStdString()),
      locale_(locale) {}

LanguageSettings::LanguageSettings(QString assetRoot, QObject* parent)
    : QObject(parent), assetRoot_(std::move(assetRoot)) {
  // Reads from the member, because the parameter has already been moved from.
  LanguagePartResult english = readLanguagePart(AppLocale::en, assetRoot_);
  if (!english.part) {
    // Cannot happen with the compiled-in sources; keys then read as themselves.
    i18nLog().warning(QStringLiteral("Could not read the English texts"), english.error);
    english.part = std::make_shared<LanguagePart>();
  }
  parts_.insert(AppLocale::en, english.part);
  tables_.insert(AppLocale::en, buildAppTexts(AppLocale::en));
}

LanguageSettings::~LanguageSettings() = default;

QList<AppLocale> LanguageSettings::loadedLanguages() const {
  QList<AppLocale> list;
  for (AppLocale l : allAppLocales()) {
    if (isLoaded(l)) list.append(l);
  }
  return list;
}

std::optional<AppLocale> LanguageSettings::selectedLanguage() const {
  if (followsDevice_) return std::nullopt;
  return current_;
}

std::shared_ptr<const AppTexts> LanguageSettings::buildAppTexts(AppLocale locale, CardinalResolver resolver,
                                                                QHash<QString, QString> overrides) const {
  // Called for its effect on parts_. tableOf erases the unparsed_ entry before it calls back into
  // this method, so the recursion ends after one level. If parsing fails, parts_ stays without the
  // language and the check below throws.
  if (unparsed_.contains(locale)) (void)tableOf(locale);
  const auto part = parts_.value(locale);
  if (!part) throw LanguageNotLoadedError(locale);
  AppTextsMetadata metadata{locale, std::move(overrides), std::move(resolver)};
  return std::make_shared<const AppTexts>(std::move(metadata), part, parts_.value(AppLocale::en));
}

QCoro::Task<std::shared_ptr<const AppTexts>> LanguageSettings::buildAppTextsAfterLoading(
    AppLocale locale, CardinalResolver resolver, QHash<QString, QString> overrides) {
  // When this parse fails, the language has left unparsed_ and the code below reads its source
  // afresh.
  if (unparsed_.contains(locale)) (void)tableOf(locale);
  if (!parts_.contains(locale)) {
    // One turn of the loop before each parse, so that a row of loads never
    // holds up input or painting for longer than one source takes.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Checked again because another task may have inserted the part while this one was suspended.
    if (!parts_.contains(locale)) {
      LanguagePartResult read = readLanguagePart(locale, assetRoot_);
      if (!read.part) throw std::runtime_error(read.error.toStdString());
      parts_.insert(locale, std::move(read.part));
    }
  }
  co_return buildAppTexts(locale, std::move(resolver), std::move(overrides));
}

QCoro::Task<void> LanguageSettings::loadLanguage(AppLocale locale) {
  // An unparsed language counts as loaded too, so this can return with no entry in tables_;
  // tableOf builds it later.
  if (isLoaded(locale)) co_return;
  if (loading_.contains(locale)) {
    while (loading_.contains(locale)) co_await qCoro(this, &LanguageSettings::loadFinished);
    co_return;
  }
  loading_.insert(locale);
  try {
    std::shared_ptr<const AppTexts> table = co_await buildAppTextsAfterLoading(locale);
    tables_.insert(locale, std::move(table));
  } catch (const std::exception& e) {
    i18nLog().warning(QStringLiteral("Could not load the texts of ") + toString(locale), QString::fromUtf8(e.what()));
  }
  // Removed before the signal is sent: a waiter wakes on loadFinished and tests loading_ again, so
  // with the entry still there it would go back to waiting.
  loading_.remove(locale);
  Q_EMIT loadFinished(locale);
}

QCoro::Task<void> LanguageSettings::setPluralResolver(AppLocale locale, CardinalResolver resolver) {
  co_await loadLanguage(locale);
  if (auto it = unparsed_.find(locale); it != unparsed_.end()) {
    // No table exists yet, so the resolver is just stored; tableOf passes it on when it builds
    // one.
    it->resolver = std::move(resolver);
    co_return;
  }
  const auto table = tables_.value(locale);
  if (!table) co_return;
  // The table is replaced, not altered: whoever still holds the old pointer keeps reading the old
  // table.
  tables_.insert(locale, buildAppTexts(locale, std::move(resolver), table->metadata().overrides));
}

std::shared_ptr<const AppTexts> LanguageSettings::tableOf(AppLocale locale) const {
  if (auto table = tables_.value(locale)) return table;
  auto it = unparsed_.find(locale);
  if (it == unparsed_.end()) return nullptr;
  // Moved out and erased before parsing, since buildAppTexts below would otherwise find the entry
  // and call back here. A source that fails to parse is thereby dropped, and isLoaded turns false
  // for the language.
  UnparsedLanguage language = std::move(*it);
  unparsed_.erase(it);
  LanguagePartResult read = parseLanguagePart(locale, language.source);
  if (!read.part) {
    i18nLog().warning(QStringLiteral("Could not load the texts of ") + toString(locale), read.error);
    return nullptr;
  }
  parts_.insert(locale, std::move(read.part));
  auto table = buildAppTexts(locale, std::move(language.resolver));
  tables_.insert(locale, table);
  return table;
}

std::shared_ptr<const AppTexts> LanguageSettings::currentTexts() const {
  if (auto table = tableOf(current_)) return table;
  return tables_.value(AppLocale::en);
}

QCoro::Task<void> LanguageSettings::makeCurrent(AppLocale locale, bool followsDevice) {
  // Each choice takes a number and applies only if it is still the newest after the load. If
  // German takes 1 and French takes 2 meanwhile, German finds 1 != 2 and leaves without a signal.
  const quint64 choice = ++choice_;
  co_await loadLanguage(locale);
  if (choice != choice_) co_return;
  // Reached after a failed load as well; currentTexts then gives English while current_ names the
  // chosen language.
  current_ = locale;
  followsDevice_ = followsDevice;
  // Set before the signal, so that listeners formatting with a default QLocale already get the new
  // one.
  QLocale::setDefault(toQLocale(locale));
  Q_EMIT languageChanged(locale);
}

QCoro::Task<void> LanguageSettings::setLanguage(AppLocale locale) { co_await makeCurrent(locale, false); }

QCoro::Task<void> LanguageSettings::setAppLocaleFromTag(QString tag) {
  co_await makeCurrent(matchAppLocale(tag).value_or(AppLocale::en), false);
}

QCoro::Task<void> LanguageSettings::useDeviceLanguage() {
  co_await makeCurrent(matchAppLocale(deviceLanguageTag()).value_or(AppLocale::en), true);
}

QString LanguageSettings::deviceLanguageTag() const {
  if (deviceLanguage_) return deviceLanguage_();
  const QLocale system = QLocale::system();
  const QStringList languages = system.uiLanguages();
  return languages.isEmpty() ? system.name() : languages.first();
}

std::optional<QString> LanguageSettings::languageSelfName(AppLocale locale) const {
  if (auto table = tableOf(locale)) return table->tips().languageName();
  // The names kept here spare a second read of the whole source. Failures are not kept, so a later
  // call tries again.
  if (auto it = selfNames_.constFind(locale); it != selfNames_.constEnd()) return *it;
  // Reading one name must not count as loading the language.
  const LanguagePartResult read = readLanguagePart(locale, assetRoot_);
  if (!read.part) return std::nullopt;
  const QString name = read.part->texts.value(QStringLiteral("tips.languageName"));
  if (name.isEmpty()) return std::nullopt;
  selfNames_.insert(locale, name);
  return name;
}

QCoro::Task<void> LanguageSettings::initLocaleFromPreference(std::optional<QString> storedTag) {
  // Presence alone decides: a stored tag that matches nothing leads to English, not to the
  // device's language.
  if (storedTag)
    co_await setAppLocaleFromTag(*storedTag);
  else
    co_await useDeviceLanguage();
}

QCoro::Task<void> LanguageSettings::loadLanguagesAtStartup() {
  for (AppLocale locale : allAppLocales()) {
    if (locale == AppLocale::en || locale == AppLocale::de) continue;
    co_await loadAtStartup(locale, icuCardinalResolver(languageCode(locale)));
  }
}

QCoro::Task<void> LanguageSettings::loadAtStartup(AppLocale locale, CardinalResolver resolver) {
  // A source compiled into the program is one the build checked: it is read
  // now and parsed when the language is first used. One read from a folder
  // is parsed here, so that a broken one is never counted as loaded.
  if (!assetRoot_.startsWith(QLatin1Char(':')) || isLoaded(locale) || isLoading(locale)) {
    // Passes through loadLanguage, so a load already under way is awaited, and a loaded language
    // merely gets the resolver.
    co_await setPluralResolver(locale, std::move(resolver));
    co_return;
  }
  loading_.insert(locale);
  // One turn of the loop before each read, as for every load.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  QString error;
  std::optional<QByteArray> source = readLanguageSource(locale, assetRoot_, error);
  if (source) {
    // From here isLoaded is true although nothing is parsed; a parse error would surface in
    // tableOf.
    unparsed_.insert(locale, UnparsedLanguage{std::move(*source), std::move(resolver)});
  } else {
    i18nLog().warning(QStringLiteral("Could not load the texts of ") + toString(locale), error);
  }
  loading_.remove(locale);
  Q_EMIT loadFinished(locale);
}

LanguageSettings& languageSettings() {
  // Never deleted, so no destructor runs during static destruction and late callers still find the
  // object.
  static LanguageSettings* const instance = new LanguageSettings();
  return *instance;
}

std::shared_ptr<const AppTexts> currentAppTexts() { return languageSettings().currentTexts(); }

QCoro::Task<void> initLocaleFromPreference(std::optional<QString> storedTag) {
  co_await languageSettings().initLocaleFromPreference(std::move(storedTag));
}

QCoro::Task<void> loadLanguagesAtStartup() { co_await languageSettings().loadLanguagesAtStartup(); }

}  // namespace quorvane
