#pragma once

// The pieces the settings page is made of: a titled section card, a row
// with a leading icon, its label and subtitle and a trailing control, the
// switch, the segmented toggle and the colour swatch. Every control is
// controlled: it shows the value it is given and asks for a change; it
// never changes its value by itself.

#include "screens/common/icons.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QList>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvane {

struct ColorScheme;

// A label drawn in one of the screens' colour roles, which follows the
// theme as it changes.
class RoleLabel : public QLabel {
  Q_OBJECT
 public:
  enum class Role { Text, Muted, Secondary };
  explicit RoleLabel(const QString& text = {}, Role role = Role::Text, QWidget* parent = nullptr);
  void setRole(Role role);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyRole();
  void alignToLayout();
  Role role_;
  bool applying_ = false;
};

// A glyph of the icon font drawn at whatever pixel ratio the window has.
class GlyphView : public QWidget {
  Q_OBJECT
 public:
  GlyphView(IconGlyph glyph, int size, QWidget* parent = nullptr);
  void setGlyph(IconGlyph glyph, const QColor& color);
  IconGlyph glyph() const { return glyph_; }
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IconGlyph glyph_;
  QColor color_;
  int size_;
};

// An on/off switch. A click asks for the other value (toggleRequested); the
// switch moves only when setOn is called.
class SwitchControl : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SwitchControl(QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return on_; }
  QSize sizeHint() const override;

 signals:
  void toggleRequested(bool wanted);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool on_ = false;
  bool hovered_ = false;
};

// Segments side by side, exactly one selected. `physicalOrder` keeps the
// segments left to right in every language (for the window's sides).
class SegmentedToggle : public QWidget {
  Q_OBJECT
 public:
  struct Segment {
    IconGlyph glyph;
    QString label;    // empty: the icon alone
    QString tooltip;  // also the accessible name
  };
  SegmentedToggle(const QList<Segment>& segments, bool physicalOrder = false, QWidget* parent = nullptr);

  void setSelected(int index);
  int selected() const { return selected_; }
  QAbstractButton* segment(int index) const { return buttons_.value(index); }
  int count() const { return static_cast<int>(buttons_.size()); }
  // The icons alone, without the segments' labels (for a narrow row).
  void setCompact(bool compact);
  bool isCompact() const { return compact_; }
  // The size with the labels shown.
  QSize fullSizeHint() const;

 signals:
  void segmentPressed(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QAbstractButton*> buttons_;
  int selected_ = -1;
  bool compact_ = false;
};

// A settings row: leading icon, label (wrapping), optional subtitle and a
// trailing widget. The whole row is clickable while it has an action.
class SettingRow : public QWidget {
  Q_OBJECT
 public:
  SettingRow(IconGlyph glyph, const QString& label, QWidget* parent = nullptr);

  void setGlyph(IconGlyph glyph);
  // The colour role of the leading icon (the scheme's onSurfaceVariant by
  // default), read again whenever the theme changes.
  void setIconColorRole(std::function<QColor(const ColorScheme&)> role);
  void setSubtitle(const QString& subtitle);
  void setTrailing(QWidget* trailing);
  // None: the row is not clickable (its trailing control may still be).
  void setAction(std::function<void()> action);
  // A disabled row greys its texts and ignores clicks.
  void setRowEnabled(bool enabled);

  QString label() const;
  QString subtitle() const;
  QWidget* trailing() const { return trailing_; }
  // What a click on the row does, as a click would.
  void activate();

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  IconGlyph glyph_;
  std::function<QColor(const ColorScheme&)> iconColorRole_;
  GlyphView* icon_;
  RoleLabel* label_;
  RoleLabel* subtitle_;
  QHBoxLayout* layout_;
  QWidget* trailing_ = nullptr;
  std::function<void()> action_;
  bool hovered_ = false;
  bool pressed_ = false;
  void updateIcon();
};

// A row with a switch. Without a callback the row and its switch are
// disabled. A click anywhere on the row asks for the negated value.
class SettingSwitchRow : public SettingRow {
  Q_OBJECT
 public:
  SettingSwitchRow(IconGlyph glyph, const QString& label, QWidget* parent = nullptr);
  void setValue(bool on, std::function<void(bool)> change);
  bool value() const { return switch_->isOn(); }
  SwitchControl* switchControl() const { return switch_; }

 private:
  SwitchControl* switch_;
  std::function<void(bool)> change_;
};

// A round swatch in a colour, ringed by a second colour.
class ColorSwatch : public QWidget {
  Q_OBJECT
 public:
  explicit ColorSwatch(QWidget* parent = nullptr);
  void setColors(const QColor& color, const QColor& ring);
  QColor color() const { return color_; }
  QSize sizeHint() const override { return {48, 48}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_, ring_;
};

// A titled card holding rows.
class SettingsSection : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsSection(const QString& heading, QWidget* parent = nullptr);
  void addRow(QWidget* row);
  QString heading() const { return heading_->text(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RoleLabel* heading_;
  QVBoxLayout* rows_;
};

}  // namespace quorvane
