/*
 * Paints the tiles that fall into the dirty area and turns pointer input into signals carrying the
 * entry concerned. Changes of the model lead to relayout(), which sums the rows' present heights
 * into tops_; hit testing, painting and button placement read that table, so it must be rebuilt
 * before they run on changed rows. Hover, press and drag are remembered by entry id and looked up
 * as rows when needed, since rows shift under a still pointer. One set of buttons is moved to the
 * hovered tile. The scroll to the top and the picture fades run on timers of the injected clock.
 */
#include "screens/history/entry_list_view.h"

#include "i18n/language_settings.h"
#include "platform/desktop_app_icon.h"
#include "screens/common/screen_theme.h"
#include "screens/history/entry_tile_button.h"
#include "screens/history/tile_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

constexpr int kScrollToTopMs = 250;
constexpr int kPictureFadeMs = 350;
constexpr int kFrameMs = 16;
// Tiles' cached preview values kept for entries that scrolled out of view.
constexpr qsizetype kMaxCachedPreviews = 4000;

bool sameText(const ClipboardEntry& a, const ClipboardEntry& b) {
  if (a.hasText() != b.hasText()) return false;
  const QUtf8StringView x = a.textUtf8(), y = b.textUtf8();
  // Copies of an entry share their text; comparing 1 MB texts on every
  // paint would not do.
  return (x.data() == y.data() && x.size() == y.size()) || x == y;
}

}  // namespace

EntryListView::EntryListView(QWidget* parent) : EntryListView(systemClock(), parent) {}

EntryListView::EntryListView(Clock& clock, QWidget* parent)
    : QAbstractScrollArea(parent),
      clock_(clock),
      model_(std::make_unique<EntryListModel>(clock)),
      images_(std::make_unique<PreviewImageCache>()) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, moves would arrive only while a mouse button is held, and hovering would not
  // work.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  scrollCurve_ = QEasingCurve(QEasingCurve::BezierSpline);
  scrollCurve_.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));

  // The dragged tile is known by its entry's id only: the list may change
  // under a running drag, and a tile whose entry left is simply not drawn.
  tileDrag_ = new TileDrag(this);
  // The id is taken from the signal because draggingOutId_ is already empty when the end of a drag
  // is handled. The row is repainted at both ends, as its look depends on the drag.
  connect(tileDrag_, &TileDrag::draggingChanged, this, [this](qint64 id, bool dragging) {
    draggingOutId_ = dragging ? std::optional<qint64>(id) : std::nullopt;
    updateRow(id);
  });

  // The buttons are children of the viewport, which deletes them, and stay hidden until
  // placeButtons() gives them a tile. Their clicks pass on the part alone; onButton() finds the
  // entry.
  for (int i = 0; i < int(Part::count_); ++i) {
    const auto part = Part(i);
    const auto shape = part == Part::chip ? EntryTileButton::Shape::rounded : EntryTileButton::Shape::circle;
    auto* button = new EntryTileButton(shape, viewport());
    button->hide();
    connect(button, &QAbstractButton::clicked, this, [this, part] { onButton(part); });
    buttons_[i] = button;
  }

  // An animation frame and a new set of rows both change the tops, so both end in a full relayout.
  // setEntries() counts on these signals and does no layout itself.
  connect(model_.get(), &EntryListModel::heightsChanged, this, [this] { relayout(); });
  connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { relayout(); });
  connect(images_.get(), &PreviewImageCache::imageReady, this, &EntryListView::imageDecoded);
  connect(&desktopAppIcons(), &DesktopAppIcons::ready, viewport(), qOverload<>(&QWidget::update));
  connect(&languageSettings(), &LanguageSettings::languageChanged, this, [this] {
    viewport()->update();
    placeButtons();
  });
  // The range can change while the offset stays the same. scrollContentsBy() does not run then, so
  // listeners are told from here too.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int min, int max) { Q_EMIT scrolled(scrollOffset(), min, max); });
  // Sets the row height and gives tops_ its single 0 for an empty list before an event can read
  // them.
  relayout();
}

