#pragma once

// A hot key drawn as key caps: the modifiers as a Linux keyboard names them
// (Super, Ctrl, Alt, Shift), then the key's label in the layout in use.

#include "settings/hotkey.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvane {

using KeyLabeler = std::function<QString(qint64 usageCode)>;

// The caps' texts in the order they are drawn. `keyLabel` names the key
// (the layout's label by default).
QStringList keyCapTexts(const HotKey& hotKey, const KeyLabeler& keyLabel = {});

class KeyCapsView : public QWidget {
  Q_OBJECT
 public:
  explicit KeyCapsView(QWidget* parent = nullptr);

  // None draws nothing.
  void setHotKey(const std::optional<HotKey>& hotKey);
  const std::optional<HotKey>& hotKey() const { return hotKey_; }
  QStringList capTexts() const { return caps_; }
  // Larger caps for the recorder dialog.
  void setScale(qreal scale);
  // Draws the caps in a warning colour (a combination that cannot be used).
  void setWarning(bool warning);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont capFont() const;
  int capWidth(const QString& text) const;

  std::optional<HotKey> hotKey_;
  QStringList caps_;
  qreal scale_ = 1.0;
  bool warning_ = false;
};

}  // namespace quorvane
