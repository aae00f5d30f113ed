/*
 * Shows a message bar as a child widget along a window's bottom edge. showNotice picks the theme's
 * colours and passes on to showNoticeWith, which retires the bar on show before making the next.
 * From then on the bar runs itself: it follows the window's size through an event filter and
 * closes on timeout, click or swipe, which also deletes it. No pointer to it is kept; noticeOf
 * looks it up among the window's children.
 */
#include "screens/common/notice.h"

#include "platform/clock.h"
#include "screens/common/icons.h"
#include "screens/common/screen_theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

namespace quorvane {
namespace {

// NoticeBar has no Q_OBJECT, so a search by type alone would match other widgets too; this name is
// what singles out a notice.
constexpr auto kNoticeName = "quorvaneNotice";
Clock* gNoticeClock = nullptr;

class NoticeBar : public QWidget {
 public:
  NoticeBar(QWidget* window, QString text, QColor background, QColor foreground)
      : QWidget(window), text_(std::move(text)), background_(background), foreground_(foreground) {
    setObjectName(QLatin1String(kNoticeName));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(this);
    Clock& clock = gNoticeClock ? *gNoticeClock : systemClock();
    timer_ = clock.startSingleShot(kNoticeDurationMs, [this] { close(); });
    relayout();
    show();
    raise();
  }

  const QString& text() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) relayout();
    // A newly added child is stacked on top, so the bar raises itself again.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded) raise();
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), background_);
    const Geometry g = geometryFor(width());
    paintIcon(painter, g.icon, IconGlyph::Notice, foreground_, layoutDirection());
    painter.setPen(foreground_);
    painter.setFont(font());
    painter.drawText(g.text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextWordWrap, text_);
  }

  void mousePressEvent(QMouseEvent* event) override { pressY_ = event->position().y(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A downward swipe dismisses as soon as it has travelled a little.
    if (pressY_ >= 0 && event->position().y() - pressY_ > height() / 3.0) close();
  }
  void mouseReleaseEvent(QMouseEvent*) override { close(); }

 private:
  struct Geometry {
    QRect icon, text;
    int height;
  };

  // Shared by relayout and paintEvent, so the height that is set fits the text that is drawn. With
  // a font height of 16 and a width of 300, the padding is 16, the icon 22 and the text 236 wide;
  // one line gives 22 + 24 = 46.
  Geometry geometryFor(int width) const {
    const QFontMetrics metrics = fontMetrics();
    const int pad = metrics.height();
    const int iconSize = qRound(metrics.height() * 1.4);
    const int gap = 10;
    const int textWidth = qMax(1, width - 2 * pad - iconSize - gap);
    // The huge height leaves the wrapped text free to take as many lines as it needs.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text_);
    const int height = qMax(iconSize, bounds.height()) + 2 * pad * 3 / 4;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect icon(rtl ? width - pad - iconSize : pad, (height - iconSize) / 2, iconSize, iconSize);
    const QRect text(rtl ? pad : pad + iconSize + gap, 0, textWidth, height);
    return {icon, text, height};
  }

  void relayout() {
    QWidget* window = parentWidget();
    const int h = geometryFor(window->width()).height;
    setGeometry(0, window->height() - h, window->width(), h);
  }

  QString text_;
  QColor background_, foreground_;
  std::unique_ptr<TimerHandle> timer_;
  // Negative until the first press.
  qreal pressY_ = -1;
};

NoticeBar* noticeOf(QWidget* context) {
  if (!context) return nullptr;
  for (auto* bar :
       context->window()->findChildren<NoticeBar*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly)) {
    // A replaced bar stays a child until its deferred deletion, so hidden ones are passed over.
    if (bar->isVisible()) return bar;
  }
  return nullptr;
}

}  // namespace

void showNoticeWith(QWidget* context, const QString& text, const QColor& background, const QColor& foreground) {
  if (!context) return;
  if (NoticeBar* shown = noticeOf(context)) {
    shown->hide();
    shown->deleteLater();
  }
  auto* bar = new NoticeBar(context->window(), text, background, foreground);
  bar->setLayoutDirection(context->layoutDirection());
}

void showNotice(QWidget* context, const QString& text) {
  const ColorScheme& scheme = themeColorsOf(context);
  showNoticeWith(context, text, noticeBackgroundColorOf(scheme), noticeForegroundColorOf(scheme));
}

QString shownNoticeText(QWidget* context) {
  NoticeBar* bar = noticeOf(context);
  return bar ? bar->text() : QString();
}

// Read when a bar is created, so a change affects later notices only; null goes back to the system
// clock.
void setNoticeClock(Clock* clock) { gNoticeClock = clock; }

}  // namespace quorvane