EntryListView::~EntryListView() = default;

void EntryListView::setEntries(const FilteredEntries& shown) {
  model_->setEntries(shown);
  // The cache is emptied as a whole once it holds more than 4000 previews; the next paint makes
  // those in view again.
  if (previews_.size() > kMaxCachedPreviews) previews_.clear();
}

void EntryListView::setContext(const EntryTileContext& context) {
  // Compared before context_ is overwritten, as the old width is gone afterwards.
  const bool resized = context.tileTextWidth != context_.tileTextWidth;
  context_ = context;
  if (resized) relayout();
  viewport()->update();
  placeButtons();
}

void EntryListView::setTopInset(int px) {
  if (px == topInset_) return;
  // A negative inset counts as 0, so the rows cannot start above the content's top.
  topInset_ = std::max(0, px);
  relayout();
}

void EntryListView::setBottomInset(int px) {
  if (px == bottomInset_) return;
  bottomInset_ = std::max(0, px);
  relayout();
}

int EntryListView::scrollOffset() const { return verticalScrollBar()->value(); }

void EntryListView::scrollToTopAnimated() {
  // Ends a scroll that is still running, so a second call starts afresh from the present offset
  // with the full 250 ms.
  scrollTimer_.reset();
  scrollFrom_ = scrollOffset();
  if (scrollFrom_ <= verticalScrollBar()->minimum()) return;
  scrollStartMs_ = clock_.nowMs();
  scrollStep();
}

// Works the offset out from the elapsed time, not from the previous step, so late frames do not
// lengthen the scroll. From 400, with the curve at 0.25, it sets 300. It then arms a single shot
// for the next step: fifteen of 16 ms reach 240 ms and the last takes 10. The range starts at 0,
// which is why scaling the start offset down to 0 ends at the top.
void EntryListView::scrollStep() {
  const qint64 elapsed = clock_.nowMs() - scrollStartMs_;
  const qreal t = std::clamp(qreal(elapsed) / kScrollToTopMs, 0.0, 1.0);
  verticalScrollBar()->setValue(int(std::lround(scrollFrom_ * (1 - scrollCurve_.valueForProgress(t)))));
  if (t >= 1) {
    scrollTimer_.reset();
    return;
  }
  // Frames of 16 ms, the last one exactly at the end.
  scrollTimer_ =
      clock_.startSingleShot(int(std::min<qint64>(kFrameMs, kScrollToTopMs - elapsed)), [this] { scrollStep(); });
}

QRect EntryListView::cardRect(qint64 id) const {
  const int row = model_->rowOf(id);
  if (row < 0) return {};
  return entryTileGeometry(rowBox(row), layoutDirection()).card;
}

EntryTileLook EntryListView::lookOf(qint64 id) const {
  const int row = model_->rowOf(id);
  return row < 0 ? EntryTileLook{} : lookOfRow(row);
}

int EntryListView::contentHeight() const {
  return topInset_ + int(std::ceil(tops_.empty() ? 0 : tops_.back())) + bottomInset_;
}

// The last argument is where the pointer is inside the card: with the card at (10, 50) and the
// pointer at (30, 70) it is (20, 20). The picture is grabbed from the viewport as it looks now; an
// entry with no row gives an empty picture.
void EntryListView::entryDragStarted(const ClipboardEntry& entry, const QPoint& viewportPos) {
  const QRect card = cardRect(entry.id());
  const QPixmap picture = card.isEmpty() ? QPixmap() : viewport()->grab(card);
  tileDrag_->start(entry, context_.imagesFolder, picture, viewportPos - card.topLeft());
}

