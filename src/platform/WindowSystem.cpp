#include "WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window that `window`'s property `check` names, or none.
xcb_window_t NamedWindow(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check) {
  const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) != 4) return XCB_NONE;
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Whether some client has the root's substructure redirected to it: only a
// window manager does, and the server then hands it every request to map a
// window. The server reports the union of all clients' event masks, so this
// asks without taking anything.
bool RedirectsTheRoot(xcb_connection_t* connection, xcb_window_t root) {
  const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr));
  return attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// A window manager takes the redirection first and names its EWMH check
// window on the root some time later in its start-up; a window shown in
// between is the window manager's to size all the same. The check window
// names itself; a property left behind by one that has gone does not.
bool X11WindowManagerRunning(xcb_connection_t* connection) {
  const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
  for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection)); roots.rem; xcb_screen_next(&roots)) {
    if (RedirectsTheRoot(connection, roots.data->root)) return true;
    if (check == XCB_ATOM_NONE) continue;
    const xcb_window_t named = NamedWindow(connection, roots.data->root, check);
    if (named != XCB_NONE && NamedWindow(connection, named, check) == named) return true;
  }
  return false;
}

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool TWindowSystem::ActivatesOnRequest() {
  const QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  return integration && integration->hasCapability(QPlatformIntegration::WindowActivation);
}

bool TWindowSystem::ManagesWindows() {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return true;  // not X11: the compositor, or a platform that sizes windows itself
  return X11WindowManagerRunning(connection);
}

bool TWindowSystem::AskAgainToMap(QWindow* window) {
  xcb_connection_t* connection = X11Connection();
  if (!connection || !window || !window->handle()) return false;
  const auto id = xcb_window_t(window->winId());
  const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr));
  if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED) return false;
  // A window manager gives every window it manages a WM_STATE, an iconic
  // one or one on another desktop too, which it keeps unmapped on purpose.
  // (No such atom yet: no window manager has managed anything.)
  if (const xcb_atom_t wmState = Atom(connection, "WM_STATE"); wmState != XCB_ATOM_NONE) {
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> state(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!state || state->type != XCB_ATOM_NONE) return false;
  }
  xcb_map_window(connection, id);
  xcb_flush(connection);
  return true;
}

}  // namespace platform
