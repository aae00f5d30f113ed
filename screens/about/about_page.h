#pragma once

// The about screen: the logo, the product's name and version, the maker,
// the product texts and the buttons for the licences and the legal pages.
// And the licences page it opens: every component the program is built
// from, with its version, its licence and the licence text the system's
// package documentation holds.

#include "screens/settings/settings_page.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace quorvane {

class AppLogo;
class SettingRow;

class AboutPage : public QWidget {
  Q_OBJECT
 public:
  explicit AboutPage(SettingsPageServices services, QWidget* parent = nullptr);

  QLabel* versionLine() const { return version_; }
  QLabel* makerLabel() const { return maker_; }
  // The buttons of the last row: licences, terms of use, privacy policy.
  QList<QAbstractButton*> legalButtons() const { return legal_; }
  QAbstractButton* makerButton() const { return makerButton_; }
  SettingsPageFrame* frame() const { return frame_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();

  SettingsPageServices services_;
  SettingsPageFrame* frame_;
  QWidget* body_ = nullptr;
  AppLogo* logo_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* maker_ = nullptr;
  QAbstractButton* makerButton_ = nullptr;
  QList<QAbstractButton*> legal_;
};

class LicencesPage : public QWidget {
  Q_OBJECT
 public:
  explicit LicencesPage(std::function<void()> back, QWidget* parent = nullptr);
  // One row a component, in the list's order; a click shows its text.
  QList<SettingRow*> entries() const { return entries_; }
  // The licence text shown for the row opened last.
  QString shownText() const;

 private:
  void showLicence(int index);

  SettingsPageFrame* frame_;
  QList<SettingRow*> entries_;
  QLabel* textTitle_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};

// The maker line: "© <year> <maker>", the year from the system clock.
QString makerLine(int year);

}  // namespace quorvane
