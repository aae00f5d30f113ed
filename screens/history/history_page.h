#pragma once

// The history screen: the panel's home page. It shows the filtered history
// under the pinned top bar, the filter bar while the filters are open, the
// empty states and the floating button, handles the keyboard (type to
// search, Escape, Backspace) and owns the screen's timers. It changes only
// the filter state; entry actions go to the history and the clipboard.

#include "history/clipboard_entry.h"
#include "history/filter_state.h"
#include "history/filtered_entries.h"
#include "platform/result.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace quorvane {

class AppTexts;
class ClipboardStateNotifier;
class Clock;
class EntryActions;
class EntryListView;
class FilteredHistoryNotifier;
class FilterNotifier;
class HistoryFilterBar;
class HistoryNotifier;
class HistoryTopBar;
class MailComposer;
class PanelDrop;
class SettingsNotifier;
class SystemClipboard;
class TextButton;
class TimerHandle;

// The three help entries (ids -1, -2, -3) with the tips of the current
// language, stamped `nowUtc`.
QList<ClipboardEntry> helpEntries(const AppTexts& texts, const QDateTime& nowUtc);

// w = 4 × font size × line height: the width unit of the tiles' previews.
qreal tileTextWidthFor(qreal fontPixelSize, qreal lineHeight);
// max(1, floor((window width − 40) / (w + 8))).
int fileColumnsFor(qreal windowWidth, qreal tileTextWidth);

class HistoryPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRefreshMs = 30000;
  static constexpr int kSearchDebounceMs = 300;
  static constexpr int kListChangeMs = 580;
  static constexpr int kFadeMs = 500;
  static constexpr int kFilterPanelInset = 126;

  // Loads, on this thread, the text engines the page's first build needs
  // (see HistoryFilterBar::prepareFonts); start-up calls it while it waits
  // for the history.
  static void prepareFonts();

  struct Services {
    HistoryNotifier* history = nullptr;
    FilterNotifier* filter = nullptr;
    FilteredHistoryNotifier* filtered = nullptr;
    SettingsNotifier* settings = nullptr;
    ClipboardStateNotifier* clipboardState = nullptr;
    Clock* clock = nullptr;  // the event loop's clock when null
    QString imagesFolder;
    // Puts an entry back on the clipboard; true when it is there. Its
    // failure notice comes back through showPanelNotice.
    std::function<QCoro::Task<bool>(ClipboardEntry)> writeEntry;
    // Empties the system clipboard; fails when it could not be taken.
    std::function<Result<void>()> emptyClipboard;
    // Starts compacting the history box without waiting for it.
    std::function<void()> startCompaction;
    // Brings the panel in (or focuses it when it is already on screen; one
    // sliding out counts as hidden).
    std::function<void()> showWindow;
    std::function<void()> hideWindow;
    // Writes keep_on_top through the settings.
    std::function<void(bool)> setKeepOnTop;
    // Pages and dialogs that come with other parts of the program; a menu
    // item stays disabled while its function is empty.
    std::function<void()> openSettings;
    std::function<void()> openAbout;
    // The clear dialog: the chosen bit mask, none when cancelled.
    std::function<QCoro::Task<std::optional<int>>()> askClearChoice;
    // The system clipboard: the clear button empties it, dropped files go
    // onto it as copied files.
    SystemClipboard* clipboard = nullptr;
    // Sharing an entry opens a mail; none: the share button does nothing.
    MailComposer* mail = nullptr;
  };

  enum class EmptyState { None, NoItems, NoMatches };
  enum class FloatingButton { None, Cancel, BackToTop };

  // Every notifier in `services` must outlive the page.
  explicit HistoryPage(Services services, QWidget* parent = nullptr);
  ~HistoryPage() override;

  // The page's actions (they change the filter state, never the history).
  void openFilters(std::optional<QString> searchText = {}, std::optional<int> typeIndex = {},
                   std::optional<QString> appName = {});
  void closeFilters(bool scrollAlways = false);
  void clearFilters();
  void onSearchChanged(const QString& text);
  void onTypeChosen(int index);
  void onAppChosen(const std::optional<QString>& name);
  void toggleFavouritesMode();
  void scrollToTop();
  // A notice in a visible panel: a hidden or hiding panel is shown first.
  void showPanelNotice(const QString& text);
  // The menu's clear command: asks, then clears what was chosen.
  QCoro::Task<void> runClearFlow();

  // What the page shows now.
  const FilteredEntries& shown() const { return shown_; }
  int favouritesCount() const { return favouritesCount_; }
  bool filterPanelOpen() const { return filterPanelOpen_; }
  bool listChanging() const { return listChanging_; }
  bool scrolledDown() const { return scrolledDown_; }
  bool draggingOver() const { return draggingOver_; }
  bool filterActive() const;
  EmptyState emptyState() const;
  FloatingButton floatingButton() const;
  // The opacity the empty state layers have reached in their fade.
  qreal noItemsOpacity() const { return noItemsFade_.value; }
  qreal noMatchesOpacity() const { return noMatchesFade_.value; }
  const QDateTime& now() const { return now_; }

  HistoryTopBar* topBar() const { return topBar_; }
  HistoryFilterBar* filterBar() const { return filterBar_; }
  QLineEdit* searchField() const;
  EntryListView* list() const { return list_; }

 signals:
  // The page is built and the event loop has turned once: the home
  // start-up steps run from here.
  void firstFrameShown();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Fade {
    qreal value = 0, from = 0, target = 0;
    qint64 startMs = 0;
    std::unique_ptr<TimerHandle> ticker;
  };

  Clock& clock() const;
  // Runs `work` after the current frame while the page is still there.
  void afterFrame(std::function<void()> work);
  bool handleKey(QKeyEvent* event);
  void rebuild();
  void retranslate();
  // The muted texts and the drop icon in the colours of the theme in force.
  void restyle();
  void paintDropIcon();
  void relayout();
  void updateOverlays();
  void fadeTo(Fade& fade, qreal target, QWidget* layer);
  void setDraggingOver(bool over);
  void onScrolled(int offset, int minimum, int maximum);
  void activateEntry(const ClipboardEntry& entry);
  void onAppChip(const ClipboardEntry& entry);
  void onKindChip(const ClipboardEntry& entry, int kindIndex);
  void dropStaleClipboardId();
  std::optional<qint64> currentId() const;

  Services s_;
  HistoryTopBar* topBar_;
  EntryListView* list_;
  HistoryFilterBar* filterBar_;
  QWidget* noMatches_;
  QLabel* noMatchesText_;
  TextButton* clearFiltersButton_;
  QLabel* noItems_;
  // The tiles' actions other than pasting, and the page as a drop target.
  std::unique_ptr<EntryActions> actions_;
  PanelDrop* drop_;
  QWidget* dropOverlay_;
  QLabel* dropText_;
  TextButton* floating_;

  FilteredEntries shown_;
  int favouritesCount_ = 0;
  QDateTime now_;
  bool scrolledDown_ = false;
  bool beforeEnd_ = false;
  bool filterPanelOpen_ = false;
  bool draggingOver_ = false;
  bool dropIconStale_ = true;
  bool listChanging_ = false;
  bool composing_ = false;
  std::optional<qsizetype> lastCount_;
  std::optional<qint64> lastFirstId_;
  Fade noItemsFade_, noMatchesFade_;
  std::unique_ptr<TimerHandle> refreshTimer_, searchDebounce_, listChangeTimer_;
  std::unique_ptr<TimerHandle> afterFrameTimer_;
  std::vector<std::function<void()>> afterFrameWork_;
  bool mounted_ = true;
};

}  // namespace quorvane
