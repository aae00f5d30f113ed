/*
 * Reads the accent colour and the colour scheme from the desktop portal over D-Bus and turns the
 * portal's change signal into a typed Qt signal. Both reads fetch a raw value through readSetting
 * and hand it to a converter that accepts only the expected type and range. The watcher uses the
 * same unwrapping and the same scheme converter, so a read and an announcement follow the same
 * rules. It reports changes only; a caller that wants the present scheme has to read it as well.
 */
#include "platform/desktop_portal_settings.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <qcoro/qcorodbus.h>

namespace quorvane {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");

// Unwraps variants until a plain value or a structure remains; the older
// Read call wraps the value in one more variant than ReadOne.
QVariant unwrap(QVariant value) {
  // A ReadOne answer takes one round and a Read answer two. The limit of four ends the loop on
  // deeper nesting; what is left is then still a QDBusVariant, which both converters reject by its
  // type.
  for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>();
       ++depth)
    value = value.value<QDBusVariant>().variant();
  return value;
}

// ReadOne where the portal has it, else the older Read; none on any error.
QCoro::Task<std::optional<QVariant>> readSetting(QDBusConnection bus, QString key, int timeoutMs) {
  if (!bus.isConnected()) co_return std::nullopt;
  for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kNamespace << key;
    // The timeout counts for each call, not for the pair. A call that times out comes back as an
    // error message, so it needs no handling of its own.
    const QDBusMessage reply = co_await bus.asyncCall(call, timeoutMs);
    // A reply without arguments fails this test; its error name is empty, so it ends in none below
    // without a second call.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      co_return unwrap(reply.arguments().constFirst());
    // Only an old portal without ReadOne is worth a second call.
    if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) co_return std::nullopt;
  }
  // Reached when both methods were answered with UnknownMethod.
  co_return std::nullopt;
}

std::optional<QColor> accentColorFrom(const QVariant& value) {
  // QtDBus leaves a structure undecoded as a QDBusArgument, whereas a plain value such as a string
  // has its own type and stops here.
  if (value.userType() != qMetaTypeId<QDBusArgument>()) return std::nullopt;
  const QDBusArgument argument = value.value<QDBusArgument>();
  // Checked before anything is extracted, because the reads below take exactly three doubles.
  if (argument.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
  double r = -1, g = -1, b = -1;
  argument.beginStructure();
  argument >> r >> g >> b;
  argument.endStructure();
  // Both bounds are inclusive. A NaN fails the comparisons and is rejected along with values such
  // as -1 or 1.5.
  const auto inRange = [](double c) { return c >= 0.0 && c <= 1.0; };
  if (!inRange(r) || !inRange(g) || !inRange(b)) return std::nullopt;
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

std::optional<PortalColorScheme> colorSchemeFrom(const QVariant& value) {
  // The type must match exactly: a string or a signed integer gives none, even if it could be
  // converted to a number.
  if (value.userType() != QMetaType::UInt) return std::nullopt;
  const uint scheme = value.toUInt();
  // Guards the cast, since the enum names only 0 to 2; a 3 gives none rather than an unnamed enum
  // value.
  if (scheme > 2) return std::nullopt;
  return static_cast<PortalColorScheme>(scheme);
}

}  // namespace

QCoro::Task<std::optional<QColor>> readPortalAccentColor(QDBusConnection bus, int timeoutMs) {
  const std::optional<QVariant> value = co_await readSetting(bus, QStringLiteral("accent-color"), timeoutMs);
  co_return value ? accentColorFrom(*value) : std::nullopt;
}

QCoro::Task<std::optional<PortalColorScheme>> readPortalColorScheme(QDBusConnection bus, int timeoutMs) {
  const std::optional<QVariant> value = co_await readSetting(bus, QStringLiteral("color-scheme"), timeoutMs);
  co_return value ? colorSchemeFrom(*value) : std::nullopt;
}

PortalColorSchemeWatcher::PortalColorSchemeWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // Any sender: the portal's unique name changes when it restarts.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
               SLOT(onSettingChanged(QDBusMessage)));
}

PortalColorSchemeWatcher::~PortalColorSchemeWatcher() {
  // The arguments have to match those of the connect call for the subscription to be removed.
  bus_.disconnect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
}

void PortalColorSchemeWatcher::onSettingChanged(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // The size is tested first, so the indexing is reached only with three arguments present.
  if (args.size() != 3 || args[0].toString() != kNamespace || args[1].toString() != QLatin1String("color-scheme"))
    return;
  if (const auto scheme = colorSchemeFrom(unwrap(args[2]))) emit colorSchemeChanged(*scheme);
}

}  // namespace quorvane