void EntryListView::relayout() {
  rowHeight_ = entryTileHeight(context_);
  const int n = model_->rowCount();
  tops_.assign(size_t(n) + 1, 0.0);
  // One reading of the clock for the whole pass, so all rows are measured at the same moment.
  const qint64 now = model_->nowMs();
  // Running sums: with a row height of 100 and factors 1, 0.5 and 1, tops_ becomes 0, 100, 150,
  // 250. They stay fractional so that rounding does not add up over many rows.
  for (int i = 0; i < n; ++i) tops_[size_t(i) + 1] = tops_[size_t(i)] + rowHeight_ * model_->heightFactor(i, now);
  // Comes after tops_ is filled: a smaller range can move the offset, and scrollContentsBy() then
  // reads the new tops at once.
  updateScrollRange();
  // A hovered entry that left or began to shrink loses its hover first; the remembered pointer may
  // then pick the row that is now under it.
  if (hoveredId_ && (model_->rowOf(*hoveredId_) < 0 || model_->isRemoving(model_->rowOf(*hoveredId_)))) {
    setHover(std::nullopt);
  }
  if (pointer_) hoverAt(*pointer_);
  placeButtons();
  viewport()->update();
}

void EntryListView::updateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  const int viewHeight = viewport()->height();
  // Content of 1000 in a view of 400 can scroll from 0 to 600; content that fits gives the range 0
  // to 0.
  bar->setRange(0, std::max(0, contentHeight() - viewHeight));
  bar->setPageStep(std::max(1, viewHeight));
  bar->setSingleStep(std::max(8, rowHeight_ / 4));
}

int EntryListView::rowAtViewportY(int y) const {
  const double content = double(y) + scrollOffset() - topInset_;
  if (content < 0 || tops_.size() < 2 || content >= tops_.back()) return -1;
  // Finds the first top beyond the point; the row before it holds the point. With tops 0, 0, 100
  // the point 0 gives row 1, so a row with no height yet is passed over. Points in the insets were
  // turned away above.
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), content);
  return int(it - tops_.begin()) - 1;
}

QRect EntryListView::rowBox(int row) const {
  const double top = topInset_ + tops_[size_t(row)] - scrollOffset();
  const double shown = tops_[size_t(row) + 1] - tops_[size_t(row)];
  // A row that grows or shrinks shows the middle band of its tile.
  const int y = int(std::lround(top - (rowHeight_ - shown) / 2));
  return QRect(0, y, viewport()->width(), rowHeight_);
}

QRect EntryListView::visibleBand(int row) const {
  const double top = topInset_ + tops_[size_t(row)] - scrollOffset();
  const double bottom = topInset_ + tops_[size_t(row) + 1] - scrollOffset();
  // Rounded outwards so that no gap opens between rows at fractional tops; neighbours may share a
  // pixel line. QRect takes its corner points as inside, hence the -1 on the right and bottom.
  return QRect(QPoint(0, int(std::floor(top))), QPoint(viewport()->width() - 1, int(std::ceil(bottom)) - 1));
}

QFont EntryListView::bodyFont() const {
  QFont font = bodyTextStyleOf(this).font;
  font.setPixelSize(std::max(8, int(std::lround(context_.bodyFontSize))));
  return font;
}

// Returns the cached preview while the text, app name and image file of the entry are those it was
// made from; otherwise it replaces it under the same id. The reference points into the hash, so
// use it before the next call, which may insert and move the values.
const EntryTilePreview& EntryListView::previewOf(const ClipboardEntry& entry) const {
  auto found = previews_.find(entry.id());
  if (found != previews_.end()) {
    const ClipboardEntry& cached = found->first;
    if (sameText(cached, entry) && cached.appName() == entry.appName() &&
        cached.hasImageFile() == entry.hasImageFile() && cached.imageFileUtf8() == entry.imageFileUtf8()) {
      return found->second;
    }
  }
  found = previews_.insert(entry.id(), {entry, entryTilePreview(entry, context_.imagesFolder)});
  return found->second;
}

