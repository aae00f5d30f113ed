// The history screen at 10,000 entries: building the page with its first
// frame, one search keystroke (filter, relayout, paint), one scroll step's
// paint, and one new entry arriving at the top (history action, relayout,
// paint). Offscreen, at the panel's size; the figures and their aims are
// printed after the runs.
#include "bench/bench_size.h"
#include "screens/history/entry_list_view.h"
#include "screens/history/history_page.h"
#include "screens/testing/history_page_notifiers.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace quorvane {
namespace {

using testing::HistoryPageNotifiers;

// 10,000 in a full run, 100 in the test command's smoke run.
const int kEntries = static_cast<int>(benchSize(10000));

const char* const kWords[] = {"the",    "password", "meeting",  "invoice", "error",  "function", "return",
                              "server", "deploy",   "customer", "review",  "please", "thanks",   "config",
                              "token",  "release",  "address",  "monday",  "budget", "draft",    "select"};
const char* const kApps[] = {"kate", "firefox", "code", "org.gnome.Nautilus", "gimp", "konsole", "thunderbird"};

// Ids run from count down to 1, newest first, and an entry's age grows by 90 seconds a step: with
// count 10,000, id 10000 is stamped now and id 1 is 9,999 * 90 = 899,910 seconds old, a little
// over ten days.
QList<ClipboardEntry> makeHistory(int count) {
  // The fixed seed gives the same words, apps and kinds on each run, so figures from two runs
  // compare; just the timestamps move with the clock.
  std::mt19937 random(12);
  std::uniform_int_distribution<int> words(3, 60), word(0, std::size(kWords) - 1), app(0, std::size(kApps) - 1),
      kind(0, 19);
  QList<ClipboardEntry> entries;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (int i = count; i >= 1; --i) {
    ClipboardEntryFields f{.id = i,
                           .hash = i,
                           .appName = QString::fromLatin1(kApps[app(random)]),
                           .isFavorite = i % 37 == 0,
                           .timestamp = now.addSecs(-(count - i) * 90)};
    // kind is drawn from 0 to 19, so about one entry in twenty holds two paths instead of text.
    if (kind(random) == 0) {
      f.files = {{QStringLiteral("/home/user/Documents/report-%1.pdf").arg(i), false},
                 {QStringLiteral("/home/user/Pictures/trip-%1").arg(i), true}};
    } else {
      QString text;
      const int n = words(random);
      for (int w = 0; w < n; ++w) {
        text += QString::fromLatin1(kWords[word(random)]);
        // A line break follows words 11, 22 and so on, so a 60-word text spans six lines and a
        // short one stays on one.
        text += (w % 11 == 10) ? QLatin1Char('\n') : QLatin1Char(' ');
      }
      f.text = text;
    }
    entries.push_back(ClipboardEntry(std::move(f)));
  }
  return entries;
}

// The page over its notifiers and a 10,000-entry history, in a panel-sized window.
struct Screen : HistoryPageNotifiers {
  // Loads the history and makes no widget, so a benchmark can leave the loading out of its timing
  // and time buildPage alone.
  Screen() {
    const Result<void> opened = open(dir.path(), makeHistory(kEntries), ClipboardStateNotifier::AddToHistory());
    Q_UNUSED(opened);
  }
  // The window goes first, taking the page with it, while the notifiers the page was built over
  // still exist. The base class's members would otherwise be destroyed after dir, whose destructor
  // removes the directory the history was opened in.
  ~Screen() {
    window.reset();
    clipboardState.reset();
    filtered.reset();
    history.reset();
  }

  // Builds the page and draws its first frame.
  void buildPage() {
    HistoryPage::Services s = services();
    window = std::make_unique<QWidget>();
    window->resize(400, 900);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window owns the page as its Qt parent; page is a plain pointer that dangles once window
    // is reset.
    page = new HistoryPage(std::move(s), window.get());
    layout->addWidget(page);
    window->show();
    clock.runDue();
    frame();
  }

  // Lays out what is pending and paints the whole window once, as a frame
  // of the shown panel does (into an image: offscreen windows are never
  // exposed, so a repaint would draw nothing).
  void frame() {
    // No event loop runs between iterations, so posted layout requests would stay queued and the
    // paint would show the old layout.
    QCoreApplication::sendPostedEvents();
    // The image is kept from frame to frame, so its allocation falls into the first frame and not
    // into the measured ones.
    if (image.size() != window->size()) {
      image = QImage(window->size(), QImage::Format_ARGB32_Premultiplied);
    }
    window->render(&image);
    paintedRows = page->list()->lastPaintedRows();
  }
  QImage image;
  int paintedRows = 0;

