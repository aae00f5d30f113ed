// Capture latency: from the moment another application takes the clipboard
// to the moment its entry is saved in the history box, for a short text, a
// 1 MB text and a 4K PNG, at a history of 10,000 entries. The whole road
// runs: the X11 selection read from the owner's process, the front
// application asked of the runner over the native channel, the image stored
// in the images folder, the encrypted box written and synced to the device
// (the history box syncs every write). The time spent in those syncs is
// measured apart, so the table says what durability costs a capture. Without
// a display the benchmark starts a private Xvfb.
#include "channel/method_channel.h"
#include "clipboard/clipboard_snapshot.h"
#include "clipboard/clipboard_state_notifier.h"
#include "clipboard/history_capture.h"
#include "clipboard/source_app.h"
#include "history/content_hash.h"
#include "history/pellik_engine.h"
#include "history/persistence_service.h"
#include "pellik/file_env.h"
#include "platform/clipboard_watcher.h"
#include "platform/system_clipboard.h"
#include "runner/native_channel_handler.h"
#include "runner/x11_native_services.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "bench_size.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace quorvane {
namespace {

const int kHistorySize = int(benchSize(10000));
constexpr double kTextAimMs = 20.0;

class FixedKeyStorage final : public SecureStorage {
 public:
  QCoro::Task<Result<QString>> read(const QString&) override {
    co_return QString::fromLatin1(QByteArray(32, '\x33').toBase64());
  }
  QCoro::Task<Result<void>> write(const QString&, const QString&) override { co_return {}; }
};

// The engine's files as they are, with the time spent syncing their data
// (each committed write of the history box) added up.
class SyncTimingEnv final : public pellik::FileEnv {
 public:
  std::int64_t syncNanos = 0;
  std::int64_t syncs = 0;

  class TimedFile final : public pellik::File {
   public:
    TimedFile(SyncTimingEnv& env, std::unique_ptr<pellik::File> base) : env_(env), base_(std::move(base)) {}
    const std::string& path() const override { return base_->path(); }
    size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) override { return base_->readSome(offset, out); }
    size_t writeSome(std::uint64_t offset, std::span<const std::uint8_t> data) override {
      return base_->writeSome(offset, data);
    }
    std::uint64_t size() override { return base_->size(); }
    void truncate(std::uint64_t length) override { base_->truncate(length); }
    void sync() override { base_->sync(); }
    void syncData() override {
      QElapsedTimer timer;
      timer.start();
      base_->syncData();
      env_.syncNanos += timer.nsecsElapsed();
      ++env_.syncs;
    }
    bool tryLockExclusive() override { return base_->tryLockExclusive(); }
    bool isAt(const std::string& path) override { return base_->isAt(path); }

   private:
    SyncTimingEnv& env_;
    std::unique_ptr<pellik::File> base_;
  };

  std::unique_ptr<pellik::File> open(const std::string& path, pellik::OpenMode mode) override {
    return std::make_unique<TimedFile>(*this, base().open(path, mode));
  }
  bool exists(const std::string& path) override { return base().exists(path); }
  void remove(const std::string& path) override { base().remove(path); }
  void rename(const std::string& from, const std::string& to) override { base().rename(from, to); }
  void createDirectories(const std::string& path) override { base().createDirectories(path); }
  bool isDirectory(const std::string& path) override { return base().isDirectory(path); }
  void syncDirectory(const std::string& path) override { base().syncDirectory(path); }

 private:
  static pellik::FileEnv& base() { return pellik::FileEnv::posix(); }
};

