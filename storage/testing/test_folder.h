/*
 * Gives a test a scratch directory named after the running test, created on construction and
 * deleted with its contents on destruction.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace pellik {

// A fresh folder under the test run's scratch root, removed afterwards.
class TestFolder {
public:
    TestFolder() {
        const char* root = std::getenv("QV_TEST_ROOT");
        std::filesystem::path base = root != nullptr ? root : std::filesystem::temp_directory_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
        // Names of parameterised tests contain slashes, which would otherwise turn one folder into
        // nested ones.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        std::filesystem::path dir = base / ("pellik-" + name);
        // Takes the first free name: if pellik-A.b exists, pellik-A.b-1 is tried, then
        // pellik-A.b-2.
        for (int i = 1; std::filesystem::exists(dir); ++i) dir = base / ("pellik-" + name + "-" + std::to_string(i));
        std::filesystem::create_directories(dir);
        root_ = dir.string();
    }
    ~TestFolder() {
        std::error_code ec;
        // File system errors go to ec, since an exception leaving a destructor would end the test
        // process.
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& root() const { return root_; }
    std::string path(const std::string& name) const { return name.empty() ? root_ : root_ + "/" + name; }

private:
    std::string root_;
};

}  // namespace pellik
