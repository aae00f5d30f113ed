/*
 * Builds the two containers the screens fill: a scrolling page under an app bar, and a dialog that
 * paints its own rounded card. The page keeps a stretch as the last item of its column and works
 * out its side margins again on every resize. The dialog sizes itself by hand: sizeHint picks an
 * inner width, heightForWidth accepts one, and both pass it to heightForInnerWidth, which repeats
 * the margins and spacing of the constructor's layout. Widgets are created without a parent and
 * get one when they enter a layout or the scroll area.
 */
#include "screens/common/page_frames.h"

#include "screens/common/overlay_host.h"
#include "screens/common/screen_theme.h"
#include "screens/common/text_button.h"
#include "screens/common/toggle_icon_button.h"
#include "screens/common/window_metrics.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

// The integer division rounds down: 1080 gives 270 on each side and leaves 540, while 569 gives 14
// and is raised to 15.
int settingsPageSidePadding(int windowWidth) { return qMax((windowWidth - 540) / 2, 15); }

SettingsPageFrame::SettingsPageFrame(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new QLabel(title)), scroll_(new QScrollArea), column_(new QVBoxLayout) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 8, 4);
  auto* back = new IconButton(IconGlyph::Back, 24, 8);
  connect(back, &QAbstractButton::clicked, this, &SettingsPageFrame::backRequested);
  bar->addWidget(back);
  QFont font = titleTextStyleOf(this).font;
  // titleTextStyleOf has already enlarged the base font by 1.6, so the bar's title ends at 1.28
  // times the base point size.
  font.setPointSizeF(font.pointSizeF() * 0.8);
  title_->setFont(font);
  bar->addWidget(title_, 1);
  layout->addLayout(bar);
  auto* body = new QWidget;
  body->setLayout(column_);
  scroll_->setWidget(body);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->viewport()->setAutoFillBackground(false);
  // Must follow setWidget, which turns the widget's background fill on; done earlier, the body
  // would cover what lies behind the page.
  body->setAutoFillBackground(false);
  layout->addWidget(scroll_, 1);
  // This stretch stays last: it pushes the children to the top, and addChild counts on it.
  column_->addStretch(1);
}

void SettingsPageFrame::setTitle(const QString& title) { title_->setText(title); }

// Inserts before the closing stretch, so children appear in the order of the calls. With two
// children the count is 3 and the new one goes to index 2.
void SettingsPageFrame::addChild(QWidget* child) { column_->insertWidget(column_->count() - 1, child); }

void SettingsPageFrame::resizeEvent(QResizeEvent* event) {
  const int side = settingsPageSidePadding(windowWidthOf(this));
  column_->setContentsMargins(side, 8, side, 16);
  QWidget::resizeEvent(event);
}

DialogFrame::DialogFrame(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(title)),
      titleRow_(new QHBoxLayout),
      content_(new QScrollArea),
      actions_(new QHBoxLayout) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(16);
  QFont font = titleTextStyleOf(this).font;
  font.setPointSizeF(font.pointSizeF() * 0.75);
  title_->setFont(font);
  title_->setWordWrap(true);
  title_->setMaximumWidth(kMaxContentWidth);
  titleRow_->setSpacing(5);
  titleRow_->addWidget(title_, 1);
  layout->addLayout(titleRow_);
  // A dialog that only asks its title has no content area.
  if (content == nullptr)
    content_->hide();
  else
    content->setMaximumWidth(kMaxContentWidth);
  if (content) content_->setWidget(content);
  content_->setWidgetResizable(true);
  content_->setFrameShape(QFrame::NoFrame);
  content_->viewport()->setAutoFillBackground(false);
  // Cleared after setWidget for the same reason as on the page: the card from paintEvent has to
  // show through.
  if (content) content->setAutoFillBackground(false);
  layout->addWidget(content_, 1);
  actions_->addStretch(1);
  actions_->setSpacing(8);
  layout->addLayout(actions_);
}

void DialogFrame::setTitleAccessory(QWidget* accessory) {
  // A title with something after it is a short one: it keeps its width and
  // the accessory follows it.
  title_->setWordWrap(false);
  // Takes back the stretch the constructor gave the title; the one added last now absorbs the
  // spare width, behind the accessory.
  titleRow_->setStretch(0, 0);
  titleRow_->addWidget(accessory);
  titleRow_->addStretch(1);
}

QAbstractButton* DialogFrame::addAction(const QString& text, const QVariant& result, bool primary) {
  auto* button = new TextButton(text);
  const ColorScheme& scheme = themeColorsOf(this);
  if (primary) button->setColors(scheme.onPrimary, scheme.primary);
  // The lambda holds its own copy of the result, and `this` as context drops the connection when
  // the dialog is destroyed.
  connect(button, &QAbstractButton::clicked, this, [this, result] { closeDialog(this, result); });
  actions_->addWidget(button);
  return button;
}

// Expects the width inside the margins. A 30 high title, 100 of fixed-height content and 40 of
// actions give 40 + 30 + 16 + 100 + 16 + 40 = 242; without content one spacing goes as well.
int DialogFrame::heightForInnerWidth(int inner) const {
  const QMargins margins = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  // isHidden reports the constructor's explicit hide(), not merely an unshown dialog, so the
  // content already counts before the first show.
  QWidget* content = content_->isHidden() ? nullptr : content_->widget();
  const int titleHeight =
      titleRow_->hasHeightForWidth() ? titleRow_->heightForWidth(inner) : titleRow_->sizeHint().height();
  int height = margins.top() + margins.bottom() + titleHeight;
  if (content) {
    int h = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    // Wrapped texts measure a little short of what they draw; a line's worth
    // keeps the last one from hiding under a scroll bar.
    if (content->hasHeightForWidth()) h += content->fontMetrics().height();
    height += spacing + h;
  }
  return height + spacing + actions_->sizeHint().height();
}

QSize DialogFrame::sizeHint() const {
  // As wide as the title, the content or the actions ask, at most 412 inside
  // the margins; as tall as they are at that width.
  const QMargins margins = layout()->contentsMargins();
  QWidget* content = content_->isHidden() ? nullptr : content_->widget();
  // A wrapping label suggests a width of its own choice, so its hint is swapped for the length of
  // the text on one line; the accessory and the gap before it stay in the sum.
  const int titleWidth = titleRow_->sizeHint().width() - title_->sizeHint().width() +
                         QFontMetrics(title_->font()).horizontalAdvance(title_->text()) + 2;
  // The least inner width is 280 - 48 = 232. Content asking for 500 is cut to 412, which makes the
  // dialog 460 wide.
  int inner = qMax(280 - margins.left() - margins.right(), actions_->sizeHint().width());
  inner = qMax(inner, titleWidth);
  if (content) inner = qMax(inner, content->sizeHint().width());
  inner = qMin(inner, kMaxContentWidth);
  return {inner + margins.left() + margins.right(), heightForInnerWidth(inner)};
}

int DialogFrame::heightForWidth(int width) const {
  const QMargins margins = layout()->contentsMargins();
  return heightForInnerWidth(qMin(width - margins.left() - margins.right(), kMaxContentWidth));
}

void DialogFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(scheme.dark ? sectionCardColorOf(scheme).lighter(115) : scheme.surface);
  painter.drawRoundedRect(QRectF(rect()), 24, 24);
}

}  // namespace quorvane
