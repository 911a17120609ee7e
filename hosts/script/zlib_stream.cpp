#include "hosts/script/zlib_stream.h"

#include <zlib.h>

#include <array>
#include <new>

namespace zoomling {

std::string ZlibDeflated(std::string_view bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string deflated(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::bad_alloc();
  }
  deflated.resize(size);
  return deflated;
}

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
    if (inflated.size() > largest_bytes) result = Z_MEM_ERROR;
  }
  const bool trailing = stream.avail_in != 0;
  inflateEnd(&stream);
  if (result == Z_BUF_ERROR) return Inflation::kCut;
  if (result == Z_MEM_ERROR) return Inflation::kTooLarge;
  if (result != Z_STREAM_END || trailing) return Inflation::kDamaged;
  return Inflation::kWhole;
}

}  // namespace zoomling