EntryTileLook EntryListView::lookOfRow(int row) const {
  const ClipboardEntry& entry = model_->entryAt(row);
  // The drag is compared as an optional, so with no drag running the second flag is false for any
  // id.
  const EntryTileState state{hoveredId_ && *hoveredId_ == entry.id(), draggingOutId_ == entry.id()};
  return entryTileLook(entry, context_, state, themeColorsOf(this), *currentAppTexts());
}

void EntryListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  const int n = model_->rowCount();
  lastPaintedRows_ = 0;
  if (n == 0) return;
  const std::shared_ptr<const AppTexts> texts = currentAppTexts();
  const ColorScheme& scheme = themeColorsOf(this);
  const QFont font = bodyFont();
  const qreal lineHeight = bodyTextStyleOf(this).lineHeight;
  const qreal ratio = viewport()->devicePixelRatioF();
  const Qt::LayoutDirection direction = layoutDirection();

  // The first row reaching into the dirty area.
  const double from = double(dirty.top()) + scrollOffset() - topInset_;
  // The last row whose top is at or above the dirty area's top, found by binary search, so the
  // rows scrolled past cost next to nothing. If the area starts below the content this gives n,
  // and the loop does not run.
  int row = from <= 0 ? 0 : int(std::upper_bound(tops_.begin(), tops_.end(), from) - tops_.begin()) - 1;
  row = std::clamp(row, 0, n);
  lastPaintedRows_ = 0;
  for (; row < n; ++row) {
    const QRect band = visibleBand(row);
    if (band.top() > dirty.bottom()) break;
    if (band.height() <= 0 || !band.intersects(dirty)) continue;
    const ClipboardEntry& entry = model_->entryAt(row);
    const EntryTileLook look = lookOfRow(row);
    const EntryTilePreview& preview = previewOf(entry);
    EntryTilePaintInputs inputs;
    inputs.context = &context_;
    inputs.look = &look;
    inputs.preview = &preview;
    inputs.texts = texts.get();
    inputs.scheme = &scheme;
    if (!preview.appName.isEmpty()) inputs.appIcon = desktopAppIcons().iconFor(preview.appName);
    inputs.images = images_.get();
    inputs.pictureOpacity = [this](const QString& path) { return pictureOpacity(path); };
    inputs.font = font;
    inputs.lineHeight = lineHeight;
    inputs.pixelRatio = ratio;
    inputs.direction = direction;
    painter.save();
    // The tile is painted at its full height in rowBox(); the clip cuts it to the part a growing
    // or shrinking row shows.
    painter.setClipRect(band);
    HistoryEntryTile::paint(painter, rowBox(row), entry, inputs);
    painter.restore();
    ++lastPaintedRows_;
  }
}

void EntryListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
  placeButtons();
}

// Stricter than hover: the row must be fully grown, must not be a help entry and the point must
// lie on the card, not in the space around it. The entry is returned as a copy, so callers can
// keep it while the rows change.
std::optional<ClipboardEntry> EntryListView::actionableAt(const QPoint& pos) const {
  const int row = rowAtViewportY(pos.y());
  if (row < 0 || model_->isRemoving(row) || model_->heightFactor(row) < 1.0) return std::nullopt;
  const ClipboardEntry& entry = model_->entryAt(row);
  if (entry.id() < 0) return std::nullopt;
  if (!entryTileGeometry(rowBox(row), layoutDirection()).card.contains(pos)) return std::nullopt;
  return entry;
}

std::optional<ClipboardEntry> EntryListView::hoveredEntry() const {
  if (!hoveredId_) return std::nullopt;
  const int row = model_->rowOf(*hoveredId_);
  if (row < 0 || model_->isRemoving(row)) return std::nullopt;
  return model_->entryAt(row);
}

