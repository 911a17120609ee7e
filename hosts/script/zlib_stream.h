#pragma once
// The zlib stream that a replay link's recording is deflated into: zlib natively, and in the
// WebAssembly builds the same format from the JavaScript port that the program carries.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zoomling {

enum class Inflation { kWhole, kCut, kTooLarge, kDamaged };

// At the best compression; each part that ends at one of part_ends (in order) in a deflate block
// of its own, so that each gets the codes that suit it, and the rest in the last.
std::string ZlibDeflated(std::string_view bytes, const std::vector<std::size_t>& part_ends = {});
// One whole stream and nothing after it; kTooLarge once it would inflate past largest_bytes.
Inflation ZlibInflate(std::string_view bytes, std::size_t largest_bytes, std::string& inflated);

}  // namespace zoomling
