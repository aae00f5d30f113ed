#pragma once

#include <string_view>

namespace pellik {

// Prints one engine notice or warning as a plain line on standard output.
// The storage engine has no logger of its own and must not depend on the
// application's; its notices ("Recovering corrupted box.", the precision
// and adapter warnings) are meant to be seen in the console as they are.
void logEngineWarning(std::string_view text);

}  // namespace pellik
