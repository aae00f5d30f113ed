#pragma once

// A test binary's application under a real window manager: openbox on the
// test's display comes first, so that the application meets a managed
// display, and stops after the application is gone.

#include "platform/testing/qt_test_environment.h"
#include "runner/testing/x11_desktop.h"

#include <memory>
#include <string>

namespace quorvane::testing {

template <typename Application>
class WindowManagerEnvironment : public QtTestEnvironment<Application> {
 public:
  explicit WindowManagerEnvironment(std::string name) : QtTestEnvironment<Application>(std::move(name)) {}

  void SetUp() override {
    openbox_ = std::make_unique<Openbox>();
    QtTestEnvironment<Application>::SetUp();
  }
  void TearDown() override {
    QtTestEnvironment<Application>::TearDown();
    openbox_.reset();
  }
  static bool windowManagerRuns() { return openbox_ && openbox_->running(); }

 private:
  static inline std::unique_ptr<Openbox> openbox_;
};

}  // namespace quorvane::testing
