/*
 * Connects the filter, the filtered history, the clipboard state and the settings with the widgets
 * of the screen. User actions change the filter or call a service; change signals lead to
 * rebuild(), which hands the entries, the tile context and the bar states to the widgets and ends
 * in updateOverlays() and relayout(). The open panel and a drag are the page's own state, so their
 * handlers call these methods themselves. Timers come from clock(), and afterFrame() puts work off
 * until the event loop runs. The destructor clears mounted_ first, and late callbacks test it or a
 * guarded pointer.
 */
#include "screens/history/history_page.h"

#include "clipboard/clipboard_state_notifier.h"
#include "clipboard/entry_actions.h"
#include "history/clear_history.h"
#include "history/filtered_history.h"
#include "history/history_notifier.h"
#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "platform/clock.h"
#include "screens/common/easing.h"
#include "screens/common/icons.h"
#include "screens/common/notice.h"
#include "screens/common/overlay_host.h"
#include "screens/common/screen_theme.h"
#include "screens/common/text_button.h"
#include "screens/common/window_metrics.h"
#include "screens/history/entry_list_view.h"
#include "screens/history/history_filter_bar.h"
#include "screens/history/history_keys.h"
#include "screens/history/history_top_bar.h"
#include "screens/history/panel_drop.h"
#include "screens/history/tile_drag.h"
#include "settings/settings_notifier.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {
namespace {

// 500 ms in 25 even steps, the last one on the fade's end.
constexpr int kFadeTickMs = 20;
constexpr int kFloatingMargin = 16;

}  // namespace

// The ids are -1, -2 and -3. The action handlers refuse an id below 0, so the count must not begin
// at 0, which would pass as a real entry.
QList<ClipboardEntry> helpEntries(const AppTexts& texts, const QDateTime& nowUtc) {
  const QString label = texts.tips().tipsLabel();
  const QString tips[] = {texts.tips().tipCopy(), texts.tips().tipSearch(), texts.tips().tipDrop()};
  QList<ClipboardEntry> entries;
  for (int i = 0; i < 3; ++i) {
    entries.push_back(ClipboardEntry(
        {.id = -(i + 1), .text = tips[i], .hash = 0, .appName = label, .isFavorite = false, .timestamp = nowUtc}));
  }
  return entries;
}

// Four line heights: 14 px at 1.4 gives 78.4, which rebuild() rounds to 78. A font size or line
// height that is not positive is replaced by 20 or 1, so the result stays above 0.
qreal tileTextWidthFor(qreal fontPixelSize, qreal lineHeight) {
  return 4 * (fontPixelSize > 0 ? fontPixelSize : 20) * (lineHeight > 0 ? lineHeight : 1);
}

// How many tiles of this width plus 8 fit once 40 px are taken off: a 400 px window and 78 px
// tiles give 360 / 86, so 4. A window too narrow for one still gives 1.
int fileColumnsFor(qreal windowWidth, qreal tileTextWidth) {
  return qMax(1, static_cast<int>(std::floor((windowWidth - 40) / (tileTextWidth + 8))));
}