bool spinUntil(const std::function<bool()>& done, int ms = 30000) {
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

enum Kind { kShortText, kMegabyteText, kPng4k };

// The program's capture road over a history of kHistorySize entries, and one
// application that copies in a process of its own.
struct Road {
  QTemporaryDir folder;
  FixedKeyStorage keychain;
  SyncTimingEnv files;
  pellik::Pellik engine{files};
  std::unique_ptr<PersistenceService> persistence;
  std::unique_ptr<HistoryNotifier> history;
  std::unique_ptr<HistoryCapture> capture;
  InProcessMessenger messenger;
  MethodChannel runnerChannel{kNativeChannelName, messenger.runnerEnd()};
  MethodChannel appChannel{kNativeChannelName, messenger.applicationEnd()};
  QObject window;
  X11NativeServices services;
  NativeChannelHandler handler{&window, services};
  QtSystemClipboard clipboard;
  std::unique_ptr<ClipboardStateNotifier> notifier;
  QtClipboardWatcher watcher;
  std::map<Kind, std::unique_ptr<QProcess>> owners;
  int serial = 0;

  Road() {
    Result<std::unique_ptr<PersistenceService>> started =
        QCoro::waitFor(initPersistence({.appSupportFolder = folder.filePath("Quorvane"),
                                        .preferencesPath = folder.filePath("prefs.json"),
                                        .secureStorage = &keychain,
                                        .engine = &engine}));
    persistence = std::move(started).value();
    history = std::make_unique<HistoryNotifier>(*persistence);
    for (int i = 0; i < kHistorySize; ++i) {
      const QString text = QStringLiteral("earlier clip %1 with a few words of text").arg(i);
      const qint64 id = persistence->nextEntryId().value();
      const Result<void> added =
          QCoro::waitFor(history->dispatch(AddHistoryEntryAction{.id = id,
                                                                 .text = text,
                                                                 .hash = clipContentHash({}, {}, text),
                                                                 .appName = QStringLiteral("Editor"),
                                                                 .timestamp = QDateTime::currentDateTime(),
                                                                 .maxHistory = kHistorySize}));
      if (!added) std::fprintf(stderr, "add failed: %s\n", qPrintable(added.error().message));
    }
    SettingsState settings;
    settings.historyDepth = kHistorySize;
    capture = std::make_unique<HistoryCapture>(
        HistoryCapture::Services{.history = history.get(),
                                 .settings = [settings] { return settings; },
                                 .nextEntryId = [this] { return persistence->nextEntryId(); },
                                 .imagesFolder = persistence->imagesFolder()});
    handler.install(runnerChannel);
    notifier = std::make_unique<ClipboardStateNotifier>(
        clipboard, [this] { return frontAppNameFromRunner(appChannel); },
        [this](ClipboardState s, std::optional<QString> app) {
          return capture->addClipboardStateToHistory(std::move(s), std::move(app));
        });
    QObject::connect(&watcher, &ClipboardWatcher::changed, &watcher, [this] { notifier->onClipboardChanged(); });
  }

  QString contentFile(Kind kind) const { return folder.filePath(QString("content-%1").arg(kind)); }

  // The next content of its kind, different from every earlier one.
  void prepare(Kind kind) {
    ++serial;
    QByteArray bytes;
    if (kind == kShortText) {
      bytes = QStringLiteral("short clip number %1").arg(serial).toUtf8();
    } else if (kind == kMegabyteText) {
      bytes = QByteArray::number(serial) + ' ';
      bytes += QByteArray(1000000 - bytes.size(), 'm');
    } else {
      QImage image(3840, 2160, QImage::Format_RGB32);
      QPainter painter(&image);
      QLinearGradient gradient(0, 0, 3840, 2160);
      gradient.setColorAt(0, QColor(20, 60, 160));
      gradient.setColorAt(1, QColor(240, 200, 40));
      painter.fillRect(image.rect(), gradient);
      painter.setPen(Qt::white);
      painter.setFont(QFont("DejaVu Sans", 120));
      painter.drawText(image.rect(), Qt::AlignCenter, QString("screenshot %1").arg(serial));
      painter.end();
      // A photo-like third of the screen, as screenshots have, so that the
      // PNG is megabytes, not kilobytes.
      std::mt19937 random(serial);
      for (int y = 0; y < 720; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 3840; ++x) line[x] = qRgb(random() % 256, (x + y) % 256, random() % 64);
      }
      QBuffer out(&bytes);
      out.open(QIODevice::WriteOnly);
      image.save(&out, "PNG");
    }
    QFile file(contentFile(kind));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }

  QProcess& owner(Kind kind) {
    auto& slot = owners[kind];
    if (!slot) {
      slot = std::make_unique<QProcess>();
      const QString target = kind == kPng4k ? "image/png" : "UTF8_STRING";
      slot->start(QV_CLIPBOARD_OWNER_PATH, {"--class", "QvBench", "--stdin", target + "=" + contentFile(kind)});
      spinUntil([&] { return slot->readAllStandardOutput().contains("owned"); });
      QCoreApplication::processEvents();
    }
    return *slot;
  }

  // One copy; returns the milliseconds until its entry was saved, and in
  // `syncMs` those of them spent syncing the history box.
  double copyOnce(Kind kind, double* syncMs = nullptr) {
    prepare(kind);
    const bool started = owners.count(kind) == 0;
    QProcess& process = owner(kind);
    // A new owner claims what was prepared as it starts: the copy timed here
    // must bring content the history does not hold yet.
    if (started) prepare(kind);
    spinUntil([] { return false; }, 30);  // the previous copy's reports settle
    const auto before = notifier->state().historyId();
    const std::int64_t syncedBefore = files.syncNanos;
    QElapsedTimer timer;
    timer.start();
    process.write("claim\n");
    process.waitForBytesWritten();
    spinUntil([&] { return notifier->state().historyId() && notifier->state().historyId() != before; });
    const double ms = timer.nsecsElapsed() / 1e6;
    if (syncMs) *syncMs = (files.syncNanos - syncedBefore) / 1e6;
    process.readAllStandardOutput();
    return ms;
  }
};

