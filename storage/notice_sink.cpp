/*
 * Prints each notice as a line of its own on standard output, flushed at once, through one shared
 * sink.
 */
#include "pellik/notice_sink.h"

#include <iostream>

namespace pellik {

namespace {

class StandardOutputNotices : public NoticeSink {
public:
    void notice(std::string_view text) override { std::cout << text << std::endl; }
};

}  // namespace

NoticeSink& standardOutputNotices() {
    static StandardOutputNotices sink;
    return sink;
}

}  // namespace pellik
