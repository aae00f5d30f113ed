#pragma once

// Opening the maker's pages in the system's browser.

#include <QUrl>

class QWidget;

namespace quorvane {

// Opens `url` through the desktop; when it cannot be opened, a notice in the
// window of `context` says so. Returns whether it opened.
bool openLink(QWidget* context, const QUrl& url);

}  // namespace quorvane