  QTemporaryDir dir;
  std::unique_ptr<QWidget> window;
  HistoryPage* page = nullptr;
};

void BM_BuildPageAndFirstFrame(benchmark::State& run) {
  for (auto _ : run) {
    // Loading the history and tearing the screen down are both paused out; the timed part is
    // buildPage with its first frame.
    run.PauseTiming();
    auto screen = std::make_unique<Screen>();
    run.ResumeTiming();
    screen->buildPage();
    run.PauseTiming();
    screen.reset();
    run.ResumeTiming();
  }
}

void BM_SearchKeystroke(benchmark::State& run) {
  Screen screen;
  screen.buildPage();
  screen.page->openFilters();
  screen.frame();
  // Typing on: each keystroke narrows, a deleted one widens again.
  const QString queries[] = {QStringLiteral("de"), QStringLiteral("dep"), QStringLiteral("depl"),
                             QStringLiteral("dep")};
  int i = 0;
  for (auto _ : run) {
    // Two queries in a row differ, also where "dep" wraps round to "de", so no iteration sets the
    // string that is already there.
    screen.filter.setSearchString(queries[i++ % 4]);
    screen.frame();
  }
}

void BM_ScrollStepPaint(benchmark::State& run) {
  Screen screen;
  screen.buildPage();
  QScrollBar* bar = screen.page->list()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  screen.frame();
  const int step = bar->singleStep() * 3;  // one wheel notch
  int i = 0;
  for (auto _ : run) {
    // Twenty steps down, then twenty back up: i from 0 to 19 adds, 20 to 39 subtracts. The
    // position swings around the middle instead of running into the end, where a step would move
    // nothing.
    bar->setValue(bar->value() + ((i++ / 20) % 2 ? -step : step));
    screen.frame();
  }
  run.counters["rows"] = screen.paintedRows;
}

void BM_NewEntryAtTop(benchmark::State& run) {
  Screen screen;
  screen.buildPage();
  qint64 id = kEntries + 1;
  for (auto _ : run) {
    // The history starts out with exactly maxHistory entries, so the first add already meets a
    // full list.
    AddHistoryEntryAction add{.id = id,
                              .text = QStringLiteral("a new copy %1").arg(id),
                              .hash = id,
                              .appName = QStringLiteral("kate"),
                              .timestamp = QDateTime::currentDateTimeUtc(),
                              .maxHistory = kEntries};
    ++id;
    // waitFor blocks until the dispatch has finished, so its whole duration counts. After
    // SkipWithError the loop must be left by hand.
    if (!QCoro::waitFor(screen.history->dispatch(std::move(add))).ok()) {
      run.SkipWithError("a new entry could not be added");
      break;
    }
    screen.clock.runDue();
    screen.frame();
  }
}

class Figures : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Aggregates such as means are passed over. The time is per iteration in the benchmark's own
      // unit, milliseconds as main registers them.
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  // The platform is chosen while QApplication is constructed, so this must come first; a value set
  // by the caller wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  using namespace quorvane;
  for (const auto& [name, run] :
       {std::pair{"BM_BuildPageAndFirstFrame", &BM_BuildPageAndFirstFrame},
        std::pair{"BM_SearchKeystroke", &BM_SearchKeystroke}, std::pair{"BM_ScrollStepPaint", &BM_ScrollStepPaint},
        std::pair{"BM_NewEntryAtTop", &BM_NewEntryAtTop}}) {
    minTime(benchmark::RegisterBenchmark(name, run), 2.0)->Unit(benchmark::kMillisecond);
  }
  quorvane::Figures figures;
  benchmark::RunSpecifiedBenchmarks(&figures);
  const std::pair<const char*, double> aims[] = {{"BM_BuildPageAndFirstFrame", 100},
                                                 {"BM_SearchKeystroke", 16},
                                                 {"BM_ScrollStepPaint", 8},
                                                 {"BM_NewEntryAtTop", 16}};
  std::printf("\n%-30s %12s %10s\n", "history screen, 10,000 entries", "ms per run", "aim (ms)");
  for (const auto& [name, aim] : aims) {
    double ms = -1;
    for (const auto& [run, time] : figures.times) {
      // Compares the start of the name, since the library appends settings such as the minimum
      // time to it. A benchmark that was filtered out keeps -1 and is not marked as over.
      if (run.rfind(name, 0) == 0) ms = time;
    }
    std::printf("%-30s %12.3f %10.0f%s\n", name + 3, ms, aim, ms > aim ? "  (over)" : "");
  }
  benchmark::Shutdown();
  return 0;
}
