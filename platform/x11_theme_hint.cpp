#include "platform/x11_theme_hint.h"

#include "platform/x11_display.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quorvane {

void setWindowThemeVariant(QWidget* window, bool dark) {
  const X11Display x11;
  if (window == nullptr || x11.connection() == nullptr) return;
  xcb_connection_t* c = x11.connection();
  const auto atom = [c](const char* name) -> xcb_atom_t {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
  };
  const xcb_atom_t variant = atom("_GTK_THEME_VARIANT");
  const xcb_atom_t utf8 = atom("UTF8_STRING");
  if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  const char* value = dark ? "dark" : "light";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), variant, utf8, 8,
                      static_cast<uint32_t>(std::strlen(value)), value);
  xcb_flush(c);
}

}  // namespace quorvane
