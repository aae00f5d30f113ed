#pragma once

namespace quorvane {

// Brings the application's X server time up to the server's present time.
//
// Taking the clipboard needs a time no older than the last change of its
// owner. The toolkit keeps the time of the last event it received, which may
// be older than another client's copy when this process has seen no input
// since (a global hot key, a channel call); its claim would then be refused
// and the clipboard left unchanged. Call this right before writing the
// clipboard. Does nothing outside X11.
void refreshX11Timestamp();

}  // namespace quorvane
