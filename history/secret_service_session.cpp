#include "history/secret_service_session.h"

#include <libsecret/secret.h>

#include <dlfcn.h>

namespace quorvane {

namespace {

// The library is loaded at run time, as qtkeychain loads it, so that a
// program that never reads the keychain never loads it.
struct Secret {
  decltype(&secret_password_lookup) lookup = nullptr;
  decltype(&secret_password_lookup_finish) lookupFinish = nullptr;
  decltype(&secret_password_free) freePassword = nullptr;
  decltype(&g_error_free) freeError = nullptr;
  bool loaded = false;
};

const Secret& secret() {
  static const Secret library = [] {
    Secret s;
    void* handle = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return s;
    s.lookup = reinterpret_cast<decltype(s.lookup)>(dlsym(handle, "secret_password_lookup"));
    s.lookupFinish = reinterpret_cast<decltype(s.lookupFinish)>(dlsym(handle, "secret_password_lookup_finish"));
    s.freePassword = reinterpret_cast<decltype(s.freePassword)>(dlsym(handle, "secret_password_free"));
    s.freeError = reinterpret_cast<decltype(s.freeError)>(dlsym(handle, "g_error_free"));
    s.loaded = s.lookup && s.lookupFinish && s.freePassword && s.freeError;
    return s;
  }();
  return library;
}

// A schema of our own that no stored item has: the lookup through it sets
// up what every password lookup shares (libsecret's backend, its bus
// connection and session) and finds nothing, so there is nothing to unlock.
const SecretSchema kNoItemSchema = {
    "org.quorvane.Quorvane.SessionCheck",
    SECRET_SCHEMA_NONE,
    {{"check", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

struct Pending {
  void (*done)(void*);
  void* data;
};

void onLookedUp(GObject*, GAsyncResult* result, gpointer data) {
  const Secret& s = secret();
  GError* error = nullptr;
  if (gchar* found = s.lookupFinish(result, &error)) s.freePassword(found);
  if (error != nullptr) s.freeError(error);
  const Pending* pending = static_cast<const Pending*>(data);
  const Pending call = *pending;
  delete pending;
  call.done(call.data);
}

}  // namespace

bool openSecretServiceSession(void (*done)(void*), void* data) {
  const Secret& s = secret();
  if (!s.loaded) return false;
  s.lookup(&kNoItemSchema, nullptr, onLookedUp, new Pending{done, data}, "check", "none", nullptr);
  return true;
}

}  // namespace quorvane
