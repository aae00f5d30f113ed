// Start to ready of the real program, as a user starts it: the Release
// quorvane launched on a prepared encrypted history (and on an empty one),
// timed from the launch to its "Start-up finished" log line. After the runs
// it prints min / median / max per history size, the anonymous resident
// memory (RssAnon) of the program at that moment, and the figures measured
// for the peer on the same machine, quoted as fixed reference numbers (the
// peer is not run here).
//
// Needs a display and a Secret Service: run it under
//   scripts/test-env --x11 --keyring -- build/release/bench/startup_bench
// Own flags (before Google Benchmark's): --entries=N (default 10000),
// --runs=N launches per size (default 15); QV_BENCH_SMOKE=1: 100 and 1.
// --baseline=PATH also launches another build's program (say, main's) on
// the same history, one launch of each in turn, and prints its figures
// beside: on a shared machine only figures taken in the same minutes can be
// compared.
#include "bench_size.h"

#include "history/persistence_service.h"

#include "history/pellik_engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// The peer's start to ready on this machine (median of interleaved runs,
// ms), measured once and kept here as reference figures.
constexpr double kPeerEmptyMs = 126;
constexpr double kPeerFullLowMs = 129, kPeerFullHighMs = 144;
// Its RssAnon after start with 10,000 entries, MB.
constexpr double kPeerRssAnonMb = 11.2;

const char* const kWords[] = {
    "the",     "password", "meeting", "invoice", "error",  "function", "return", "server",
    "deploy",  "customer", "review",  "please",  "thanks", "config",   "token",  "release",
    "address", "monday",   "budget",  "draft",   "select", "update",   "where",  "london",
};

// About 212 characters of words, different for every serial.
QString entryText(std::mt19937& random, int serial) {
  std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1), length(180, 244);
  QString text = QStringLiteral("#%1 ").arg(serial);
  const int target = length(random);
  while (text.size() < target) {
    text += QString::fromLatin1(kWords[word(random)]);
    text += u' ';
  }
  text.truncate(target);
  return text;
}

struct Launch {
  double ms = -1;  // launch to the start-up-finished line; -1: it never came
  double rssAnonKb = -1;
  QString output;  // what the program printed, for a failure
};

class World {
 public:
  // One folder per history size below the test environment's root.
  explicit World(int entries)
      : entries_(entries),
        root_(QDir(qEnvironmentVariable("QV_TEST_ROOT")).filePath(QStringLiteral("startup-%1").arg(entries))) {}

  QString dataHome() const { return root_ + QStringLiteral("/data"); }
  QString configHome() const { return root_ + QStringLiteral("/config"); }

  // The history the program will find: `entries` text entries in the
  // encrypted box, newest first, under the keychain's history key (made on
  // first use, as the program makes it).
  bool prepare() {
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    pellik::Pellik engine;
    PersistenceOptions options;
    options.appSupportFolder = dataHome() + QStringLiteral("/Quorvane");
    options.preferencesPath = configHome() + QStringLiteral("/Quorvane/preferences.json");
    options.engine = &engine;
    Result<std::unique_ptr<PersistenceService>> started = QCoro::waitFor(initPersistence(std::move(options)));
    if (!started || !(*started)->historyBox() ||
        (*started)->historyBox()->name() != PersistenceService::kEncryptedBoxName.toStdString()) {
      std::fprintf(stderr, "startup_bench: no encrypted history box could be opened (%s)\n",
                   started ? "" : qPrintable(started.error().message));
      return false;
    }
    std::mt19937 random(entries_);
    QList<ClipboardEntry> entries;
    entries.reserve(entries_);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = entries_; i >= 1; --i) {
      const QString text = entryText(random, i);
      entries.append(ClipboardEntry({.id = i,
                                     .text = text,
                                     .hash = qint64(qHash(text)),
                                     .appName = (i % 3) ? QStringLiteral("Editor") : QStringLiteral("Terminal"),
                                     .timestamp = now.addSecs(i - entries_)}));
    }
    HistoryBox& box = *(*started)->historyBox();
    box.replaceAll(entries);
    box.setNextId(entries_);
    return true;
  }

  Launch launch(const QString& program) const {
    Launch result;
    const QString executable = program;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(executable, {QStringLiteral("-v")});
    if (!process.waitForStarted(30000)) return result;
    QByteArray output;
    while (process.state() == QProcess::Running && clock.elapsed() < 60000) {
      process.waitForReadyRead(100);
      output += process.readAllStandardOutput();
      if (output.contains("[Init] Start-up finished")) {
        result.ms = double(clock.nsecsElapsed()) / 1e6;
        result.rssAnonKb = rssAnonKb(process.processId());
        break;
      }
    }
    process.terminate();
    if (!process.waitForFinished(30000)) {
      process.kill();
      process.waitForFinished(30000);
    }
    output += process.readAllStandardOutput();
    result.output = QString::fromUtf8(output + process.readAllStandardError());
    return result;
  }

 private:
  static double rssAnonKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
  }

  int entries_;
  QString root_;
};

struct Figures {
  std::vector<double> ms, rssKb;
};
std::map<int, Figures> gFigures, gBaselineFigures;
QString gBaseline;  // another build's program, or empty