// list_ is built from s_.clock, so s_ has to be declared before list_ in the class: members are
// initialised in that order, not in the order written here.
HistoryPage::HistoryPage(Services services, QWidget* parent)
    : QWidget(parent),
      s_(std::move(services)),
      topBar_(new HistoryTopBar(this)),
      list_(new EntryListView(s_.clock ? *s_.clock : systemClock(), this)),
      filterBar_(new HistoryFilterBar(this)),
      noMatches_(new QWidget(this)),
      noMatchesText_(new QLabel),
      clearFiltersButton_(new TextButton),
      noItems_(new QLabel(this)),
      drop_(nullptr),
      dropOverlay_(new QWidget(this)),
      dropText_(new QLabel),
      floating_(new TextButton(QString(), this)) {
  setObjectName(QStringLiteral("historyPage"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);

  // Should one of these callbacks come late, the guard is null once the page is gone, and mounted_
  // covers the time in which the destructor is still running.
  QPointer<HistoryPage> guard = this;
  actions_ =
      std::make_unique<EntryActions>(EntryActions::Services{.clipboard = s_.clipboard,
                                                            .history = s_.history,
                                                            .clipboardState = s_.clipboardState,
                                                            .mail = s_.mail,
                                                            .imagesFolder = s_.imagesFolder,
                                                            .mounted = [guard] { return guard && guard->mounted_; },
                                                            .showNotice =
                                                                [guard](const QString& text) {
                                                                  if (guard) guard->showPanelNotice(text);
                                                                },
                                                            .resetFilters =
                                                                [guard] {
                                                                  if (guard) guard->closeFilters();
                                                                }});
  // The whole page takes drops; the drop itself goes to the entry actions.
  drop_ = new PanelDrop(this, [this](const QMimeData& data) { actions_->onFilesDropped(data); });
  connect(drop_, &PanelDrop::draggingOverChanged, this, &HistoryPage::setDraggingOver);

  // The empty states, laid over the list.
  auto* column = new QVBoxLayout(noMatches_);
  column->setSpacing(16);
  column->addStretch(1);
  noMatchesText_->setAlignment(Qt::AlignCenter);
  noMatchesText_->setWordWrap(true);
  column->addWidget(noMatchesText_);
  column->addWidget(clearFiltersButton_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  noItems_->setAlignment(Qt::AlignCenter);
  noItems_->setWordWrap(true);
  // Both layers start hidden and fully transparent. fadeTo() casts their graphics effect to
  // QGraphicsOpacityEffect without a test, so no other kind of effect may be set on them.
  for (QWidget* layer : {static_cast<QWidget*>(noMatches_), static_cast<QWidget*>(noItems_)}) {
    auto* effect = new QGraphicsOpacityEffect(layer);
    effect->setOpacity(0);
    layer->setGraphicsEffect(effect);
    layer->hide();
  }
  connect(clearFiltersButton_, &QAbstractButton::clicked, this, &HistoryPage::clearFilters);

  // The drag-over overlay: the drop icon, a gap, the text.
  auto* drop = new QVBoxLayout(dropOverlay_);
  drop->addStretch(1);
  auto* dropIcon = new QLabel;
  dropIcon->setObjectName(QStringLiteral("dropIcon"));
  dropIcon->setAlignment(Qt::AlignCenter);
  drop->addWidget(dropIcon);
  drop->addSpacing(30);
  dropText_->setAlignment(Qt::AlignCenter);
  dropText_->setWordWrap(true);
  drop->addWidget(dropText_);
  drop->addStretch(1);
  dropOverlay_->hide();

  filterBar_->hide();
  floating_->hide();
  connect(floating_, &QAbstractButton::clicked, this, [this] {
    if (filterPanelOpen_) {
      closeFilters();
    } else {
      scrollToTop();
    }
  });

  // The keyboard handler: keys the page's children leave unhandled come up
  // to the page; the search field, which takes every key, is watched.
  searchField()->installEventFilter(this);
  // A drag over the search field is a drag over the page, not text to type.
  searchField()->setAcceptDrops(false);

  connect(topBar_, &HistoryTopBar::keepOnTopPressed, this, [this] {
    if (s_.setKeepOnTop && s_.settings) s_.setKeepOnTop(!s_.settings->state().keepOnTop);
  });
  connect(topBar_, &HistoryTopBar::filtersPressed, this, [this] {
    if (filterPanelOpen_) {
      closeFilters();
    } else {
      openFilters();
    }
  });
  connect(topBar_, &HistoryTopBar::favouritesPressed, this, &HistoryPage::toggleFavouritesMode);
  topBar_->setMenuAvailable(AppMenuItem::Clear, static_cast<bool>(s_.askClearChoice));
  topBar_->setMenuAvailable(AppMenuItem::Settings, static_cast<bool>(s_.openSettings));
  topBar_->setMenuAvailable(AppMenuItem::About, static_cast<bool>(s_.openAbout));
  connect(topBar_, &HistoryTopBar::menuChosen, this, [this](AppMenuItem item) {
    switch (item) {
      case AppMenuItem::Clear: {
        // A QCoro task starts at once and runs on after its handle is dropped, so the flow
        // outlives this lambda and may outlive the page.
        QCoro::Task<void> clearing = runClearFlow();
        Q_UNUSED(clearing);
        break;
      }
      case AppMenuItem::Settings:
        if (s_.openSettings) s_.openSettings();
        break;
      case AppMenuItem::About:
        if (s_.openAbout) s_.openAbout();
        break;
    }
  });

  connect(filterBar_, &HistoryFilterBar::searchEdited, this, &HistoryPage::onSearchChanged);
  connect(filterBar_, &HistoryFilterBar::typeChosen, this, &HistoryPage::onTypeChosen);
  connect(filterBar_, &HistoryFilterBar::appChosen, this, &HistoryPage::onAppChosen);

  connect(list_, &EntryListView::scrolled, this, &HistoryPage::onScrolled);
  connect(list_, &EntryListView::entryActivated, this, &HistoryPage::activateEntry);
  connect(list_, &EntryListView::copyRequested, this, [this](const ClipboardEntry& entry) {
    // Tested here although activateEntry() tests it too: a help entry must not hide the window.
    if (entry.id() < 0) return;
    if (s_.hideWindow) s_.hideWindow();
    activateEntry(entry);
  });
  connect(list_, &EntryListView::shareRequested, this, [this](const ClipboardEntry& entry, const QRect& box) {
    if (entry.id() >= 0) actions_->onShareEntry(entry, box);
  });
  connect(list_, &EntryListView::clearOrDeleteRequested, this, [this](const ClipboardEntry& entry) {
    if (entry.id() >= 0) actions_->clearOrDeleteEntry(entry);
  });
  connect(list_, &EntryListView::favouriteToggleRequested, this, [this](const ClipboardEntry& entry) {
    if (entry.id() >= 0) actions_->onToggleFavorite(entry);
  });
  // A tile dragged out and let go anywhere, or cancelled, leaves no overlay
  // behind, whatever the toolkit told the page on the way.
  connect(&list_->tileDrag(), &TileDrag::draggingChanged, this, [this](qint64, bool dragging) {
    if (!dragging) drop_->reset();
  });
  connect(list_, &EntryListView::appChipClicked, this, &HistoryPage::onAppChip);
  connect(list_, &EntryListView::kindChipClicked, this, &HistoryPage::onKindChip);

  // Set-up: `now`, its 30 s refresh, and the states the page reads.
  now_ = QDateTime::currentDateTime();
  QPointer<HistoryPage> self = this;
  // Between two refreshes now_ stands still, so rebuilds in between leave the tiles' relative
  // times as they are, up to one interval behind.
  refreshTimer_ = clock().startRepeating(kRefreshMs, [self] {
    if (!self) return;
    self->now_ = QDateTime::currentDateTime();
    self->rebuild();
  });
  if (s_.filtered) {
    connect(s_.filtered, &FilteredHistoryNotifier::changed, this, &HistoryPage::rebuild);
    connect(s_.filtered, &FilteredHistoryNotifier::sourceAppNamesChanged, filterBar_, &HistoryFilterBar::setAppNames);
    filterBar_->setAppNames(s_.filtered->sourceAppNames());
  }
  if (s_.clipboardState) connect(s_.clipboardState, &ClipboardStateNotifier::stateChanged, this, &HistoryPage::rebuild);
  if (s_.settings) connect(s_.settings, &SettingsNotifier::stateChanged, this, &HistoryPage::rebuild);
  connect(&languageSettings(), &LanguageSettings::languageChanged, this, &HistoryPage::retranslate);
  // This makes the first rebuild(), so it comes after the widgets, the services and now_ are set.
  retranslate();
  restyle();
  // Put off until the event loop runs: a signal sent from the constructor itself would find no one
  // connected yet.
  afterFrame([this] { emit firstFrameShown(); });
}

void HistoryPage::prepareFonts() {
  HistoryTopBar::prepareFonts();
  HistoryFilterBar::prepareFonts();
}

HistoryPage::~HistoryPage() {
  // Tear-down: the timers first, then the filters back to their start.
  mounted_ = false;
  searchDebounce_.reset();
  listChangeTimer_.reset();
  refreshTimer_.reset();
  afterFrameTimer_.reset();
  noItemsFade_.ticker.reset();
  noMatchesFade_.ticker.reset();
  // The filter is held outside the page and would otherwise keep its values for the next one.
  // Should the reset come back as a change signal, rebuild() returns at once, as mounted_ is
  // false.
  if (s_.filter) s_.filter->setState(FilterState{});
}

Clock& HistoryPage::clock() const { return s_.clock ? *s_.clock : systemClock(); }

void HistoryPage::afterFrame(std::function<void()> work) {
  afterFrameWork_.push_back(std::move(work));
  // A timer that is already waiting serves later work as well; the steps run in the order they
  // were added.
  if (afterFrameTimer_) return;
  afterFrameTimer_ = clock().startSingleShot(0, [this] {
    // The timer dies with the page, so `this` is alive here.
    std::vector<std::function<void()>> due = std::exchange(afterFrameWork_, {});
    // Freed before the steps run: a step that calls afterFrame() again then gets a new timer,
    // while the batch in due stays as it was taken.
    afterFrameTimer_.reset();
    for (const auto& step : due) {
      if (mounted_) step();
    }
  });
}

QLineEdit* HistoryPage::searchField() const { return filterBar_->searchField(); }

std::optional<qint64> HistoryPage::currentId() const {
  return s_.clipboardState ? s_.clipboardState->state().historyId() : std::nullopt;
}

// ---- actions ---------------------------------------------------------------

void HistoryPage::openFilters(std::optional<QString> searchText, std::optional<int> typeIndex,
                              std::optional<QString> appName) {
  // A search still waiting from earlier typing would overwrite the text set here.
  searchDebounce_.reset();
  if (searchText) {
    // setText() does not raise textEdited, so the filter is set directly and without the debounce.
    searchField()->setText(*searchText);
    if (s_.filter) s_.filter->setSearchString(*searchText);
  }
  if (appName && s_.filter) s_.filter->setFilterAppName(appName);
  if (typeIndex && s_.filter) s_.filter->setFilterTypeIndex(typeIndex);
  if (searchText || typeIndex || appName) scrollToTop();
  if (!filterPanelOpen_) {
    // Opening without a text starts from an empty field. The panel flag sends no signal of its
    // own, hence the call to rebuild(), which also shows the bar before the field is given the
    // focus.
    if (!searchText) searchField()->clear();
    filterPanelOpen_ = true;
    rebuild();
  }
  searchField()->setFocus(Qt::OtherFocusReason);
  // The cursor goes behind the text with nothing selected: when a typed letter opened the search,
  // the next one must follow it, not replace it.
  searchField()->end(false);
}

// Closes the panel, drops the search, app and type filters in one state change and gives the
// keyboard back to the page. copyWith() names those three fields, so the favourites mode is not
// touched.
void HistoryPage::closeFilters(bool scrollAlways) {
  searchDebounce_.reset();
  bool wasSet = false;
  if (s_.filter) {
    const FilterState& f = s_.filter->state();
    // Worked out before the state is replaced. A search of blanks does not count, so closing after
    // one leaves the list where it is unless scrollAlways is set.
    wasSet = !f.searchString.trimmed().isEmpty() || f.filterAppName || f.filterTypeIndex;
    s_.filter->setState(f.copyWith({.searchString = QString(),
                                    .filterAppName = std::optional<QString>(),
                                    .filterTypeIndex = std::optional<int>()}));
  }
  searchField()->clear();
  filterPanelOpen_ = false;
  rebuild();
  // The field is hidden now; with the focus on the page, typing reaches keyPressEvent() and can
  // open the search again.
  setFocus(Qt::OtherFocusReason);
  if (scrollAlways || wasSet) scrollToTop();
}

void HistoryPage::clearFilters() {
  searchDebounce_.reset();
  searchField()->clear();
  if (s_.filter) {
    s_.filter->setState(s_.filter->state().copyWith({.searchString = QString(),
                                                     .filterAppName = std::optional<QString>(),
                                                     .filterTypeIndex = std::optional<int>()}));
  }
  scrollToTop();
}

void HistoryPage::onSearchChanged(const QString& text) {
  // Each edit replaces the waiting timer, so typing abc quickly sets the filter once, with abc.
  searchDebounce_.reset();
  QPointer<HistoryPage> self = this;
  searchDebounce_ = clock().startSingleShot(kSearchDebounceMs, [self, text] {
    if (!self || !self->mounted_) return;
    if (self->s_.filter) self->s_.filter->setSearchString(text);
    self->scrollToTop();
  });
}

void HistoryPage::onTypeChosen(int index) {
  if (s_.filter) s_.filter->setFilterTypeIndex(index < 0 ? std::nullopt : std::optional<int>(index));
  scrollToTop();
  searchField()->setFocus(Qt::OtherFocusReason);
}

void HistoryPage::onAppChosen(const std::optional<QString>& name) {
  if (s_.filter) s_.filter->setFilterAppName(name);
  scrollToTop();
  searchField()->setFocus(Qt::OtherFocusReason);
}

void HistoryPage::toggleFavouritesMode() {
  if (s_.filter) s_.filter->setFilterFavorites(!s_.filter->state().filterFavorites);
  scrollToTop();
}

void HistoryPage::scrollToTop() {
  // Waits for the event loop, so that a rebuild made by the same action has filled the list before
  // the scroll begins.
  afterFrame([this] { list_->scrollToTopAnimated(); });
}

void HistoryPage::showPanelNotice(const QString& text) {
  if (!mounted_) return;
  // The notice may belong to an action that hid the window, as copy does, so the window is shown
  // first.
  if (s_.showWindow) s_.showWindow();
  showNotice(this, text);
}

// ---- entry actions ---------------------------------------------------------

void HistoryPage::activateEntry(const ClipboardEntry& entry) {
  if (entry.id() < 0 || !s_.writeEntry) return;
  QCoro::Task<bool> writing = s_.writeEntry(entry);
  Q_UNUSED(writing);
}

void HistoryPage::onAppChip(const ClipboardEntry& entry) {
  if (entry.id() < 0 || !s_.filter) return;
  const FilterState& f = s_.filter->state();
  // A click on the chip of the app already filtered for takes that filter away. If a search or a
  // type filter remains, the panel stays as it is; if nothing remains, it closes. Another app's
  // chip opens the panel with that app set.
  if (f.filterAppName == entry.appName()) {
    if (!f.searchString.isEmpty() || f.filterTypeIndex) {
      s_.filter->setFilterAppName(std::nullopt);
      scrollToTop();
    } else {
      closeFilters();
    }
    return;
  }
  openFilters(std::nullopt, std::nullopt, entry.appName());
}

void HistoryPage::onKindChip(const ClipboardEntry& entry, int kindIndex) {
  if (entry.id() < 0 || !s_.filter) return;
  const FilterState& f = s_.filter->state();
  // The same toggle as in onAppChip(), for the type. kindIndex is compared with and stored as the
  // filter's type index, so it must use the drop-down's keys: 0 text, 1 image, 2 files.
  if (f.filterTypeIndex == kindIndex) {
    if (!f.searchString.isEmpty() || f.filterAppName) {
      s_.filter->setFilterTypeIndex(std::nullopt);
      scrollToTop();
    } else {
      closeFilters();
    }
    return;
  }
  openFilters(std::nullopt, kindIndex, std::nullopt);
}

// Asks what to clear, clears it and reports a failure. The page can go away during either wait, so
// self is tested after both before a member is touched.
QCoro::Task<void> HistoryPage::runClearFlow() {
  if (!s_.askClearChoice || !s_.history) co_return;
  QPointer<HistoryPage> self = this;
  QCoro::Task<std::optional<int>> asking = s_.askClearChoice();
  const std::optional<int> choice = co_await asking;
  if (!self || !self->mounted_) co_return;
  // The clipboard's entry as it is now, when the dialog has closed: it may
  // have changed while the dialog was open.
  const std::optional<qint64> current = currentId();
  ClearHistoryEffects effects{.startCompaction = s_.startCompaction, .emptyClipboard = s_.emptyClipboard};
  QCoro::Task<Result<void>> clearing = clearHistory(choice, current, *s_.history, std::move(effects));
  const Result<void> cleared = co_await clearing;
  if (!self || !self->mounted_) co_return;
  // Runs after a refused clear as well: an entry that is still in the history keeps its id.
  self->dropStaleClipboardId();
  // The history is left as it was when the store refused the change, and the
  // clipboard still holds its content when it could not be emptied: say so,
  // as a failed delete does.
  if (!cleared) self->showPanelNotice(cleared.error().message);
}

// Forgets the clipboard's history id when no entry has it any longer. currentId() gives an id only
// when there is a clipboardState, so the last line needs no test of its own.
void HistoryPage::dropStaleClipboardId() {
  const std::optional<qint64> id = currentId();
  if (!id || !s_.history) return;
  for (const ClipboardEntry& entry : s_.history->state()) {
    if (entry.id() == *id) return;
  }
  s_.clipboardState->forgetHistoryId();
}

// ---- state to screen -------------------------------------------------------

bool HistoryPage::filterActive() const {
  // Favourites mode does not count: with that alone set, an empty list reads as no items, not as
  // no matches.
  if (!filterPanelOpen_ || !s_.filter) return false;
  const FilterState& f = s_.filter->state();
  return !f.searchString.isEmpty() || f.filterAppName || f.filterTypeIndex;
}

HistoryPage::EmptyState HistoryPage::emptyState() const {
  if (!shown_.isEmpty()) return EmptyState::None;
  return filterActive() ? EmptyState::NoMatches : EmptyState::NoItems;
}

HistoryPage::FloatingButton HistoryPage::floatingButton() const {
  if (filterPanelOpen_) return FloatingButton::Cancel;
  if (scrolledDown_) return FloatingButton::BackToTop;
  return FloatingButton::None;
}

void HistoryPage::rebuild() {
  if (!mounted_) return;
  const auto texts = currentAppTexts();
  // The entries are read through the filtered history's, never copied.
  shown_ = {};
  bool fewEntries = false;
  if (s_.filtered) {
    shown_ = s_.filtered->state().entries;
    fewEntries = s_.filtered->state().fewEntries;
  }
  if (fewEntries) shown_ = shown_.toList() + helpEntries(*texts, QDateTime::currentDateTimeUtc());
  favouritesCount_ = static_cast<int>(
      std::count_if(shown_.cbegin(), shown_.cend(), [](const ClipboardEntry& e) { return e.isFavorite(); }));

  // A changed list hides the tiles' hover actions until it has settled.
  const std::optional<qint64> firstId =
      shown_.isEmpty() ? std::nullopt : std::optional<qint64>(shown_.constFirst().id());
  // lastCount_ is empty in the first run, so filling the list does not count as a change. After
  // that the length and the first id are compared: a new entry on top turns 5 into 6, while a
  // change further down that keeps both is not noticed.
  if (lastCount_ && (shown_.size() != *lastCount_ || firstId != lastFirstId_)) {
    // Runs after this rebuild has stored lastCount_ and lastFirstId_, so the nested rebuild() sees
    // no change and does not queue itself again.
    afterFrame([this] {
      listChangeTimer_.reset();
      if (!listChanging_) {
        listChanging_ = true;
        rebuild();
      }
      QPointer<HistoryPage> self = this;
      // A further change starts the wait anew, so the actions return kListChangeMs after the last
      // one.
      listChangeTimer_ = clock().startSingleShot(kListChangeMs, [self] {
        if (!self || !self->mounted_ || !self->listChanging_) return;
        self->listChanging_ = false;
        self->rebuild();
      });
    });
  }
  lastCount_ = shown_.size();
  lastFirstId_ = firstId;

  const ColorScheme& scheme = themeColorsOf(this);
  const TextStyle body = bodyTextStyleOf(this);
  const FilterState filter = s_.filter ? s_.filter->state() : FilterState{};
  EntryTileContext context;
  context.now = now_;
  context.listChanging = listChanging_;
  context.tileTextWidth = qRound(tileTextWidthFor(body.pixelSize(), body.lineHeight));
  context.fileColumns = fileColumnsFor(windowWidthOf(this), context.tileTextWidth);
  context.bodyFontSize = body.pixelSize();
  context.secondaryColour = mutedTextColorOf(scheme);
  context.currentId = currentId();
  context.appFilterSet = filter.filterAppName.has_value();
  context.typeFilterSet = filter.filterTypeIndex.has_value();
  context.imagesFolder = s_.imagesFolder;
  context.dark = scheme.dark;
  list_->setContext(context);
  list_->setEntries(shown_);

  topBar_->setState({.favouritesMode = filter.filterFavorites,
                     .filterPanelOpen = filterPanelOpen_,
                     .favouritesCount = favouritesCount_,
                     .scrollOffset = static_cast<qreal>(list_->scrollOffset()),
                     .keepOnTop = s_.settings && s_.settings->state().keepOnTop});
  // The type and app are set back from the filter, but not the search text: the field runs ahead
  // of the filter by the debounce, and writing it back would undo fresh typing.
  filterBar_->setTypeFilter(filter.filterTypeIndex);
  filterBar_->setAppFilter(filter.filterAppName);
  updateOverlays();
}

void HistoryPage::updateOverlays() {
  const EmptyState state = emptyState();
  fadeTo(noMatchesFade_, state == EmptyState::NoMatches ? 1 : 0, noMatches_);
  fadeTo(noItemsFade_, state == EmptyState::NoItems ? 1 : 0, noItems_);
  if (draggingOver_ && dropIconStale_) paintDropIcon();
  dropOverlay_->setVisible(draggingOver_);
  list_->setVisible(!draggingOver_);
  if (draggingOver_) {
    noMatches_->hide();
    noItems_->hide();
  }

  filterBar_->setVisible(filterPanelOpen_);
  list_->setBottomInset(filterPanelOpen_ ? kFilterPanelInset : 0);
  const auto texts = currentAppTexts();
  const ColorScheme& scheme = themeColorsOf(this);
  switch (floatingButton()) {
    case FloatingButton::None: floating_->hide(); break;
    case FloatingButton::Cancel:
      floating_->setText(texts->common().cancel());
      floating_->setGlyph(IconGlyph::Close);
      floating_->setColors(scheme.onSecondaryContainer, scheme.secondaryContainer);
      floating_->setToolTip(QString());
      floating_->show();
      break;
    case FloatingButton::BackToTop:
      floating_->setText(QStringLiteral("Back to top"));
      floating_->setGlyph(IconGlyph::ArrowUp);
      floating_->setColors(scheme.onSecondaryContainer, withAlpha(scheme.secondaryContainer, 0.7));
      floating_->show();
      break;
  }
  // Last, because the places depend on what was shown, hidden or given a new text above.
  relayout();
}

void HistoryPage::fadeTo(Fade& fade, qreal target, QWidget* layer) {
  // Already there or on the way: this is called with each rebuild, which must not restart the
  // fade.
  if (fade.target == target && (fade.ticker || fade.value == target)) return;
  // A fade turned round half-way starts from the value it had, say 0.3, and takes the full kFadeMs
  // from there.
  fade.from = fade.value;
  fade.target = target;
  fade.startMs = clock().nowMs();
  if (target > 0 && !draggingOver_) layer->show();
  QPointer<HistoryPage> self = this;
  // f points into the page, so it may be used only while self is set.
  Fade* f = &fade;
  const auto step = [self, f, layer] {
    if (!self) return;
    // Taken from the clock, not from a count of ticks: a late tick moves the fade on by the time
    // that passed. After 200 of 500 ms t is 0.4.
    const qreal t = qMin<qreal>(1, (self->clock().nowMs() - f->startMs) / static_cast<qreal>(kFadeMs));
    f->value = f->from + (f->target - f->from) * cubicEase(0.55, 0.055, 0.675, 0.19, t);
    static_cast<QGraphicsOpacityEffect*>(layer->graphicsEffect())->setOpacity(f->value);
    if (t >= 1) {
      f->value = f->target;
      // A transparent widget would still take the clicks meant for the list below.
      if (f->value <= 0) layer->hide();
      f->ticker.reset();
    }
  };
  fade.ticker = clock().startRepeating(kFadeTickMs, step);
}

void HistoryPage::onScrolled(int offset, int minimum, int maximum) {
  const bool down = offset > minimum;
  const bool beforeEnd = offset < maximum;
  TopBarState bar = topBar_->state();
  bar.scrollOffset = offset;
  topBar_->setState(bar);
  // The top bar gets each offset, the overlays just the crossings: with a minimum of 0, going from
  // 0 to 5 updates them, from 5 to 40 does not unless the end is reached.
  if (down == scrolledDown_ && beforeEnd == beforeEnd_) return;
  scrolledDown_ = down;
  beforeEnd_ = beforeEnd;
  updateOverlays();
}

void HistoryPage::retranslate() {
  const auto texts = currentAppTexts();
  noMatchesText_->setText(texts->history().noMatchingItems());
  clearFiltersButton_->setText(texts->history().clearFilters());
  noItems_->setText(texts->history().noItems());
  dropText_->setText(texts->history().dropToCopy());
  topBar_->retranslate();
  filterBar_->retranslate();
  rebuild();
}

void HistoryPage::relayout() {
  const QRect area = rect();
  const int barHeight = topBar_->sizeHint().height();
  topBar_->setGeometry(0, 0, area.width(), barHeight);
  // The list fills the whole page and runs under both bars; its top and bottom insets allow for
  // them.
  list_->setGeometry(area);
  list_->setTopInset(barHeight);
  const int filterHeight = filterPanelOpen_ ? qMax(kFilterPanelInset, filterBar_->sizeHint().height()) : 0;
  filterBar_->setGeometry(0, area.height() - filterHeight, area.width(), filterHeight);
  const QRect middle(0, barHeight, area.width(), area.height() - barHeight - filterHeight);
  // A tenth of the width, at most 40: a 300 px page leaves 30 on either side, a 600 px one 40.
  const int side = qMin(40, area.width() / 10);
  noMatches_->setGeometry(middle.adjusted(side, 0, -side, 0));
  noItems_->setGeometry(middle.adjusted(side, 0, -side, 0));
  dropOverlay_->setGeometry(middle.adjusted(side, 0, -side, 0));
  if (floating_->isVisible()) {
    const QSize size = floating_->sizeHint().boundedTo(QSize(area.width() - 2 * kFloatingMargin, area.height()));
    const int x =
        layoutDirection() == Qt::RightToLeft ? kFloatingMargin : area.width() - kFloatingMargin - size.width();
    floating_->setGeometry(x, area.height() - filterHeight - kFloatingMargin - size.height(), size.width(),
                           size.height());
    floating_->raise();
  }
  // Raised last, so that the bars stay above the list, the layers and the floating button.
  topBar_->raise();
  filterBar_->raise();
}

// ---- widget events ---------------------------------------------------------

void HistoryPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void HistoryPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page takes the keyboard as soon as it is shown.
  if (!filterPanelOpen_) setFocus(Qt::OtherFocusReason);
}

void HistoryPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ColorScheme& scheme = themeColorsOf(this);
  painter.fillRect(rect(), scheme.surface);
  painter.fillRect(rect(), withAlpha(barBackgroundColorOf(scheme), 0.39));
}

