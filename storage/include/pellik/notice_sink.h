#pragma once

#include <string_view>

namespace pellik {

// Where the engine's notices go: "Recovering corrupted box.", the precision
// and adapter warnings, and the failures it meets after a write is already
// done. Each notice is one piece of plain text, printed as it is. The engine
// has no logger of its own and must not depend on the application's; it is
// given a sink (Pellik's constructor) and uses nothing else.
class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    virtual void notice(std::string_view text) = 0;
};

// Prints each notice as a plain line on standard output: the sink of an
// engine given no other, and of the parts that run without an engine.
NoticeSink& standardOutputNotices();

}  // namespace pellik
