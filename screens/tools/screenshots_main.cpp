// Renders the history screen in every state worth looking at, light and
// dark, in a few languages, into PNG files: what scripts/screenshots runs.
//   qv_screenshots --out DIR [--languages en,de,...]
// Prints each file it writes, one a line.

#include "app/theme.h"
#include "clipboard/paste_flow.h"
#include "i18n/app_locale.h"
#include "i18n/language_settings.h"
#include "screens/common/compact_dropdown.h"
#include "screens/common/layout_direction.h"
#include "screens/common/screen_theme.h"
#include "screens/history/entry_list_view.h"
#include "screens/history/history_filter_bar.h"
#include "screens/history/history_page.h"
#include "screens/history/history_top_bar.h"
#include "screens/testing/history_page_notifiers.h"
#include "screens/tools/settings_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 760;

// Ages count back from the moment of the call, so ago(4 * 60) is four minutes before now and an
// entry keeps about the same age whenever the tool runs.
QDateTime ago(int seconds) { return QDateTime::currentDateTimeUtc().addSecs(-seconds); }

// A picture to stand for a copied screenshot.
void writePicture(const QString& path) {
  // A new QImage has undefined pixels; the gradient fill below covers the whole 960 by 600 area,
  // so none of them reach the file.
  QImage image(960, 600, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, 600);
  sky.setColorAt(0, QColor(0x2E, 0x6F, 0x9E));
  sky.setColorAt(1, QColor(0xF2, 0xB1, 0x6A));
  p.fillRect(image.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xE0, 0x8A));
  p.drawEllipse(QPointF(700, 230), 70, 70);
  p.setBrush(QColor(0x23, 0x3D, 0x4D));
  // The outline starts and ends on the bottom edge, so the fill reaches the lower border. The sun,
  // centred at (700, 230) with radius 70, ends at y = 300, above the hills.
  QPolygonF hills{{0, 600}, {0, 420}, {220, 330}, {420, 440}, {640, 350}, {960, 470}, {960, 600}};
  p.drawPolygon(hills);
  // The painter has to let go of the image before it is saved.
  p.end();
  image.save(path, "PNG");
}

// Nine entries, newest first, with ids falling from 9 to 1 and ages from 20 seconds to 400 days,
// so that different kinds of content and age labels appear in one list. The first entry must have
// text, because Panel copies it to the clipboard, and its id must stay 9, the id Panel reports for
// the clipboard. `files` is the folder in which main creates the listed files.
QList<ClipboardEntry> fixtureHistory(const QString& files) {
  const QString code = QStringLiteral(
      "fn main() {\n    let items = vec![1, 2, 3];\n    for i in &items {\n        println!(\"{}\", i * 2);\n    }\n}");
  const QString longText = QStringLiteral(
      "Release notes draft: the panel now remembers its width, search matches file names as well as text, "
      "and favourites stay when the history is trimmed. Thanks to everyone who tested the previews on large "
      "screens and sent in the crash reports from the weekend; the fixes are in this build and the next one "
      "follows on Friday after the translations are in.");
  // Joins the name to the real folder, so file("notes.md") points at a file that exists on disk;
  // `dir` marks a folder.
  auto file = [&](const QString& name, bool dir = false) { return ClipboardEntryFile{files + "/" + name, dir}; };
  return {
      ClipboardEntry({.id = 9,
                      .text = QStringLiteral("Meeting moved to 3 pm, room 4B"),
                      .hash = 9,
                      .appName = QStringLiteral("kate"),
                      .timestamp = ago(20)}),
      ClipboardEntry({.id = 8,
                      .text = QStringLiteral("https://wiki.example.org/releases/2027/roadmap?tab=milestones"),
                      .hash = 8,
                      .appName = QStringLiteral("firefox"),
                      .timestamp = ago(4 * 60)}),
      ClipboardEntry({.id = 7, .text = code, .hash = 7, .appName = QStringLiteral("code"), .timestamp = ago(35 * 60)}),
      ClipboardEntry({.id = 6,
                      .imageFile = QStringLiteral("Quorvane_fixture.png"),
                      .hash = 6,
                      .appName = QStringLiteral("gimp"),
                      .isFavorite = true,
                      .timestamp = ago(3 * 3600)}),
      ClipboardEntry({.id = 5,
                      .files = {file("Quarterly report.pdf"), file("budget-2027.ods"), file("holiday photos", true),
                                file("notes.md")},
                      .hash = 5,
                      .appName = QStringLiteral("org.gnome.Nautilus"),
                      .timestamp = ago(26 * 3600)}),
      ClipboardEntry({.id = 4,
                      .text = longText,
                      .hash = 4,
                      .appName = QStringLiteral("kate"),
                      .isFavorite = true,
                      .timestamp = ago(3 * 86400)}),
      ClipboardEntry({.id = 3,
                      .text = QString::fromUtf8("Grüße aus Köln · 東京 · Москва · القاهرة"),
                      .hash = 3,
                      .appName = QStringLiteral("firefox"),
                      .timestamp = ago(9 * 86400)}),
      ClipboardEntry({.id = 2,
                      .files = {file("holiday photos", true)},
                      .hash = 2,
                      .appName = QStringLiteral("org.gnome.Nautilus"),
                      .timestamp = ago(40 * 86400)}),
      ClipboardEntry({.id = 1,
                      .text = QStringLiteral("ask Sam for the staging password"),
                      .hash = 1,
                      .appName = QString(),
                      .timestamp = ago(400 * 86400)}),
  };
}