void HistoryPage::restyle() {
  // The secondary texts at 0.6 alpha of the body text colour: muted, and
  // still above 4.5:1 on the page in both themes.
  const QColor secondary = mutedTextColorOf(themeColorsOf(this));
  for (QLabel* label : {noMatchesText_, noItems_, dropText_}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondary);
    label->setPalette(palette);
  }
  // The drop icon, a large glyph, is drawn when the overlay is next shown.
  dropIconStale_ = true;
  if (draggingOver_) paintDropIcon();
}

void HistoryPage::paintDropIcon() {
  dropIconStale_ = false;
  if (auto* icon = dropOverlay_->findChild<QLabel*>(QStringLiteral("dropIcon"))) {
    icon->setPixmap(iconPixmap(IconGlyph::Drop, 128, mutedTextColorOf(themeColorsOf(this)), devicePixelRatioF()));
  }
}

void HistoryPage::changeEvent(QEvent* event) {
  // The search icon and the tile context carry colours of the theme, so both are made again.
  // restyle() sets the palettes of child labels, not the page's, and so does not cause this event
  // again.
  if (event->type() == QEvent::PaletteChange) {
    restyle();
    filterBar_->retranslate();
    rebuild();
  }
  if (event->type() == QEvent::LayoutDirectionChange) relayout();
  QWidget::changeEvent(event);
}