void EntryListView::mousePressEvent(QMouseEvent* event) {
  pressedId_.reset();
  dragging_ = false;
  if (event->button() == Qt::LeftButton) {
    if (const auto entry = actionableAt(event->position().toPoint())) {
      pressedId_ = entry->id();
      pressPos_ = event->position().toPoint();
    }
  }
  event->accept();
}

void EntryListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  pointer_ = pos;
  hoverAt(pos);
  // The distance is the horizontal and vertical way added together. dragging_ stays set until the
  // release or the next press, so the release that ends the movement is not taken as a click.
  if (pressedId_ && !dragging_ && (event->buttons() & Qt::LeftButton) &&
      (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    dragging_ = true;
    const int row = model_->rowOf(*pressedId_);
    const qint64 id = *pressedId_;
    pressedId_.reset();
    // The row is looked up at this point because the entry may have left the list since the press.
    // The copy below stays valid if the rows change while the drag starts.
    if (row >= 0 && !model_->isRemoving(row)) {
      const ClipboardEntry entry = model_->entryAt(row);
      if (entry.id() == id) entryDragStarted(entry, pos);
    }
  }
  event->accept();
}

void EntryListView::mouseReleaseEvent(QMouseEvent* event) {
  const std::optional<qint64> pressed = pressedId_;
  pressedId_.reset();
  if (event->button() == Qt::LeftButton && pressed && !dragging_) {
    const auto entry = actionableAt(event->position().toPoint());
    // A click needs press and release on the same entry. Ids are compared, not rows: if a new row
    // pushed the pressed tile away in between, the release lands on another entry and nothing is
    // activated.
    if (entry && entry->id() == *pressed) Q_EMIT entryActivated(*entry);
  }
  dragging_ = false;
  event->accept();
}

void EntryListView::wheelEvent(QWheelEvent* event) {
  scrollTimer_.reset();  // the user's scroll wins over a scroll to the top
  QAbstractScrollArea::wheelEvent(event);
}

bool EntryListView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    // The pointer is forgotten too, or the next relayout or scroll would hover the row at its last
    // position again.
    pointer_.reset();
    setHover(std::nullopt);
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// The distances are not used: boxes are worked out from the scroll bar's value, so it is enough to
// place the buttons again and repaint.
void EntryListView::scrollContentsBy(int, int) {
  // The rows moved under a pointer that stood still.
  if (pointer_) hoverAt(*pointer_);
  placeButtons();
  viewport()->update();
  Q_EMIT scrolled(scrollOffset(), verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
}

void EntryListView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  switch (event->type()) {
    // The row height is taken from context_ alone, so these changes need no relayout; direction,
    // colours and fonts are asked for afresh when placing and painting.
    case QEvent::LayoutDirectionChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LanguageChange:
      placeButtons();
      viewport()->update();
      break;
    default: break;
  }
}

