// The history at 1,000 and 10,000 entries of realistic text: start-up load of
// an encrypted history box (in this process, and in a new process each time),
// one add end to end (id, notifier, store), a long run's memory, and a
// filter pass for 1-, 3- and 8-character searches with a cold and a warm
// search-text cache, and typing a search into the screen's filtered view
// (the first keystroke, and each further one). After the runs, each step at 10,000 entries is printed
// beside the same step at 1,000.
#include "bench_size.h"

#include "history/content_hash.h"
#include "history/filtered_history.h"
#include "history/history_filter.h"
#include "history/history_notifier.h"
#include "history/persistence_service.h"

#include "history/pellik_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>

namespace quorvane {
namespace {

// A keychain that always holds the same key, so that the benchmark never
// touches the user's real one.
class FixedKeyStorage final : public SecureStorage {
 public:
  QCoro::Task<Result<QString>> read(const QString&) override {
    co_return QString::fromLatin1(QByteArray(32, '\x5a').toBase64());
  }
  QCoro::Task<Result<void>> write(const QString&, const QString&) override { co_return {}; }
};

const char* const kWords[] = {
    "the",     "password", "meeting", "invoice", "error",  "function", "return", "server",
    "deploy",  "customer", "review",  "please",  "thanks", "config",   "token",  "release",
    "address", "monday",   "budget",  "draft",   "select", "update",   "where",  "london",
};

// Mixed lengths: most clips short, a quarter up to 4 KB, one in fifty 100 KB.
QString realisticText(std::mt19937& random, int serial) {
  std::uniform_int_distribution<int> kind(0, 99), word(0, std::size(kWords) - 1);
  int length = 0;
  const int k = kind(random);
  if (k < 2)
    length = 100 * 1024;
  else if (k < 27)
    length = std::uniform_int_distribution<int>(200, 4096)(random);
  else
    length = std::uniform_int_distribution<int>(8, 200)(random);
  QString text = QStringLiteral("#%1 ").arg(serial);
  text.reserve(length + 16);
  while (text.size() < length) {
    text += QString::fromLatin1(kWords[word(random)]);
    text += (word(random) % 7 == 0) ? u'\n' : u' ';
  }
  text.truncate(length);
  return text;
}

struct History {
  // In `where` when given (kept after the run), else in a temporary folder.
  explicit History(const QString& where = {}) : root(where.isEmpty() ? temporary.path() : where) {
    QDir().mkpath(root);
  }

  QTemporaryDir temporary;
  const QString root;
  FixedKeyStorage keychain;
  std::unique_ptr<pellik::Pellik> engine = std::make_unique<pellik::Pellik>();
  std::unique_ptr<PersistenceService> service;
  std::unique_ptr<HistoryNotifier> notifier;
  int serial = 0;

  QString filePath(const QString& name) const { return QDir(root).filePath(name); }
  QString boxPath() const { return filePath(QStringLiteral("Quorvane/pellik/history_enc.pellik")); }

  // Lets go of the history opened last, as a program that ends does.
  void close() {
    notifier.reset();
    service.reset();
    engine.reset();
  }

  void open() {
    close();
    engine = std::make_unique<pellik::Pellik>();
    Result<std::unique_ptr<PersistenceService>> started =
        QCoro::waitFor(initPersistence({.appSupportFolder = filePath("Quorvane"),
                                        .preferencesPath = filePath("preferences.json"),
                                        .secureStorage = &keychain,
                                        .engine = engine.get()}));
    service = std::move(started).value();
    notifier = std::make_unique<HistoryNotifier>(*service);
  }