std::unique_ptr<Road> theRoad;
Road& road() {
  if (!theRoad) theRoad = std::make_unique<Road>();
  return *theRoad;
}

std::map<Kind, double> medians;
std::map<Kind, double> syncMedians;
std::map<Kind, double> syncsPerCopy;
std::map<Kind, qint64> sizes;

void BM_CaptureLatency(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  Road& r = road();
  r.copyOnce(kind);  // the owner process starts
  std::vector<double> times, syncTimes;
  const std::int64_t syncsBefore = r.files.syncs;
  for (auto _ : state) {
    double syncMs = 0;
    const double ms = r.copyOnce(kind, &syncMs);
    times.push_back(ms);
    syncTimes.push_back(syncMs);
    state.SetIterationTime(ms / 1000.0);
  }
  sizes[kind] = QFileInfo(r.contentFile(kind)).size();
  std::sort(times.begin(), times.end());
  std::sort(syncTimes.begin(), syncTimes.end());
  medians[kind] = times.empty() ? 0 : times[times.size() / 2];
  syncMedians[kind] = syncTimes.empty() ? 0 : syncTimes[syncTimes.size() / 2];
  syncsPerCopy[kind] = times.empty() ? 0 : double(r.files.syncs - syncsBefore) / double(times.size());
  state.counters["entries"] = double(r.history->state().size());
}

// The part of the latency that is the read from the owner's process alone:
// the same clipboard read again, after its capture.
void BM_ClipboardRead(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  Road& r = road();
  r.copyOnce(kind);
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const std::optional<ClipboardState> read = readClipboardSnapshot(r.clipboard);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    benchmark::DoNotOptimize(read);
  }
}

BENCHMARK(BM_ClipboardRead)
    ->Arg(kShortText)
    ->ArgName("short_text")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchIterations(60));
BENCHMARK(BM_ClipboardRead)
    ->Arg(kMegabyteText)
    ->ArgName("1MB_text")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchIterations(30));
BENCHMARK(BM_ClipboardRead)
    ->Arg(kPng4k)
    ->ArgName("4K_PNG")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchIterations(10));
BENCHMARK(BM_CaptureLatency)
    ->Arg(kShortText)
    ->ArgName("short_text")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchIterations(60));
BENCHMARK(BM_CaptureLatency)
    ->Arg(kMegabyteText)
    ->ArgName("1MB_text")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchIterations(30));
BENCHMARK(BM_CaptureLatency)
    ->Arg(kPng4k)
    ->ArgName("4K_PNG")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchIterations(10));

// Starts a private X server when there is none, so that the benchmark runs
// anywhere; stopped at exit.
std::unique_ptr<QProcess> privateDisplay() {
  if (qEnvironmentVariableIsSet("DISPLAY")) return nullptr;
  auto xvfb = std::make_unique<QProcess>();
  xvfb->start("sh", {"-c", "exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1920x1080x24 2>/dev/null"});
  if (!xvfb->waitForReadyRead(10000)) return nullptr;
  qputenv("DISPLAY", ":" + xvfb->readLine().trimmed());
  return xvfb;
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  // Local times as the program converts them (runner/main.cpp).
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  std::unique_ptr<QProcess> display = quorvane::privateDisplay();
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  using namespace quorvane;
  std::printf("\nCapture latency at %d entries, owner's copy to entry saved (median ms)\n", kHistorySize);
  std::printf("%-12s %12s %10s %10s %14s %12s\n", "clip", "bytes", "median", "aim", "of it syncing", "syncs/copy");
  const std::pair<Kind, const char*> rows[] = {
      {kShortText, "short text"}, {kMegabyteText, "1 MB text"}, {kPng4k, "4K PNG"}};
  for (const auto& [kind, name] : rows) {
    if (!medians.count(kind)) continue;
    const QByteArray aim = kind == kPng4k ? QByteArray("-") : QByteArray::number(kTextAimMs, 'f', 1);
    std::printf("%-12s %12lld %10.2f %10s %14.2f %12.1f\n", name, (long long)sizes[kind], medians[kind],
                aim.constData(), syncMedians[kind], syncsPerCopy[kind]);
  }
  std::printf(
      "of it syncing: the median time a capture spends syncing the history box to the device "
      "(fdatasync after each committed write).\n");
  benchmark::Shutdown();
  if (theRoad) {
    for (auto& [kind, owner] : theRoad->owners) {
      owner->closeWriteChannel();  // the owner ends with its input
      if (!owner->waitForFinished(5000)) owner->kill();
      owner->waitForFinished(5000);
    }
  }
  theRoad.reset();
  if (display) {
    display->terminate();
    display->waitForFinished(5000);
  }
  return 0;
}
