/*
 * Turns build-time macros into strings and URLs; each macro must expand to a string literal, so
 * one left undefined stops the compile.
 */
#include "screens/about/maker_info.h"

namespace quorvane {

QString makerName() { return QStringLiteral(QV_MAKER_NAME); }
QString makerDomain() { return QStringLiteral(QV_MAKER_DOMAIN); }
// QUrl reports a malformed address as an invalid url, not as an error here.
QUrl makerHomepageUrl() { return QUrl(QStringLiteral(QV_MAKER_HOMEPAGE_URL)); }
QUrl productHomepageUrl() { return QUrl(QStringLiteral(QV_PRODUCT_HOMEPAGE_URL)); }
QUrl encryptionPageUrl() { return QUrl(QStringLiteral(QV_ENCRYPTION_PAGE_URL)); }
QUrl contactPageUrl() { return QUrl(QStringLiteral(QV_CONTACT_PAGE_URL)); }
QUrl termsOfUseUrl() { return QUrl(QStringLiteral(QV_TERMS_OF_USE_URL)); }
QUrl privacyPolicyUrl() { return QUrl(QStringLiteral(QV_PRIVACY_POLICY_URL)); }

}  // namespace quorvane