  void add(std::mt19937& random, int depth) {
    const QString text = realisticText(random, ++serial);
    const qint64 id = service->nextEntryId().value();
    const Result<void> added =
        QCoro::waitFor(notifier->dispatch(AddHistoryEntryAction{.id = id,
                                                                .text = text,
                                                                .hash = clipContentHash({}, {}, text),
                                                                .appName = QStringLiteral("Editor"),
                                                                .timestamp = QDateTime::currentDateTime(),
                                                                .maxHistory = depth}));
    if (!added.ok()) std::fprintf(stderr, "add failed: %s\n", qPrintable(added.error().message));
  }
};

// One history per size, made once and reused by every step. With
// QV_BENCH_HISTORIES=<folder> in the environment, each is kept in
// <folder>/<size> and used as it was left on the next run, without the
// minutes of its filling.
History& historyOf(int size) {
  static std::map<int, std::unique_ptr<History>> histories;
  auto& slot = histories[size];
  if (!slot) {
    const QString kept = qEnvironmentVariable("QV_BENCH_HISTORIES");
    slot = std::make_unique<History>(kept.isEmpty() ? QString() : QDir(kept).filePath(QString::number(size)));
    const bool filled = QFileInfo::exists(slot->boxPath());
    slot->open();
    if (!filled) {
      std::mt19937 random(size);
      for (int i = 0; i < size; ++i) slot->add(random, size);
      slot->open();  // compacted or not, as a real start would find it
    }
  }
  return *slot;
}

// The process's page faults so far, every thread's.
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void BM_StartupLoad(benchmark::State& state) {
  History& history = historyOf(int(state.range(0)));
  long faults = 0;
  for (auto _ : state) {
    // A program starts with no history to let go of: only the load is timed.
    state.PauseTiming();
    history.close();
    state.ResumeTiming();
    const long before = minorFaults();
    history.open();
    faults += minorFaults() - before;
    benchmark::DoNotOptimize(history.notifier->state().size());
  }
  state.counters["entries"] = double(history.notifier->state().size());
  // Each first touch of a fresh page of memory is one, in the load's time.
  state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
  // What each load reads, decrypts and decodes: live records and the dead
  // frames the file still holds.
  state.counters["box_MB"] = double(QFileInfo(history.boxPath()).size()) / 1e6;
}

void BM_Add(benchmark::State& state) {
  const int size = int(state.range(0));
  History& history = historyOf(size);
  std::mt19937 random(7);
  for (auto _ : state) history.add(random, size);
  state.counters["entries"] = double(history.notifier->state().size());
}

// What --load-once=<folder> prints: one load of the history in <folder>,
// timed alone, in a process that did nothing before it.
int loadOnce(const QString& folder) {
  History history(folder);
  QElapsedTimer clock;
  const long before = minorFaults();
  clock.start();
  history.open();
  const qint64 nanos = clock.nsecsElapsed();
  std::printf("%.6f %ld %lld\n", double(nanos) / 1e6, minorFaults() - before,
              static_cast<long long>(history.notifier->state().size()));
  return 0;
}

// The start-up load as a start meets it: each run in a new process of its
// own, whose heap has no memory to reuse, so every page the load fills is a
// fresh one (BM_StartupLoad's loads run one after another in this process
// and find the memory the one before let go of).
void BM_FreshStartupLoad(benchmark::State& state) {
  History& history = historyOf(int(state.range(0)));
  history.close();  // a box is open in one process at a time
  long faults = 0;
  qint64 entries = 0;
  for (auto _ : state) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-once=") + history.root});
    const QList<QByteArray> printed = child.waitForFinished(120'000) && child.exitCode() == 0
                                          ? child.readAllStandardOutput().trimmed().split(' ')
                                          : QList<QByteArray>();
    if (printed.size() != 3) {
      state.SkipWithError("the loading process failed");
      break;
    }
    state.SetIterationTime(printed[0].toDouble() / 1e3);
    faults += printed[1].toLong();
    entries = printed[2].toLongLong();
  }
  history.open();
  state.counters["entries"] = double(entries);
  state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

// The process's anonymous resident memory (the part no other process
// shares), in MB: the heap's pages and those of the loaded entries' regions.
double rssAnonMB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toDouble() / 1000;
  }
  return 0;
}

// What the heap hands out now, in MB (the loaded entries' regions are not in it).
double heapInUseMB() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / 1e6;
}

// A long run: the history of `captures` entries loaded, then rounds of as
// many captures at a limit of as many, each trimming the oldest entry: what
// was loaded goes entry by entry. The memory after each round stays about
// what the load took. Run alone, the figures are this history's.
void BM_LongRun(benchmark::State& state) {
  const int size = int(state.range(0));
  // A copy of the prepared history: the captures rewrite its box, which the
  // other steps, and with QV_BENCH_HISTORIES the next run, load as it was.
  History& prepared = historyOf(size);
  prepared.close();
  History history;
  QDir().mkpath(QFileInfo(history.boxPath()).path());
  if (!QFile::copy(prepared.boxPath(), history.boxPath())) state.SkipWithError("the prepared box could not be copied");
  QFile::copy(prepared.filePath(QStringLiteral("preferences.json")),
              history.filePath(QStringLiteral("preferences.json")));
  prepared.open();
  std::mt19937 random(size + 1);
  for (auto _ : state) {
    history.open();
    state.counters["loaded_rss_MB"] = rssAnonMB();
    state.counters["loaded_heap_MB"] = heapInUseMB();
    for (const char* round : {"1", "2"}) {
      for (int i = 0; i < size; ++i) history.add(random, size);
      state.counters[std::string("round") + round + "_rss_MB"] = rssAnonMB();
      state.counters[std::string("round") + round + "_heap_MB"] = heapInUseMB();
    }
  }
}

// A search of 1, 3 or 8 characters.
const char* queryOfLength(int64_t length) { return length == 1 ? "e" : length == 3 ? "the" : "password"; }

// Cold: the first search after a real load, every entry just read from the
// box, its search text not made yet. Warm: again over the same entries.
void BM_Filter(benchmark::State& state) {
  History& history = historyOf(int(state.range(0)));
  const FilterState filter{.searchString = QString::fromLatin1(queryOfLength(state.range(1)))};
  const bool warm = state.range(2) != 0;
  QList<ClipboardEntry> entries = history.notifier->state();
  if (warm) filterHistory(entries, filter);
  qsizetype found = 0;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      entries.clear();
      history.open();
      entries = history.notifier->state();
      state.ResumeTiming();
    }
    found = filterHistory(entries, filter).entries.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = double(found);
}

