#pragma once

// A D-Bus bus of a test's own, beside the session bus that scripts/test-env
// gives every test: a stand-in for the system bus, where logind lives.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorvane {

class PrivateBus {
 public:
  // Starts a dbus-daemon that activates nothing; address() is empty when it
  // could not start.
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const QString& address() const { return address_; }

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
};

}  // namespace quorvane
