#pragma once

// The Qt application a test binary runs in: made before the first test and
// deleted after the last, so every test shares one event loop.

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvane {

// `Application` is QCoreApplication, QGuiApplication or QApplication, as the
// test needs; `name` becomes the application's argv[0].
template <typename Application>
class QtTestEnvironment : public ::testing::Environment {
 public:
  explicit QtTestEnvironment(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    // Qt keeps references to argc and argv: both live as long as this object.
    argv_[0] = name_.data();
    app_ = std::make_unique<Application>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<Application> app_;
};

}  // namespace quorvane
