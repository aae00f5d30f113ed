// Shared by the persistence tests: a scratch application folder, log capture
// and a started service.
#pragma once

#include "history/history_notifier.h"
#include "history/persistence_service.h"

#include "platform/logging.h"
#include "platform/testing/qt_test_printers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace quorvane::testing {

// Every record of the named loggers, as "logger: message".
class LogCapture {
 public:
  // The listener keeps this object's address, so a capture must stay where it was built until its
  // destructor clears the listener.
  LogCapture() {
    setRootListener([this](const LogRecord& r) { lines.append(r.loggerName + QStringLiteral(": ") + r.message); });
  }
  ~LogCapture() { setRootListener({}); }
  bool contains(const QString& part) const {
    // Each record is searched on its own, logger prefix included, so a text that spans two records
    // is not found.
    for (const auto& line : lines) {
      if (line.contains(part)) return true;
    }
    return false;
  }
  QString all() const { return lines.join(u'\n'); }
  QStringList lines;
};

struct Folders {
  // QTemporaryDir fills in the XXXXXX and deletes the whole tree with this object, so Folders has
  // to outlive a service started on it.
  QTemporaryDir root{QDir(qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath())).filePath("persist-XXXXXX")};
  QString app() const { return root.filePath(QStringLiteral("Quorvane")); }
  QString store() const { return app() + QStringLiteral("/pellik"); }
  QString file(const QString& name) const { return store() + u'/' + name; }
  QString preferences() const { return root.filePath(QStringLiteral("config/preferences.json")); }
};

// Without an encryption value the preferences file is left alone, so a second start over the same
// folders meets what the first one left. A null result means that the preference could not be
// written or that the service did not start.
inline std::unique_ptr<PersistenceService> start(const Folders& folders, pellik::Pellik& engine,
                                                 std::optional<bool> encryption = std::nullopt,
                                                 SecureStorage* secureStorage = nullptr) {
  if (encryption) {
    // The store lives only in this block, so it is closed before initPersistence is given the same
    // path.
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(folders.preferences()).value();
    if (!preferences->setBool(QStringLiteral("history_encryption"), *encryption)) return nullptr;
  }
  Result<std::unique_ptr<PersistenceService>> started =
      QCoro::waitFor(initPersistence({.appSupportFolder = folders.app(),
                                      .preferencesPath = folders.preferences(),
                                      .secureStorage = secureStorage,
                                      .engine = &engine}));
  return started ? std::move(*started) : nullptr;
}

// Equal texts get equal hashes whatever their ids. The timestamp is a fixed base plus the id in
// milliseconds, so id 5 is dated 2 ms after id 3 and no test depends on the clock.
inline AddHistoryEntryAction textClip(qint64 id, const QString& text, int maxHistory = 200) {
  return {.id = id,
          .text = text,
          .hash = qint64(qHash(text)),
          .appName = QStringLiteral("Editor"),
          .timestamp = QDateTime::fromMSecsSinceEpoch(1'767'000'000'000 + id, Qt::UTC),
          .maxHistory = maxHistory};
}

// Adds a text the way capture does: an id from the service, then the action.
inline Result<void> copy(PersistenceService& service, HistoryNotifier& notifier, const QString& text,
                         int maxHistory = 200) {
  const qint64 id = service.nextEntryId().value();
  return QCoro::waitFor(notifier.dispatch(textClip(id, text, maxHistory)));
}

inline QStringList texts(const QList<ClipboardEntry>& entries) {
  QStringList out;
  // An entry without text still adds an empty string, which keeps positions in step with the
  // entries.
  for (const auto& e : entries) out.append(e.text().value_or(QString()));
  return out;
}

// Masks off the file type bits: a regular file of mode 0100600 gives 0600. Returns -1, which no
// mode can equal, when stat fails.
inline int modeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

}  // namespace quorvane::testing
