#include <emscripten/emscripten.h>

#include <string>

#include "hosts/script/zlib_stream.h"

namespace zoomling {
namespace {

// zoomlingPako is the zlib port that the build puts before the program (CMakeLists.txt);
// its streams are zlib's, byte for byte. The result waits in the module until it is taken.
EM_JS(int, DeflateInModule, (const char* bytes, int size), {
  Module.zoomlingZlibResult = zoomlingPako.deflate(HEAPU8.subarray(bytes, bytes + size), {level : 9});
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

std::string ZlibDeflated(std::string_view bytes) {
  return Taken(DeflateInModule(bytes.data(), static_cast<int>(bytes.size())));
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
