#pragma once

// Who makes the program and where its pages are: build configuration (the
// CMake cache variables QV_MAKER_NAME, QV_MAKER_DOMAIN and QV_*_URL), so a
// packager names their own without touching the code.

#include <QUrl>

namespace quorvane {

QString makerName();
QString makerDomain();
QUrl makerHomepageUrl();
QUrl productHomepageUrl();
QUrl encryptionPageUrl();
QUrl contactPageUrl();
QUrl termsOfUseUrl();
QUrl privacyPolicyUrl();

}  // namespace quorvane
