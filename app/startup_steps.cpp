#include "app/startup_steps.h"

#include "app/window_setup.h"

namespace quorvane {

StartupSteps defaultStartupSteps() {
  StartupSteps steps;
  steps.initWindow = initWindow;
  steps.attachPanel = attachPanelToRoot;
  // Filled in as the languages, the tray, the window presentation and the
  // history screen arrive.
  return steps;
}

}  // namespace quorvane
