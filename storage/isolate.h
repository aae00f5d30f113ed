#pragma once

#include <string>
#include <string_view>

namespace pellik {

// An isolate is a thread with a debug name. The process's first thread is
// "main"; another thread is known by the name given to it here, else by its
// system thread name (pthread_setname_np, which Qt sets for named threads),
// else it has none ("").
std::string currentIsolateName();
// Names the calling thread's isolate; "" forgets the name given.
void setCurrentIsolateName(std::string name);

// Isolates the engine may be used from without a warning: "main" and
// "_pellik_isolate".
bool isSafeIsolateName(std::string_view name);
// The warning printed when the engine is initialised from another isolate.
std::string multiIsolateWarning(std::string_view name);

}  // namespace pellik
