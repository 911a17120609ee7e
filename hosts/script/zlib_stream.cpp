/*
 * Packs bytes into one zlib stream and unpacks such a stream, both wholly in memory through zlib's
 * streaming calls. Deflating sizes its output once at the start, while inflating grows it chunk by
 * chunk under the caller's limit.
 */
#include "hosts/script/zlib_stream.h"

#include <zlib.h>

#include <array>
#include <new>

namespace zoomling {

// The ends must not decrease or pass bytes.size(). With 10 bytes and ends 3, 3 and 8, the blocks
// hold bytes 0 to 2, 3 to 7, and 8 to 9.
std::string ZlibDeflated(std::string_view bytes, const std::vector<std::size_t>& part_ends) {
  z_stream stream{};
  constexpr int kWindowBits = 15;
  constexpr int kMemoryLevel = 9;
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  // A block's end takes a few bytes at most.
  constexpr std::size_t kBlockEnd_bytes = 16;
  std::string deflated(
      deflateBound(&stream, static_cast<uLong>(bytes.size())) + kBlockEnd_bytes * (part_ends.size() + 1), '\0');
  stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
  stream.avail_out = static_cast<uInt>(deflated.size());
  std::size_t begin = 0;
  bool failed = false;
  for (const std::size_t part_end : part_ends) {
    // An empty part has no block: deflate would find nothing to do.
    if (part_end == begin) continue;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + begin));
    stream.avail_in = static_cast<uInt>(part_end - begin);
    // Input left over means the output ran out of room. After a failure the short circuit skips
    // further deflate calls.
    failed = failed || deflate(&stream, Z_BLOCK) != Z_OK || stream.avail_in != 0;
    begin = part_end;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + begin));
  stream.avail_in = static_cast<uInt>(bytes.size() - begin);
  failed = failed || deflate(&stream, Z_FINISH) != Z_STREAM_END;
  deflated.resize(deflated.size() - stream.avail_out);
  deflateEnd(&stream);
  if (failed) throw std::bad_alloc();
  return deflated;
}

// Unless the result is kWhole, inflated may hold part of the data.
Inflation ZlibInflate(std::string_view bytes, std::size_t largest_bytes, std::string& inflated) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  inflated.clear();
  std::array<char, 64 * 1024> chunk;
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    result = inflate(&stream, Z_NO_FLUSH);
    inflated.append(chunk.data(), chunk.size() - stream.avail_out);
    // Borrows an error code to end the loop. The size is tested after the append, so inflated can
    // exceed the limit by at most one chunk.
    if (inflated.size() > largest_bytes) result = Z_MEM_ERROR;
  }
  const bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  // Input that ends early leaves inflate unable to go on, which it reports as Z_BUF_ERROR.
  if (result == Z_BUF_ERROR) return Inflation::kCut;
  if (result == Z_MEM_ERROR) return Inflation::kTooLarge;
  if (result != Z_STREAM_END || trailing) return Inflation::kDamaged;
  return Inflation::kWhole;
}

}  // namespace zoomling