bool HistoryPage::handleKey(QKeyEvent* event) {
  // The text comes from the field, not the filter, which lags by the debounce: a letter just typed
  // must keep Backspace from closing the panel.
  const HistoryKeyState state{.filterPanelOpen = filterPanelOpen_,
                              .liveSearchText = searchField()->text(),
                              .searchFieldFocused = searchField()->hasFocus(),
                              .composing = composing_};
  switch (historyKeyAction(*event, state)) {
    case HistoryKeyAction::None: return false;
    case HistoryKeyAction::Consume: return true;
    case HistoryKeyAction::CloseFilters: closeFilters(); return true;
    case HistoryKeyAction::HideWindow:
      if (s_.hideWindow) s_.hideWindow();
      return true;
    // Reached when the page, not the field, has the focus: with ab in the field, typing c searches
    // for abc.
    case HistoryKeyAction::OpenSearch: openFilters(searchField()->text() + event->text()); return true;
  }
  return false;
}

bool HistoryPage::event(QEvent* event) {
  // Escape is the page's own while it is the screen shown: no window
  // shortcut may take it first.
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press, which then
    // reaches keyPressEvent().
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void HistoryPage::keyPressEvent(QKeyEvent* event) {
  if (handleKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool HistoryPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The search field types what it gets; only Escape and an emptying
    // Backspace are the page's there.
    if (watched == searchField() && key->key() != Qt::Key_Escape && key->key() != Qt::Key_Backspace) return false;
    // Returning true keeps the key from the field. The text is the one before the key takes
    // effect: with one letter in the field, the first Backspace deletes it and the second closes
    // the panel.
    if (handleKey(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void HistoryPage::inputMethodEvent(QInputMethodEvent* event) {
  // A composition is the input method's: the page waits for its result and
  // types that into the search.
  composing_ = !event->preeditString().isEmpty();
  if (!event->commitString().isEmpty() && isPrintableKeyText(event->commitString())) {
    openFilters(searchField()->text() + event->commitString());
  }
  event->accept();
}

QVariant HistoryPage::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    // Lets input methods work on the page itself, which is no text field; they get its centre as
    // the cursor's place.
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return QRect(rect().center(), QSize(1, 1));
    default: return QWidget::inputMethodQuery(query);
  }
}

void HistoryPage::setDraggingOver(bool over) {
  if (draggingOver_ == over) return;
  draggingOver_ = over;
  updateOverlays();
}

}  // namespace quorvane
