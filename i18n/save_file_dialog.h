#pragma once

#include "i18n/translation_export.h"

namespace quorvane {

// The toolkit's save-file dialog, application-modal, awaited without a
// nested event loop.
class QtSaveFileDialog : public SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
};

}  // namespace quorvane
