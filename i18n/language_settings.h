#pragma once

#include "i18n/app_locale.h"
#include "i18n/app_texts.h"
#include "i18n/plural.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorvane {

// Raised by buildAppTexts for a language whose part has not been loaded.
class LanguageNotLoadedError : public std::runtime_error {
 public:
  explicit LanguageNotLoadedError(AppLocale locale);
  AppLocale locale() const { return locale_; }

 private:
  AppLocale locale_;
};

// The interface languages of the process: which tables are loaded, which are
// being loaded, which language is current and whether it follows the device.
// Lives on the event loop thread; every asynchronous step is awaited there,
// and the settings outlive the tasks they hand out.
//
// A language's part is its translation source, parsed; a table is built from
// a loaded part. English is loaded from the start and is what the current
// table falls back to while the current language has no table yet.
class LanguageSettings : public QObject {
  Q_OBJECT

 public:
  // assetRoot is where "assets/i18n/<tag>.json" are read from: the compiled-in
  // resources in the program, a folder in tests.
  explicit LanguageSettings(QString assetRoot = QString::fromLatin1(kShippedAssetRoot), QObject* parent = nullptr);
  ~LanguageSettings() override;

  static constexpr AppLocale baseLanguage = AppLocale::en;
  const QList<AppLocale>& supportedLanguages() const { return allAppLocales(); }

  bool isLoaded(AppLocale locale) const { return tables_.contains(locale) || unparsed_.contains(locale); }
  bool isLoading(AppLocale locale) const { return loading_.contains(locale); }
  QList<AppLocale> loadedLanguages() const;  // in list order
  std::shared_ptr<const AppTexts> loadedTable(AppLocale locale) const { return tableOf(locale); }

  AppLocale currentLanguage() const { return current_; }
  bool followsDevice() const { return followsDevice_; }
  // What the language choice shows: none while the language follows the
  // device, otherwise the language in use (English for a stored tag that
  // matched none of ours, never "follow the device").
  std::optional<AppLocale> selectedLanguage() const;

  // Builds a table now. English always works; any other language needs its
  // part loaded and throws LanguageNotLoadedError otherwise.
  std::shared_ptr<const AppTexts> buildAppTexts(AppLocale locale, CardinalResolver resolver = {},
                                                QHash<QString, QString> overrides = {}) const;

  // Loads the language's part when needed, then builds its table. Throws
  // when the part cannot be read or parsed.
  QCoro::Task<std::shared_ptr<const AppTexts>> buildAppTextsAfterLoading(AppLocale locale,
                                                                         CardinalResolver resolver = {},
                                                                         QHash<QString, QString> overrides = {});

  // Puts the language's table into the map. Nothing to do when it is there;
  // while another load of it is under way, waits for that one. A source that
  // cannot be read is logged and leaves the language unloaded.
  QCoro::Task<void> loadLanguage(AppLocale locale);

  // Loads the language, then rebuilds its table with this resolver, keeping
  // its overriding texts.
  QCoro::Task<void> setPluralResolver(AppLocale locale, CardinalResolver resolver);

  // The table of the current language, or English while it has none.
  std::shared_ptr<const AppTexts> currentTexts() const;

  // Loads the language and makes it current; then the listeners hear of it.
  // When a later choice is made before this one's load ends, the later one wins.
  QCoro::Task<void> setLanguage(AppLocale locale);
  // The best match of the tag (English when it matches none) made current.
  QCoro::Task<void> setAppLocaleFromTag(QString tag);
  // The device's primary language, matched the same way, made current while
  // following the device.
  QCoro::Task<void> useDeviceLanguage();

  // Where the device's primary language tag comes from; the toolkit's
  // system locale by default.
  void setDeviceLanguageSource(std::function<QString()> source) { deviceLanguage_ = std::move(source); }
  QString deviceLanguageTag() const;

  // The language's name in itself (its tips.languageName), none when its
  // source cannot be read.
  std::optional<QString> languageSelfName(AppLocale locale) const;

  // Start-up, before the first screen: the stored "locale" preference (none
  // when absent) chooses the language, which is loaded and current on return.
  QCoro::Task<void> initLocaleFromPreference(std::optional<QString> storedTag);
  // Start-up, once the persistence layer is up: every language but English
  // and German is loaded, one after the other, with its plural rule.
  // German waits until it is first chosen.
  QCoro::Task<void> loadLanguagesAtStartup();

 Q_SIGNALS:
  // The current language changed; screens rebuild from currentTexts().
  void languageChanged(quorvane::AppLocale locale);
  // A load of the language ended, loaded or not.
  void loadFinished(quorvane::AppLocale locale);

 private:
  QCoro::Task<void> makeCurrent(AppLocale locale, bool followsDevice);
  // The start-up load of one language with its resolver.
  QCoro::Task<void> loadAtStartup(AppLocale locale, CardinalResolver resolver);
  // The language's table, parsing and building it first when it was loaded
  // unparsed; none when it is not loaded.
  std::shared_ptr<const AppTexts> tableOf(AppLocale locale) const;

  // A loaded language whose compiled-in source has been read but not yet
  // parsed: its table is built on first use.
  struct UnparsedLanguage {
    QByteArray source;
    CardinalResolver resolver;
  };

  QString assetRoot_;
  mutable QHash<AppLocale, std::shared_ptr<const LanguagePart>> parts_;
  mutable QHash<AppLocale, std::shared_ptr<const AppTexts>> tables_;
  mutable QHash<AppLocale, UnparsedLanguage> unparsed_;
  QSet<AppLocale> loading_;
  AppLocale current_ = AppLocale::en;
  bool followsDevice_ = false;
  quint64 choice_ = 0;
  std::function<QString()> deviceLanguage_;
  mutable QHash<AppLocale, QString> selfNames_;
};

// The process's language settings, made on first use.
LanguageSettings& languageSettings();

// The current table of the process: what every screen reads at build time.
std::shared_ptr<const AppTexts> currentAppTexts();

// The two start-up steps, on the process's language settings.
QCoro::Task<void> initLocaleFromPreference(std::optional<QString> storedTag);
QCoro::Task<void> loadLanguagesAtStartup();

}  // namespace quorvane
