#pragma once

// Reading the clipboard into a ClipboardState.

#include "clipboard/clipboard_state.h"
#include "platform/system_clipboard.h"

#include <optional>

namespace quorvane {

// Largest image the clipboard may hand over, in bytes, and the most memory a
// decoder may take for one image, in MiB. A bigger or undecodable image is
// left out with a warning; the rest of the clipboard is still read.
inline constexpr qsizetype kMaxClipboardImageBytes = 64 * 1024 * 1024;
inline constexpr int kImageAllocationLimitMiB = 256;

// Reads the clipboard in one pass:
// 1. files: the text/uri-list entries that are local file URIs, as paths;
//    any other URI (a web link) logs the warning "Failed to parse URI: "
//    with the reason on ClipboardInfo and adds nothing;
// 2. image: only while no file was found, the first offered format of
//    imageFormatsInReadOrder(), its bytes as they are;
// 3. text and HTML, an empty one counting as none.
// Gives none, with the warning "Failed to read clipboard: ", when the
// clipboard cannot be read, or when its owner offered some of these formats
// and handed over none of them (it may not be ready yet: the caller reads
// again later).
std::optional<ClipboardState> readClipboardSnapshot(SystemClipboard& clipboard);

// Whether the bytes hold an image of the format that a decoder can open
// within the allocation limit; the reason otherwise.
QString checkImageBytes(const QByteArray& bytes, ImageFormat format);

}  // namespace quorvane
