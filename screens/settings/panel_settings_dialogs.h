#pragma once

// The dialogs and notices the settings setters ask for, as overlays inside
// the panel.

#include "settings/settings_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorvane {

class PanelSettingsDialogs : public QObject, public SettingsDialogs {
  Q_OBJECT
 public:
  // `panel` is where the dialogs and notices appear (any widget of the
  // panel window).
  explicit PanelSettingsDialogs(QWidget* panel, QObject* parent = nullptr);

  // The settings page while it is open (none once it is closed).
  void setSettingsPage(QWidget* page) { page_ = page; }

  bool screenShown() const override;
  QCoro::Task<bool> confirmEncryptionChange(bool enable) override;
  QCoro::Task<bool> promptNotificationsPermission() override;
  void showNotice(const QString& message) override;

 private:
  QPointer<QWidget> panel_;
  QPointer<QWidget> page_;
};

}  // namespace quorvane
