#pragma once

// The frames pages and dialogs share: the settings-style page (an app bar
// with the title over a scrolling, centred column at most 540 wide) and the
// dialog (title, content at most 412 wide, actions at the end), shown as an
// overlay inside the panel.

#include <QVariant>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QAbstractButton;

namespace quorvane {

// max((window width − 540) / 2, 15): the side padding of a settings page.
int settingsPageSidePadding(int windowWidth);

class SettingsPageFrame : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPageFrame(const QString& title, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void addChild(QWidget* child);

 signals:
  // The app bar's back button.
  void backRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* title_;
  QScrollArea* scroll_;
  QVBoxLayout* column_;
};

class DialogFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = 412;

  // `content` is taken over and may scroll; none leaves only the title.
  DialogFrame(const QString& title, QWidget* content, QWidget* parent = nullptr);
  // An action button at the end that closes the dialog with `result`.
  // Returns the button, so a dialog can enable it by its own state.
  QAbstractButton* addAction(const QString& text, const QVariant& result, bool primary = false);
  // A widget (taken over) after the title, 5 pixels from it.
  void setTitleAccessory(QWidget* accessory);

  QSize sizeHint() const override;
  // A narrower window gets a taller dialog: its texts wrap more.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int heightForInnerWidth(int inner) const;

  QLabel* title_;
  QHBoxLayout* titleRow_;
  QScrollArea* content_;
  QHBoxLayout* actions_;
};

}  // namespace quorvane