// Any row that is not shrinking can be hovered, also a growing one or a help entry. The hand
// cursor appears only where a click would do something.
void EntryListView::hoverAt(const QPoint& pos) {
  const int row = rowAtViewportY(pos.y());
  std::optional<qint64> id;
  if (row >= 0 && !model_->isRemoving(row) && pos.x() >= 0 && pos.x() < viewport()->width()) {
    id = model_->entryAt(row).id();
  }
  setHover(id);
  viewport()->setCursor(actionableAt(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void EntryListView::setHover(std::optional<qint64> id) {
  if (id == hoveredId_) return;
  const std::optional<qint64> old = hoveredId_;
  // Set before the repaints below, since the looks of both rows are worked out from hoveredId_.
  hoveredId_ = id;
  if (old) updateRow(*old);
  if (id) updateRow(*id);
  placeButtons();
}

void EntryListView::updateRow(qint64 id) {
  const int row = model_->rowOf(id);
  if (row >= 0) viewport()->update(visibleBand(row));
}

void EntryListView::placeButtons() {
  // The row looked up further down exists because hoveredEntry() has just found it. Help entries
  // can be hovered but get no buttons.
  const std::optional<ClipboardEntry> entry = hoveredEntry();
  const bool help = entry && entry->id() < 0;
  if (!entry || help) {
    for (EntryTileButton* button : buttons_) button->hide();
    return;
  }
  const int row = model_->rowOf(entry->id());
  const EntryTileGeometry g = entryTileGeometry(rowBox(row), layoutDirection());
  const EntryTileLook look = lookOfRow(row);
  const std::shared_ptr<const AppTexts> texts = currentAppTexts();
  const QColor highlight = textColorOf(themeColorsOf(this));
  const QRect band = visibleBand(row);
  const auto place = [&](Part part, const QRect& box, bool shown, const QString& tip) {
    EntryTileButton* button = buttons_[int(part)];
    button->setHighlightColour(highlight);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setGeometry(box);
    // In a growing row a button stays hidden until the visible band holds it completely, as a
    // widget would not be clipped with the tile.
    button->setVisible(shown && band.contains(box));
  };
  place(Part::star, g.star, look.showStar, look.starTooltip);
  place(Part::copy, g.copy, look.showActions, texts->history().copy());
  place(Part::share, g.share, look.showActions, texts->history().share());
  place(Part::clearOrDelete, g.clearOrDelete, look.showActions, look.clearOrDeleteTooltip);
  place(Part::chip, g.chip, true, look.chipLabel);
  place(Part::kind, g.source, look.kindChip, QString());
}

void EntryListView::onButton(Part part) {
  // Asked at the moment of the click, as the buttons move from tile to tile. If the hover has gone
  // meanwhile, the click does nothing.
  const std::optional<ClipboardEntry> entry = hoveredEntry();
  if (!entry || entry->id() < 0) return;
  switch (part) {
    case Part::star: Q_EMIT favouriteToggleRequested(*entry); break;
    case Part::copy: Q_EMIT copyRequested(*entry); break;
    case Part::share: {
      const QWidget* button = buttons_[int(Part::share)];
      // The button's box in screen coordinates goes along with the request, since the receiver
      // does not know the viewport.
      Q_EMIT shareRequested(*entry, QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
      break;
    }
    case Part::clearOrDelete: Q_EMIT clearOrDeleteRequested(*entry); break;
    case Part::chip: Q_EMIT appChipClicked(*entry); break;
    case Part::kind: Q_EMIT kindChipClicked(*entry, int(entry->type())); break;
    case Part::count_: break;
  }
}

void EntryListView::imageDecoded(const QString& path) {
  fadeStart_.insert(path, clock_.nowMs());
  startFadeTimer();
  viewport()->update();
}

qreal EntryListView::pictureOpacity(const QString& path) const {
  const auto found = fadeStart_.constFind(path);
  // No entry means full opacity, which serves pictures whose fade is over and those that did not
  // need one. While fading, 70 ms give 70 / 350 = 0.2.
  if (found == fadeStart_.constEnd()) return 1.0;
  return std::clamp(qreal(clock_.nowMs() - *found) / kPictureFadeMs, 0.0, 1.0);
}

void EntryListView::startFadeTimer() {
  // One timer serves all running fades; a picture decoded meanwhile joins it with its own start
  // time.
  if (fadeTimer_) return;
  fadeTimer_ = clock_.startRepeating(kFrameMs, [this] {
    const qint64 now = clock_.nowMs();
    for (auto it = fadeStart_.begin(); it != fadeStart_.end();) {
      // Finished fades are taken out before the repaint, so that repaint already draws them at
      // full opacity. A fade of 350 ms is dropped at the first tick at or after its end.
      it = now - *it >= kPictureFadeMs ? fadeStart_.erase(it) : std::next(it);
    }
    viewport()->update();
    if (fadeStart_.isEmpty()) fadeTimer_.reset();
  });
}

}  // namespace quorvane