// One panel: the page over its own notifiers, in a window of the panel's size.
struct Panel : HistoryPageNotifiers {
  Panel(const QString& folder, QList<ClipboardEntry> entries, const QString& imagesFolder) {
    // Every clipboard change is answered with id 9, the id of the newest fixture entry, so the
    // clipboard state and the top of the list refer to the same entry.
    const Result<void> opened =
        open(folder, std::move(entries),
             [](ClipboardState, std::optional<QString>) -> QCoro::Task<std::optional<qint64>> { co_return 9; });
    Q_UNUSED(opened);
    // An empty history leaves the clipboard blank too, and nothing is dispatched. Otherwise the
    // clipboard must hold its text before the dispatch reads it, and waitFor runs the event loop
    // until the state is settled, before the page is built.
    if (!store.stored.isEmpty()) {
      clipboard.plain = *store.stored.first().text();
      QCoro::waitFor(clipboardState->dispatch({.force = true, .sourceApp = QStringLiteral("kate")}));
    }
    HistoryPage::Services s = services();
    s.imagesFolder = imagesFolder;
    // The menu's pages and the clear dialog are there in the program: show
    // their items as it does (nothing opens from a picture).
    s.openSettings = [] {};
    s.openAbout = [] {};
    // Answers at once with no choice, which is enough for the item to be offered.
    s.askClearChoice = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Quorvane"));
    window->resize(kPanelWidth, kPanelHeight);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page = new HistoryPage(std::move(s), window.get());
    layout->addWidget(page);
    window->show();
    settle();
  }
  // The window goes first because its page holds plain pointers to the notifiers; filtered goes
  // before history, to which it refers.
  ~Panel() {
    window.reset();
    clipboardState.reset();
    filtered.reset();
    history.reset();
  }

  // Lets decoding, fades and animations finish.
  void settle() {
    // Sixty rounds of 20 ms move the manual clock on by 1.2 seconds, while the sleeps give work on
    // other threads at least 120 ms of real time. Events are handled in every round, since one
    // step of an animation may schedule the next, and once more at the end for what the last
    // advance posted.
    for (int i = 0; i < 60; ++i) {
      QCoreApplication::processEvents();
      clock.advance(20);
      QThread::msleep(2);
    }
    QCoreApplication::processEvents();
  }

  std::unique_ptr<QWidget> window;
  HistoryPage* page = nullptr;
};

