/*
 * Lays out the search field above the two drop-downs, paints the panel and its dividers, and turns
 * the widgets' signals into the bar's own. The app drop-down works with positions in names_, so
 * its key is looked up again from appFilter_ whenever the names or the filter change. A choice in
 * the open list is read from the snapshot taken as it opened. The layout margins in the
 * constructor and the divider positions in paintEvent() share the same measures and must change
 * together.
 */
#include "screens/history/history_filter_bar.h"

#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "screens/common/compact_dropdown.h"
#include "screens/common/icons.h"
#include "screens/common/screen_theme.h"
#include "screens/common/window_metrics.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {
namespace {

constexpr int kDividerGapTop = 16;

// The search field's text, a tenth larger than a line edit's.
QFont searchFontFrom(QFont lineEditFont) {
  lineEditFont.setPointSizeF(lineEditFont.pointSizeF() * 1.1);
  return lineEditFont;
}

// Qt loads a font's engine when text is first laid out with it; the layout itself is thrown away.
void layOutOneLine(const QFont& font) {
  QTextLayout layout(QStringLiteral("Quorvane"), font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
}

}  // namespace

void HistoryFilterBar::prepareFonts() {
  const QFont lineEdit = QApplication::font("QLineEdit");
  layOutOneLine(lineEdit);
  // Uses the same scaling as the constructor; another size would prepare an engine the field does
  // not use.
  layOutOneLine(searchFontFrom(lineEdit));
}

// Both widths are rounded down and stop at 24: a 360 px window gives 56 and 176, a 240 px one 24
// (from 16) and 96.
FilterDropdownWidths filterDropdownWidthsFor(qreal windowWidth) {
  return {qMax(24, static_cast<int>(std::floor(windowWidth / 3 - 64))),
          qMax(24, static_cast<int>(std::floor(windowWidth * 2 / 3 - 64)))};
}

std::optional<int> appDropdownKeyFor(const QStringList& names, const std::optional<QString>& appFilter) {
  if (!appFilter) return std::nullopt;
  const qsizetype i = names.indexOf(*appFilter);
  if (i < 0) return std::nullopt;
  return static_cast<int>(i);
}

HistoryFilterBar::HistoryFilterBar(QWidget* parent)
    : QWidget(parent), search_(new QLineEdit), type_(new CompactDropdown), app_(new CompactDropdown) {
  setObjectName(QStringLiteral("historyFilterBar"));
  auto* layout = new QVBoxLayout(this);
  // The dividers are painted: 1 px, 16 gap, field, 16 gap, 1 px, 8 gap, row, 8 gap.
  layout->setContentsMargins(8, 1 + kDividerGapTop, 8, 8);
  layout->setSpacing(0);
  search_->setObjectName(QStringLiteral("historySearchField"));
  search_->setFrame(false);
  search_->setClearButtonEnabled(false);
  search_->setAttribute(Qt::WA_MacShowFocusRect, false);
  QPalette palette = search_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  search_->setPalette(palette);
  const QFont font = searchFontFrom(search_->font());
  search_->setFont(font);
  search_->setMinimumHeight(QFontMetrics(font).height() + 16);
  layout->addWidget(search_);
  // Room for the second divider: 16 above it, 1 for the line, 8 below. With a field 40 high this
  // puts the line at 73 and the row at 82.
  layout->addSpacing(kDividerGapTop + 1 + 8);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  row->addWidget(type_);
  row->addStretch(1);
  row->addWidget(app_);
  row->addStretch(1);
  layout->addLayout(row);

  // textEdited reports typing but not setText() or clear(), so the page can set the field without
  // starting a search.
  connect(search_, &QLineEdit::textEdited, this, &HistoryFilterBar::searchEdited);
  // Return keeps the focus in the field.
  connect(search_, &QLineEdit::returnPressed, search_, [this] { search_->setFocus(Qt::OtherFocusReason); });
  connect(type_, &CompactDropdown::chosen, this, [this](int key) { emit typeChosen(key); });
  connect(app_, &CompactDropdown::aboutToOpen, this, [this] {
    rebuildAppItems();
    shownNames_ = names_;
  });
  connect(app_, &CompactDropdown::chosen, this, [this](int key) {
    if (key < 0 || key >= shownNames_.size()) {
      emit appChosen(std::nullopt);
    } else {
      emit appChosen(shownNames_[key]);
    }
  });
  retranslate();
}

void HistoryFilterBar::retranslate() {
  const auto texts = currentAppTexts();
  const HistoryTexts& h = texts->history();
  search_->setPlaceholderText(h.search());
  for (QAction* action : search_->actions()) search_->removeAction(action);
  search_->addAction(iconOf(IconGlyph::Search, secondaryTextColorOf(themeColorsOf(this))), QLineEdit::LeadingPosition);
  type_->setToolTip(h.filterByType());
  type_->setHint(h.type());
  type_->setItems({{-1, h.allTypes()}, {0, h.text()}, {1, h.image()}, {2, h.files()}});
  app_->setToolTip(h.filterByApp());
  app_->setHint(h.app());
  rebuildAppItems();
}

void HistoryFilterBar::setTypeFilter(std::optional<int> typeIndex) { type_->setValue(typeIndex); }

void HistoryFilterBar::setAppFilter(const std::optional<QString>& appName) {
  // Kept even when the name is not listed, so that it gets its key once the names arrive.
  appFilter_ = appName;
  app_->setValue(appDropdownKeyFor(names_, appFilter_));
}

void HistoryFilterBar::setAppNames(const QStringList& names) {
  if (names_ == names) return;
  names_ = names;
  rebuildAppItems();
}

void HistoryFilterBar::rebuildAppItems() {
  const auto texts = currentAppTexts();
  CompactDropdown::Items items{{-1, texts->history().allApps()}};
  for (int i = 0; i < names_.size(); ++i) {
    // An empty name is shown as unknown, yet choosing it reports the empty name itself, as
    // shownNames_ holds the raw names.
    items.push_back({i, names_[i].isEmpty() ? texts->history().unknown() : names_[i]});
  }
  app_->setItems(std::move(items));
  // The key is a position: with B as the filter, going from A, B to A, X, B moves it from 1 to 2.
  app_->setValue(appDropdownKeyFor(names_, appFilter_));
}

void HistoryFilterBar::resizeEvent(QResizeEvent* event) {
  const FilterDropdownWidths widths = filterDropdownWidthsFor(windowWidthOf(this));
  type_->setLabelWidth(widths.type);
  app_->setLabelWidth(widths.app);
  QWidget::resizeEvent(event);
}

void HistoryFilterBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ColorScheme& scheme = themeColorsOf(this);
  // Opaque: the list scrolls on underneath.
  painter.fillRect(rect(), scheme.surface);
  painter.fillRect(rect(), withAlpha(barBackgroundColorOf(scheme), 0.8));
  const QColor divider = sectionBorderColorOf(scheme);
  painter.fillRect(QRect(0, 0, width(), 1), divider);
  // bottom() is the field's last pixel row, hence the extra 1.
  const int second = search_->geometry().bottom() + 1 + kDividerGapTop;
  painter.fillRect(QRect(0, second, width(), 1), divider);
}

}  // namespace quorvane
