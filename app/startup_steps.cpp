#include "app/startup_steps.h"

namespace quorvane {

StartupSteps defaultStartupSteps() {
  StartupSteps steps;
  // Filled in as the languages, the tray, the window presentation and the
  // history screen arrive.
  return steps;
}

}  // namespace quorvane
