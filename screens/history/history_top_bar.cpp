/*
 * Shows a TopBarState as a title, toggles and a tinted background, and passes clicks on as
 * signals. setState() stores a copy and apply() pushes it to the child widgets; a click on a
 * toggle only emits, so state_ changes when the owner calls setState() again. Palette changes and
 * retranslate() run through apply() too, which keeps colours and texts tied to the same state_.
 * The menu is built afresh on each opening, from the availability flags held at that moment.
 */
#include "screens/history/history_top_bar.h"

#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "screens/common/overlay_host.h"
#include "screens/common/popup_list.h"
#include "screens/common/screen_theme.h"
#include "screens/common/toggle_icon_button.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace quorvane {

qreal topBarAlphaFor(qreal scrollOffset) {
  // The negated test also sends NaN to 0, which a plain <= 0 would let through. Offset 28 gives
  // 0.5, and from 44.8 on the result stays at 0.8, so the tint is never fully opaque.
  if (!(scrollOffset > 0)) return 0;
  return qBound<qreal>(0, scrollOffset / 56.0, 0.8);
}

namespace {

QFont titleFontFrom(QFont font) {
  // Scales the size in points, so 10 pt becomes 12.5 pt; the font passed in must be sized in
  // points, as pointSizeF() is -1 otherwise.
  font.setPointSizeF(font.pointSizeF() * 1.25);
  font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

void HistoryTopBar::prepareFonts() {
  QTextLayout layout(QStringLiteral("Quorvane"), titleFontFrom(QApplication::font()));
  layout.beginLayout();
  // Creating a line makes Qt shape the text, which loads the font; this is valid only between
  // beginLayout() and endLayout(). The layout itself is thrown away.
  layout.createLine();
  layout.endLayout();
}

HistoryTopBar::HistoryTopBar(QWidget* parent)
    : QWidget(parent),
      menu_(new IconButton(IconGlyph::Menu, 24, 8)),
      title_(new QLabel),
      keepOnTop_(new ToggleIconButton(IconGlyph::KeepOnTopOff, 20, 8)),
      filters_(new ToggleIconButton(IconGlyph::Filters, 20, 8)),
      favourites_(new ToggleIconButton(IconGlyph::FavouriteOff, 20, 8)) {
  setObjectName(QStringLiteral("historyTopBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 5, 8);
  layout->setSpacing(0);
  layout->addWidget(menu_);
  layout->addSpacing(8);
  title_->setFont(titleFontFrom(font()));
  title_->setTextFormat(Qt::PlainText);
  // Ignored drops the label's size hint, so a long translated title cannot widen the bar; the
  // stretch of 1 below gives it the leftover width.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(title_, 1);
  layout->addWidget(keepOnTop_);
  layout->addSpacing(4);
  layout->addWidget(filters_);
  layout->addSpacing(4);
  layout->addWidget(favourites_);
  connect(menu_, &QAbstractButton::clicked, this, &HistoryTopBar::openMenu);
  connect(keepOnTop_, &QAbstractButton::clicked, this, &HistoryTopBar::keepOnTopPressed);
  connect(filters_, &QAbstractButton::clicked, this, &HistoryTopBar::filtersPressed);
  connect(favourites_, &QAbstractButton::clicked, this, &HistoryTopBar::favouritesPressed);
  retranslate();
}

void HistoryTopBar::setState(const TopBarState& state) {
  state_ = state;
  apply();
}

void HistoryTopBar::setMenuAvailable(AppMenuItem item, bool available) {
  // The enum value is the index, so AppMenuItem and available_ must keep the same order and
  // length. A menu that is already open does not change.
  available_[static_cast<int>(item)] = available;
}

QString HistoryTopBar::title() const { return title_->text(); }

bool HistoryTopBar::badgeShown() const { return favourites_->badge() > 0; }

void HistoryTopBar::retranslate() {
  const auto texts = currentAppTexts();
  menu_->setToolTip(texts->common().menu());
  keepOnTop_->setToolTip(texts->history().keepOnTop());
  filters_->setToolTip(texts->history().filters());
  favourites_->setToolTip(texts->history().favorites());
  apply();
}

void HistoryTopBar::apply() {
  const ColorScheme& scheme = themeColorsOf(this);
  const auto texts = currentAppTexts();
  title_->setText(state_.favouritesMode ? texts->history().favorites() : QStringLiteral("Quorvane"));
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, textColorOf(scheme));
  title_->setPalette(palette);
  menu_->setIconColor(inactiveIconColorOf(scheme));

  keepOnTop_->setGlyph(state_.keepOnTop ? IconGlyph::KeepOnTopOn : IconGlyph::KeepOnTopOff);
  keepOnTop_->setSelected(state_.keepOnTop);
  keepOnTop_->setSelectedColor(activeToggleColorOf(scheme));
  keepOnTop_->setIconColor(state_.keepOnTop ? scheme.onPrimaryContainer : inactiveIconColorOf(scheme));

  filters_->setSelected(state_.filterPanelOpen);
  filters_->setSelectedColor(activeToggleColorOf(scheme));
  filters_->setIconColor(state_.filterPanelOpen ? scheme.onPrimaryContainer : inactiveIconColorOf(scheme));

  favourites_->setGlyph(state_.favouritesMode ? IconGlyph::Favourite : IconGlyph::FavouriteOff);
  favourites_->setSelected(state_.favouritesMode);
  favourites_->setSelectedColor(withAlpha(accentIconColorOf(scheme), 0.16));
  favourites_->setIconColor(state_.favouritesMode ? accentIconColorOf(scheme) : inactiveIconColorOf(scheme));
  // Outside favourites mode a count of 3 gives a badge of 3; with the mode on it becomes 0, which
  // badgeShown() reports as no badge.
  favourites_->setBadge(!state_.favouritesMode && state_.favouritesCount > 0 ? state_.favouritesCount : 0);
  update();
}

void HistoryTopBar::openMenu() {
  const auto texts = currentAppTexts();
  const ColorScheme& scheme = themeColorsOf(this);
  QList<PopupItem> items{
      {static_cast<int>(AppMenuItem::Clear), texts->history().clear(), IconGlyph::ClearClipboard,
       accentIconColorOf(scheme), available_[0]},
      {static_cast<int>(AppMenuItem::Settings), texts->settings().title(), IconGlyph::Settings,
       accentIconColorOf(scheme), available_[1]},
      {static_cast<int>(AppMenuItem::About), texts->about().about(), IconGlyph::About, accentIconColorOf(scheme),
       available_[2]},
  };
  auto* list = new PopupList(std::move(items));
  list->setFont(font());
  list->setLayoutDirection(layoutDirection());
  OverlayHost* host = OverlayHost::of(this);
  // The popup closes before the signal goes out, so a popup that a receiver of menuChosen opens is
  // not closed by this call.
  connect(list, &PopupList::chosen, this, [this, host](int key) {
    host->closePopup();
    emit menuChosen(static_cast<AppMenuItem>(key));
  });
  host->showPopup(list, menu_);
}

void HistoryTopBar::paintEvent(QPaintEvent*) {
  const qreal alpha = backgroundAlpha();
  if (alpha <= 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), withAlpha(barBackgroundColorOf(themeColorsOf(this)), alpha));
}

void HistoryTopBar::changeEvent(QEvent* event) {
  // The palette that apply() sets is the title's, not the bar's, so this does not call itself
  // again.
  if (event->type() == QEvent::PaletteChange) apply();
  QWidget::changeEvent(event);
}

}  // namespace quorvane