bool record(const Launch& run, Figures& figures, benchmark::State& state) {
  if (run.ms < 0) {
    std::fprintf(stderr, "startup_bench: a launch did not finish:\n%s\n", qPrintable(run.output));
    state.SkipWithError("no start-up-finished line");
    return false;
  }
  figures.ms.push_back(run.ms);
  figures.rssKb.push_back(run.rssAnonKb);
  return true;
}

void BM_StartToReady(benchmark::State& state) {
  const int entries = int(state.range(0));
  World world(entries);
  if (!world.prepare()) {
    state.SkipWithError("the history could not be prepared");
    return;
  }
  // One launch first: the program's files and libraries in the page cache,
  // as after any earlier run.
  const QString program = QStringLiteral(QV_RUNNER_PATH);
  const Launch first = world.launch(program);
  if (!gBaseline.isEmpty()) world.launch(gBaseline);
  if (first.ms < 0) {
    std::fprintf(stderr, "startup_bench: the program did not finish its start-up:\n%s\n", qPrintable(first.output));
    state.SkipWithError("no start-up-finished line");
    return;
  }
  Figures& figures = gFigures[entries];
  Figures& baseline = gBaselineFigures[entries];
  bool baselineFirst = false;
  for (auto _ : state) {
    if (!gBaseline.isEmpty() && baselineFirst && !record(world.launch(gBaseline), baseline, state)) return;
    const Launch run = world.launch(program);
    if (!record(run, figures, state)) return;
    state.SetIterationTime(run.ms / 1e3);
    if (!gBaseline.isEmpty() && !baselineFirst && !record(world.launch(gBaseline), baseline, state)) return;
    baselineFirst = !baselineFirst;
  }
  state.counters["entries"] = entries;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Takes "--name=VALUE" out of argv; the rest goes to Google Benchmark.
std::string takeFlag(int& argc, char** argv, const char* name, const std::string& fallback) {
  const std::string prefix = std::string("--") + name + "=";
  std::string value = fallback;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      value = argv[i] + prefix.size();
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return value;
}

int takeFlag(int& argc, char** argv, const char* name, int fallback) {
  return std::atoi(takeFlag(argc, argv, name, std::to_string(fallback)).c_str());
}

// One table: a line per history size, the peer's reference beside.
void printFigures(const std::map<int, Figures>& all, int entries, const char* which) {
  std::printf("%-10s %8s %8s %8s %14s   %s\n", which, "min", "median", "max", "RssAnon (MB)",
              "peer, measured earlier on this machine (not run here)");
  for (const auto& [size, figures] : all) {
    if (figures.ms.empty()) continue;
    const double med = median(figures.ms);
    char peer[160];
    if (size == 0) {
      std::snprintf(peer, sizeof peer, "%.0f ms (ratio %.2f)", kPeerEmptyMs, med / kPeerEmptyMs);
    } else if (size == 10000) {
      std::snprintf(peer, sizeof peer, "%.0f-%.0f ms (ratio %.2f-%.2f), RssAnon %.1f MB (ratio %.2f)", kPeerFullLowMs,
                    kPeerFullHighMs, med / kPeerFullHighMs, med / kPeerFullLowMs, kPeerRssAnonMb,
                    median(figures.rssKb) / 1024.0 / kPeerRssAnonMb);
    } else {
      std::snprintf(peer, sizeof peer, "none at this size");
    }
    std::printf("%-10d %8.1f %8.1f %8.1f %14.1f   %s\n", size, *std::min_element(figures.ms.begin(), figures.ms.end()),
                med, *std::max_element(figures.ms.begin(), figures.ms.end()), median(figures.rssKb) / 1024.0, peer);
  }
  const auto empty = all.find(0), full = all.find(entries);
  if (entries != 0 && empty != all.end() && full != all.end() && !empty->second.ms.empty() &&
      !full->second.ms.empty()) {
    std::printf("%d entries cost %.1f ms more than an empty history (median)\n", entries,
                median(full->second.ms) - median(empty->second.ms));
  }
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  using namespace quorvane;
  const int entries = takeFlag(argc, argv, "entries", int(benchSize(10000)));
  const int runs = std::max(1, takeFlag(argc, argv, "runs", benchIterations(15)));
  gBaseline = QString::fromStdString(takeFlag(argc, argv, "baseline", std::string()));
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsEmpty("QV_TEST_ROOT") || qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr,
                 "startup_bench needs a display and a Secret Service of its own:\n"
                 "  scripts/test-env --x11 --keyring -- %s\n",
                 argv[0]);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  for (const int size : {0, entries}) {
    benchmark::RegisterBenchmark("BM_StartToReady", BM_StartToReady)
        ->Arg(size)
        ->ArgName("entries")
        ->Iterations(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nstart to ready (launch -> \"Start-up finished\"), %d launches each, ms\n", runs);
  printFigures(gFigures, entries, "entries");
  if (!gBaseline.isEmpty()) {
    std::printf("\nthe baseline, %s, launched in turn with it on the same histories\n", qPrintable(gBaseline));
    printFigures(gBaselineFigures, entries, "baseline");
  }
  return 0;
}
