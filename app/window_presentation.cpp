#include "app/window_presentation.h"

#include "platform/logging.h"
#include "screens/common/easing.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace quorvane {
namespace {

struct Slide;

struct Presentation {
  WindowFacility* facility = nullptr;
  Clock* clock = nullptr;
  std::function<PresentationSettings()> settings;
  bool slideInProgress = false;
  int slideGeneration = 0;
  // True while the current slide is an animation taking the panel away: the
  // window is still mapped then, but a show request must not be lost.
  bool hiding = false;
  // The animation under way, if any; it keeps itself alive through its timer.
  std::weak_ptr<Slide> running;
};

Presentation& state() {
  static Presentation presentation;
  return presentation;
}

Logger& trayLog() { return Logger::get(QStringLiteral("TrayHelper")); }

QRectF offscreenOf(const QRectF& target, bool onRight) {
  return target.translated(onRight ? target.width() : -target.width(), 0);
}

void setLimits(WindowFacility& window, double height) {
  window.setMinimumSize(QSizeF(kMinWindowWidth, height));
  window.setMaximumSize(QSizeF(kMaxWindowWidth, height));
}

// One slide; kept alive by its own timer until it ends.
struct Slide : std::enable_shared_from_this<Slide> {
  int generation = 0;
  bool show = false;
  bool onRight = true;
  QRectF from, to;
  qint64 startMs = 0;
  std::unique_ptr<TimerHandle> timer;
  std::function<void()> done;
  bool ended = false;

  void end() {
    if (ended) return;
    ended = true;
    if (timer) timer->stop();
    Presentation& p = state();
    if (generation == p.slideGeneration) {
      p.slideInProgress = false;
      p.hiding = false;
    }
    auto callback = std::move(done);
    if (callback) callback();
    timer.reset();  // drops the tick, and with it the last reference but the caller's
  }

  void tick() {
    Presentation& p = state();
    if (generation != p.slideGeneration || p.facility == nullptr) {
      end();
      return;
    }
    const qint64 elapsed = p.clock->nowMs() - startMs;
    p.facility->setPosition(QPointF(slideLeft(from.left(), to.left(), elapsed, show), to.top()));
    if (elapsed >= kSlideDurationMs) {
      if (show) {
        p.facility->focus();
      } else {
        p.facility->hide();
      }
      end();
    }
  }
};

}  // namespace

void installWindowPresentation(WindowFacility& facility, Clock& clock, std::function<PresentationSettings()> settings) {
  Presentation& p = state();
  p.facility = &facility;
  p.clock = &clock;
  p.settings = std::move(settings);
  p.slideInProgress = false;
  p.hiding = false;
}

WindowFacility* windowFacility() { return state().facility; }

void uninstallWindowPresentation(WindowFacility& facility) {
  Presentation& p = state();
  if (p.facility != &facility) return;
  p.facility = nullptr;
  p.slideInProgress = false;
  p.hiding = false;
  ++p.slideGeneration;  // a running slide stops at its next tick
}

PresentationSettings presentationSettings() {
  const Presentation& p = state();
  return p.settings ? p.settings() : PresentationSettings{};
}

bool slideInProgress() { return state().slideInProgress; }
int slideGeneration() { return state().slideGeneration; }

QRectF computeEdgeRect(const DisplayInfo& display, bool onRight, double width) {
  const QRectF visible = display.visibleFrame.isEmpty() ? display.frame : display.visibleFrame;
  const double w = std::min(width, visible.width());
  const double x = onRight ? visible.left() + visible.width() - w : visible.left();
  return QRectF(x, visible.top(), w, visible.height());
}

QRectF computeEdgeRect(bool onRight, double width) {
  WindowFacility* window = state().facility;
  std::optional<DisplayInfo> display = window ? window->primaryDisplay() : std::nullopt;
  if (!display) {
    // No display to glue to: keep the panel's height at the origin.
    DisplayInfo none;
    none.frame = QRectF(0, 0, width, window ? window->bounds().height() : 0);
    display = none;
  }
  return computeEdgeRect(*display, onRight, width);
}

