#pragma once
// The zlib stream that a replay link's recording is deflated into: zlib natively, and in the
// WebAssembly builds the same format from the JavaScript port that the program carries.

#include <cstddef>
#include <string>
#include <string_view>

namespace zoomling {

enum class Inflation { kWhole, kCut, kTooLarge, kDamaged };

// At the best compression, as zlib's compress2 makes it.
std::string ZlibDeflated(std::string_view bytes);
// One whole stream and nothing after it; kTooLarge once it would inflate past largest_bytes.
Inflation ZlibInflate(std::string_view bytes, std::size_t largest_bytes, std::string& inflated);

}  // namespace zoomling