// A history as loaded, for the filtered view the screen keeps.
class LoadedStore final : public HistoryStore {
 public:
  QList<ClipboardEntry> entries;
  QList<ClipboardEntry> loadHistory() override { return entries; }
  QCoro::Task<Result<void>> saveHistory(HistorySave) override { co_return {}; }
  QString imagesFolder() const override { return {}; }
};

// Typing "password" into the search field of the screen's filtered view, as
// the screen does after its debounce: the first keystroke after a real load
// (no search text made yet), or each further keystroke (time per keystroke).
void BM_Typing(benchmark::State& state) {
  History& history = historyOf(int(state.range(0)));
  const bool further = state.range(1) != 0;
  const QString word = QStringLiteral("password");
  LoadedStore store;
  qsizetype found = 0;
  for (auto _ : state) {
    store.entries.clear();
    history.open();
    store.entries = history.notifier->state();
    HistoryNotifier notifier(store);
    FilterNotifier filter;
    FilteredHistoryNotifier filtered(notifier, filter);
    QElapsedTimer clock;
    clock.start();
    filter.setSearchString(word.left(1));
    qint64 nanos = clock.nsecsElapsed();
    if (further) {
      clock.restart();
      for (qsizetype length = 2; length <= word.size(); ++length) filter.setSearchString(word.left(length));
      nanos = clock.nsecsElapsed() / (word.size() - 1);
    }
    found = filtered.state().entries.size();
    state.SetIterationTime(double(nanos) / 1e9);
  }
  state.counters["found"] = double(found);
}

void registerAll() {
  const std::int64_t small = benchSize(1000), large = benchSize(10000);
  minTime(benchmark::RegisterBenchmark("BM_StartupLoad", BM_StartupLoad)->Arg(small)->Arg(large), 1.0)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FreshStartupLoad", BM_FreshStartupLoad)
      ->Arg(small)
      ->Arg(large)
      ->UseManualTime()
      ->Iterations(benchIterations(20))
      ->Unit(benchmark::kMillisecond);
  minTime(benchmark::RegisterBenchmark("BM_Add", BM_Add)->Arg(small)->Arg(large), 2.0)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_LongRun", BM_LongRun)
      ->Arg(large)
      ->ArgName("captures")
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  // A cold pass loads the history again before it, so it runs a fixed number of times.
  benchmark::RegisterBenchmark("BM_Filter", BM_Filter)
      ->ArgsProduct({{small, large}, {1, 3, 8}, {0}})
      ->ArgNames({"entries", "chars", "warm"})
      ->Iterations(benchIterations(20))
      ->Unit(benchmark::kMillisecond);
  benchmark::internal::Benchmark* warm = benchmark::RegisterBenchmark("BM_Filter", BM_Filter)
                                             ->ArgsProduct({{small, large}, {1, 3, 8}, {1}})
                                             ->ArgNames({"entries", "chars", "warm"})
                                             ->Unit(benchmark::kMillisecond);
  if (smokeRun()) warm->Iterations(1);
  for (const std::int64_t size : {small, large}) {
    benchmark::RegisterBenchmark("BM_Typing", BM_Typing)
        ->Args({size, 0})
        ->Args({size, 1})
        ->ArgNames({"entries", "further"})
        ->UseManualTime()
        ->Iterations(benchIterations(20))
        ->Unit(benchmark::kMillisecond);
  }
}

// Collects each run's time per iteration, keyed by its name without the
// entry count, for the side-by-side table.
class SideBySide : public benchmark::ConsoleReporter {
 public:
  SideBySide() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name();
      int size = 0;
      for (const char* tag : {"/1000", "/10000", "/entries:1000", "/entries:10000"}) {
        const auto at = name.find(tag);
        if (at != std::string::npos && (at + std::strlen(tag) == name.size() || name[at + std::strlen(tag)] == '/')) {
          size = std::string(tag).find("10000") != std::string::npos ? 10000 : 1000;
          name.erase(at, std::strlen(tag));
          break;
        }
      }
      if (size) times[name][size] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, std::map<int, double>> times;
};

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  // Local times as the program converts them (runner/main.cpp).
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  QCoreApplication app(argc, argv);
  constexpr std::string_view loadOnce = "--load-once=";
  if (argc == 2 && std::string_view(argv[1]).starts_with(loadOnce))
    return quorvane::loadOnce(QString::fromLocal8Bit(argv[1] + loadOnce.size()));
  quorvane::registerAll();
  benchmark::Initialize(&argc, argv);
  quorvane::SideBySide reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-42s %14s %14s %8s\n", "step (ms per run)", "1,000 entries", "10,000 entries", "growth");
  for (const auto& [name, bySize] : reporter.times) {
    const auto small = bySize.find(1000), large = bySize.find(10000);
    if (small == bySize.end() || large == bySize.end()) continue;
    std::printf("%-42s %14.3f %14.3f %7.1fx\n", name.c_str(), small->second, large->second,
                small->second > 0 ? large->second / small->second : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
