/*
 * Writes text to std::cout with a newline and a flush.
 */
#include "engine_log.h"

#include <iostream>

namespace pellik {

void logEngineWarning(std::string_view text) {
    std::cout << text << std::endl;
}

}  // namespace pellik
