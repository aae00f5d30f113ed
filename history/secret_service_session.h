// libsecret's connection to the Secret Service and its session, opened
// before the first read needs them. Kept apart from the Qt code: the GLib
// headers it needs and Qt's keywords do not mix.
#pragma once

namespace quorvane {

// Starts a password lookup that finds nothing, in the calling thread's GLib
// main context: it sets up what qtkeychain's reads then find made, the
// Secret Service proxy shared by libsecret's password calls with its bus
// connection and session (the key agreement that encrypts secrets in
// transit). No stored item matches, so nothing is unlocked and the user is
// never asked anything. Returns false, without calling `done`, when
// libsecret is not there; otherwise `done(data)` runs later in that context
// once the lookup has ended, whether it reached the Secret Service or not
// (a read after it tries again and reports).
bool openSecretServiceSession(void (*done)(void*), void* data);

}  // namespace quorvane