bool slideAllowed(const QRectF& offscreen) {
  try {
    WindowFacility* window = state().facility;
    const QList<DisplayInfo> displays = window ? window->displays() : QList<DisplayInfo>{};
    if (displays.isEmpty()) return false;
    // Each display's visible frame, position and size alike: a dock that
    // moves the visible origin must not make the display reach past its
    // far edge, and a panel sliding out behind a dock is still off screen.
    for (const DisplayInfo& display : displays) {
      const QRectF area = display.visibleFrame.isEmpty() ? display.frame : display.visibleFrame;
      if (area.intersects(offscreen)) return false;
    }
    return true;
  } catch (const std::exception& e) {
    trayLog().warning(QStringLiteral("Failed to resolve display for slide animation"), QString::fromUtf8(e.what()));
    return true;
  }
}

double easeShow(double t) { return cubicEase(0.215, 0.61, 0.355, 1.0, t); }
double easeHide(double t) { return cubicEase(0.55, 0.055, 0.675, 0.19, t); }

double slideLeft(double from, double to, qint64 elapsedMs, bool show) {
  const double t = std::clamp(static_cast<double>(elapsedMs) / kSlideDurationMs, 0.0, 1.0);
  const double eased = show ? easeShow(t) : easeHide(t);
  return from + (to - from) * eased;
}

void endSlides() {
  if (const std::shared_ptr<Slide> slide = state().running.lock()) slide->end();
}

void slideWindow(bool show, std::function<void()> done) {
  Presentation& p = state();
  auto slide = std::make_shared<Slide>();
  slide->generation = ++p.slideGeneration;
  slide->show = show;
  slide->done = std::move(done);
  p.slideInProgress = true;
  p.hiding = false;
  if (p.facility == nullptr || p.clock == nullptr) {
    slide->end();
    return;
  }
  WindowFacility& window = *p.facility;
  const PresentationSettings settings = presentationSettings();
  slide->onRight = settings.windowOnRight;
  window.setInnerEdgeOnLeft(settings.windowOnRight);

  const double width = window.bounds().width();
  QRectF target = computeEdgeRect(settings.windowOnRight, width);
  QRectF offscreen = offscreenOf(target, settings.windowOnRight);

  const auto showAt = [&](const QRectF& rect, bool remeasureToOffscreen) {
    setLimits(window, rect.height());
    window.setBounds(rect);
    if (window.isMinimized()) window.restore();
    const double ratio = window.devicePixelRatio();
    window.show();
    if (window.devicePixelRatio() != ratio) {
      // The panel landed on a display of another density: place it again
      // in that display's terms.
      target = computeEdgeRect(settings.windowOnRight, window.bounds().width());
      offscreen = offscreenOf(target, settings.windowOnRight);
      setLimits(window, target.height());
      window.setBounds(remeasureToOffscreen ? offscreen : target);
    }
  };

  // A panel that is not on screen has nothing to slide out: animating it
  // would only hold the slide flag (and drop edge triggers) for nothing.
  const bool animate = settings.slideAnimation && (show || window.isVisible()) && slideAllowed(offscreen);
  if (animate) {
    if (show && window.isVisible()) {
      // Caught while sliding out: turn back from where it is rather than
      // jumping out of sight first.
      slide->from = QRectF(window.bounds().topLeft(), target.size());
      slide->to = target;
    } else if (show) {
      showAt(offscreen, true);
      slide->from = offscreen;
      slide->to = target;
    } else {
      slide->from = target;
      slide->to = offscreen;
      p.hiding = true;
    }
    slide->startMs = p.clock->nowMs();
    slide->timer = p.clock->startRepeating(kSlideTickMs, [keep = slide] { keep->tick(); });
    p.running = slide;
    return;
  }

  if (show) {
    showAt(target, false);
    window.focus();
  } else {
    window.hide();
  }
  slide->end();
}

void showMainWindow() {
  Presentation& p = state();
  if (p.facility != nullptr && p.facility->isVisible() && !p.hiding) {
    p.facility->focus();
    return;
  }
  slideWindow(true);
}

void hideMainWindow() { slideWindow(false); }

void toggleMainWindow() {
  Presentation& p = state();
  if (p.facility != nullptr && p.facility->isVisible() && !p.hiding) {
    hideMainWindow();
  } else {
    showMainWindow();
  }
}

}  // namespace quorvane