// One picture to take: `name` becomes part of the file name, and `arrange` brings a panel that is
// already shown and settled into the wanted state.
struct Shot {
  const char* name;
  bool emptyHistory;
  std::function<void(Panel&)> arrange;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString out = QStringLiteral("build/screenshots");
  QStringList languages{"en", "de", "ar", "ja", "ru"};
  const QStringList args = app.arguments();
  // Stops one short of the end, so an option given last without a value is ignored. Unknown
  // arguments are skipped, and when an option is repeated the last one wins.
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "--out") out = args[i + 1];
    if (args[i] == "--languages") languages = args[i + 1].split(',');
  }
  QDir().mkpath(out);
  // One family and size for every picture, so that text does not depend on the desktop's font
  // settings.
  QFont font(QStringLiteral("Noto Sans"));
  font.setPointSizeF(10);
  QApplication::setFont(font);

  // Holds the image and files that all panels share, and is removed with its contents when main
  // returns.
  QTemporaryDir folder;
  const QString images = folder.path() + "/images";
  const QString files = folder.path() + "/files";
  QDir().mkpath(images);
  QDir().mkpath(files + "/holiday photos");
  // The names must match those in fixtureHistory, whose entries point into this folder.
  for (const char* name : {"Quarterly report.pdf", "budget-2027.ods", "notes.md"}) {
    QFile f(files + "/" + name);
    (void)f.open(QIODevice::WriteOnly);
    f.write("fixture\n");
  }
  writePicture(images + "/Quorvane_fixture.png");

  // Adding a line here adds a picture per language and theme. With five languages and two themes,
  // these nine give 90 pictures before the settings screens are counted.
  const Shot shots[] = {
      {"history", false, [](Panel&) {}},
      {"scrolled", false, [](Panel&) {}},
      {"filters", false,
       [](Panel& p) {
         // The filter bar is opened before a type is chosen in it.
         p.page->openFilters(QStringLiteral("e"));
         p.page->onTypeChosen(0);
       }},
      {"app-dropdown", false,
       [](Panel& p) {
         // "firefox" is the source of fixture entries 8 and 3, so the list behind the dropdown is
         // not empty. The settle lets the bar finish opening before its dropdown is asked to open.
         p.page->openFilters();
         p.page->onAppChosen(QStringLiteral("firefox"));
         p.settle();
         p.page->filterBar()->appDropdown()->openList();
       }},
      {"no-matches", false, [](Panel& p) { p.page->openFilters(QStringLiteral("zzzz")); }},
      {"empty", true, [](Panel&) {}},
      {"no-favourites", true, [](Panel& p) { p.page->toggleFavouritesMode(); }},
      {"menu", false, [](Panel& p) { p.page->topBar()->openMenu(); }},
      {"notice", false,
       [](Panel& p) { p.page->showPanelNotice(QStringLiteral("The clipboard could not be written")); }},
  };

  int written = 0;
  for (const QString& tag : languages) {
    // An unknown tag is drawn in English but keeps its own spelling in the file names.
    const AppLocale locale = appLocaleFromExactTag(tag).value_or(AppLocale::en);
    // Language and direction are set before any panel is built, so no panel has to live through a
    // change of language. The wait matters: the direction is taken from the language just set.
    QCoro::waitFor(languageSettings().setLanguage(locale));
    followLanguageDirection();
    for (const bool dark : {false, true}) {
      const ColorScheme scheme = colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), dark);
      // Colours and palette also come before the panels, which are all gone again by the next
      // theme.
      setThemeColors(scheme);
      QApplication::setPalette(paletteFromScheme(scheme));
      for (const Shot& shot : shots) {
        // A new folder for each picture, so preferences saved by one panel cannot reach the next.
        // Declared before the panel, it is removed after it.
        QTemporaryDir state;
        Panel panel(state.path(), shot.emptyHistory ? QList<ClipboardEntry>() : fixtureHistory(files), images);
        // This shot is recognised by its name and its `arrange` is not called; renaming it in the
        // table without changing this test would give an unscrolled picture.
        if (QLatin1String(shot.name) == QLatin1String("scrolled")) {
          // Scrolled half a tile down: the bar's tint and the floating button.
          panel.page->list()->verticalScrollBar()->setValue(150);
        } else {
          shot.arrange(panel);
        }
        panel.settle();
        // For example build/screenshots/history-light-en.png.
        const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(out, shot.name, dark ? "dark" : "light", tag);
        // The first picture that cannot be written ends the run with status 1; those already
        // written stay on disk.
        if (!panel.window->grab().save(path, "PNG")) {
          std::fprintf(stderr, "qv_screenshots: cannot write %s\n", qPrintable(path));
          return 1;
        }
        std::printf("%s\n", qPrintable(path));
        std::fflush(stdout);
        ++written;
      }
      // The settings screen, its dialogs and the about screen.
      QStringList settingsShots;
      // Paths of this batch are printed only once all of it has succeeded, unlike the history
      // pictures, which are printed one by one.
      if (!renderSettingsScreens(out, QStringLiteral("%1-%2").arg(dark ? "dark" : "light", tag),
                                 QSize(kPanelWidth, kPanelHeight), &settingsShots)) {
        return 1;
      }
      for (const QString& path : settingsShots) {
        std::printf("%s\n", qPrintable(path));
        ++written;
      }
      std::fflush(stdout);
    }
  }
  // The summary goes to stderr, so stdout holds nothing but paths and a script can read it line by
  // line.
  std::fprintf(stderr, "qv_screenshots: %d pictures in %s\n", written, qPrintable(out));
  return 0;
}
