#include "platform/x11_timestamp.h"

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QScreen>

#include <cstdint>

namespace quorvane {

void refreshX11Timestamp() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!native || !screen) return;
  // "gettimestamp" asks the server (one round trip); "setapptime" stores it
  // as the time the toolkit uses for its own requests.
  const auto now = static_cast<std::uint32_t>(
      reinterpret_cast<quintptr>(native->nativeResourceForScreen(QByteArrayLiteral("gettimestamp"), screen)));
  using SetAppTime = void (*)(QScreen*, std::uint32_t);
  auto setAppTime = reinterpret_cast<SetAppTime>(
      reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen(QByteArrayLiteral("setapptime"))));
  if (now != 0 && setAppTime) setAppTime(screen, now);
}

}  // namespace quorvane
