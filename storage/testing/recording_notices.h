#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "pellik/notice_sink.h"

namespace pellik::testing {

// Keeps the notices it is given, each as a line, as standard output would
// show them.
class RecordingNotices : public NoticeSink {
public:
    void notice(std::string_view text) override {
        text_ += text;
        text_ += '\n';
    }
    // What was given since the last call, and forgets it.
    std::string take() { return std::exchange(text_, {}); }

private:
    std::string text_;
};

}  // namespace pellik::testing
