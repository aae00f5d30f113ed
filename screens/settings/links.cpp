/*
 * Hands a URL to the desktop and, when it is invalid or refused, says so in a notice if a widget
 * was given.
 */
#include "screens/settings/links.h"

#include "i18n/language_settings.h"
#include "screens/common/notice.h"

#include <QDesktopServices>

namespace quorvane {

bool openLink(QWidget* context, const QUrl& url) {
  if (url.isValid() && QDesktopServices::openUrl(url)) return true;
  if (context) showNotice(context, currentAppTexts()->common().openLinkFailed(url.toDisplayString()));
  return false;
}

}  // namespace quorvane
