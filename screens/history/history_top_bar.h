#pragma once

// The bar pinned at the top of the history screen: the app menu, the title
// and the keep-on-top, filters and favourites toggles. Its background turns
// from clear to tinted as the list scrolls under it.

#include <QWidget>

class QLabel;

namespace quorvane {

class IconButton;
class ToggleIconButton;

// The bar's background alpha at scroll offset x: clamp(x / 56, 0, 0.8) for
// x > 0, else 0.
qreal topBarAlphaFor(qreal scrollOffset);

// The keys of the menu's items, in their order.
enum class AppMenuItem { Clear, Settings, About };

struct TopBarState {
  bool favouritesMode = false;
  bool filterPanelOpen = false;
  int favouritesCount = 0;
  qreal scrollOffset = 0;
  bool keepOnTop = false;
};

class HistoryTopBar : public QWidget {
  Q_OBJECT
 public:
  explicit HistoryTopBar(QWidget* parent = nullptr);

  // Loads the text engine of the title's font on this thread (the toolkit
  // keeps them per thread), so that a bar built later on it finds it ready.
  static void prepareFonts();

  void setState(const TopBarState& state);
  const TopBarState& state() const { return state_; }
  // Items whose page or dialog is not there yet are shown disabled.
  void setMenuAvailable(AppMenuItem item, bool available);
  // Reads every text again from the current language.
  void retranslate();

  QString title() const;
  bool badgeShown() const;
  qreal backgroundAlpha() const { return topBarAlphaFor(state_.scrollOffset); }
  void openMenu();

 signals:
  void menuChosen(quorvane::AppMenuItem item);
  void keepOnTopPressed();
  void filtersPressed();
  void favouritesPressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void apply();

  TopBarState state_;
  IconButton* menu_;
  QLabel* title_;
  ToggleIconButton* keepOnTop_;
  ToggleIconButton* filters_;
  ToggleIconButton* favourites_;
  bool available_[3] = {true, true, true};
};

}  // namespace quorvane
