#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "hosts/script/zlib_stream.h"

namespace zoomling {
namespace {

// zoomlingPako is the zlib port that the build puts before the program (CMakeLists.txt);
// its streams are zlib's, byte for byte. The result waits in the module until it is taken.
// part_ends: count offsets into the bytes, each the end of a part deflated in a block of its own.
EM_JS(int, DeflateInModule, (const char* bytes, int size, const double* part_ends, int count), {
  const deflator = new zoomlingPako.Deflate({level : 9, windowBits : 15, memLevel : 9});
  let begin = 0;
  for (let index = 0; index < count; ++index) {
    const end = HEAPF64[(part_ends >> 3) + index];
    if (end == begin) continue;
    deflator.push(HEAPU8.subarray(bytes + begin, bytes + end), zoomlingPako.constants.Z_BLOCK);
    begin = end;
  }
  deflator.push(HEAPU8.subarray(bytes + begin, bytes + size), true);
  if (deflator.err) throw new Error("deflate failed: " + deflator.msg);
  Module.zoomlingZlibResult = deflator.result;
  return Module.zoomlingZlibResult.length;
});

// The inflated size, or -1 cut, -2 too large, -3 damaged (Inflation's order).
EM_JS(int, InflateInModule, (const char* bytes, int size, double largest_bytes), {
  const inflator = new zoomlingPako.Inflate();
  const chunks = [];
  let total = 0;
  inflator.onData = function(chunk) {
    total += chunk.length;
    if (total > largest_bytes) throw new RangeError("too large");
    chunks.push(chunk);
  };
  // The port's own end joins the chunks again; only its status is wanted.
  inflator.onEnd = function(status) { inflator.err = status; };
  try {
    inflator.push(HEAPU8.subarray(bytes, bytes + size), true);
  } catch (error) {
    if (error instanceof RangeError) return -2;
    throw error;
  }
  if (inflator.err) return -3;
  if (!inflator.ended) return -1;
  const whole = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    whole.set(chunk, offset);
    offset += chunk.length;
  }
  Module.zoomlingZlibResult = whole;
  return total;
});

EM_JS(void, TakeResult, (char* into), {
  HEAPU8.set(Module.zoomlingZlibResult, into);
  Module.zoomlingZlibResult = null;
});

std::string Taken(int size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) TakeResult(bytes.data());
  return bytes;
}

}  // namespace

std::string ZlibDeflated(std::string_view bytes, const std::vector<std::size_t>& part_ends) {
  const std::vector<double> ends(part_ends.begin(), part_ends.end());
  return Taken(
      DeflateInModule(bytes.data(), static_cast<int>(bytes.size()), ends.data(), static_cast<int>(ends.size())));
}

Inflation ZlibInflate(std::string_view bytes, std::size_t largest_bytes, std::string& inflated) {
  const int size = InflateInModule(bytes.data(), static_cast<int>(bytes.size()), static_cast<double>(largest_bytes));
  if (size == -1) return Inflation::kCut;
  if (size == -2) return Inflation::kTooLarge;
  if (size < 0) return Inflation::kDamaged;
  inflated = Taken(size);
  return Inflation::kWhole;
}

}  // namespace zoomling
