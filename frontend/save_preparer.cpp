// Preparing a save file for the game module.
#include "frontend/save_preparer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "frontend/frontend_files.h"
#include "platform/system/files.h"
#include "common/byte_order.h"

namespace {
// Turns a gzip-packed save into the menu.sav and game.sav files of the exchange root. fe_read_save
// reads, unpacks and splits the save in memory without touching the exchange folder, and
// fe_write_save then writes the pieces, so a caller can wait for other players in between. FE_SAVE
// carries the checked pieces from one half to the other. A step that fails leaves its reason in
// error.
uint32_t read_u32(const std::vector<uint8_t>& bytes, size_t at) { return get_u32_le(bytes.data() + at); }

// Only the text is lowered, so the suffix must be given in lower case.
bool ends_with_nocase(const std::string& text, const char* suffix) {
  const size_t n = strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[text.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}
}  // namespace

namespace {
// How a pass over the stream ended; fe_gunzip turns each value but whole into an error text. A
// stream that stops early counts as damaged.
enum class Inflated { whole, too_big, damaged, trailing, no_zlib };

// Runs the stream through inflate once, handing each piece it produces to take; stops
// before the total would pass limit.
template <class Take>
Inflated inflate_stream(const std::vector<uint8_t>& packed, size_t limit, Take take) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip wrapper and check its trailer. From here
  // on the loop leaves by break, never by return, so that inflateEnd runs.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Inflated::no_zlib;
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = uInt(packed.size());
  uint8_t chunk[65536];
  size_t total = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    const size_t produced = sizeof chunk - stream.avail_out;
    // The total never exceeds the limit, so the subtraction cannot wrap. With a limit of 100000, a
    // first piece of 65536 leaves 34464, and a second of 40000 is refused before take sees it.
    if (produced > limit - total) {
      result = Z_MEM_ERROR;
      break;
    }
    total += produced;
    take(chunk, produced);
    // A full chunk may mean that output is still pending inside zlib, so running out of input ends
    // the loop here only when the chunk has room left.
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
      result = Z_BUF_ERROR;   // the input ended inside the stream
      break;
    }
  }
  const uInt left = stream.avail_in;
  inflateEnd(&stream);
  if (result == Z_MEM_ERROR) return Inflated::too_big;
  if (result != Z_STREAM_END) return Inflated::damaged;
  return left != 0 ? Inflated::trailing : Inflated::whole;
}
}  // namespace

bool fe_gunzip(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, std::string& error, size_t limit) {
  out = std::vector<uint8_t>();
  // A gzip stream has a 10-byte header and an 8-byte trailer, so anything under 18 bytes cannot be
  // one.
  if (packed.size() < 18 || packed[0] != 0x1F || packed[1] != 0x8B) {
    error = "it is not a gzip stream";
    return false;
  }
  // Inflated twice: first only counted, so that the output is taken once at its size
  // (neither a growing buffer's copies nor a size the stream merely claims).
  size_t size = 0;
  Inflated result = inflate_stream(packed, limit, [&](const uint8_t*, size_t n) { size += n; });
  if (result == Inflated::whole) {
    out.reserve(size);
    // The counted size serves as the limit, so this pass stays within the reserved space and the
    // vector does not grow again.
    result = inflate_stream(packed, size, [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
  }
  if (result == Inflated::whole) return true;
  // Assigning a new vector gives the memory back, which clear() would not have to do.
  out = std::vector<uint8_t>();
  switch (result) {
    case Inflated::no_zlib: error = "zlib could not start"; break;
    case Inflated::too_big: error = "it unpacks to more than the front end accepts"; break;
    case Inflated::trailing: error = "bytes follow its gzip stream"; break;
    default: error = "its gzip stream is damaged or cut short"; break;
  }
  return false;
}

bool fe_split_save(std::vector<uint8_t>&& bytes, bool network, FE_SAVE& save, std::string& error) {
  save = FE_SAVE();
  save.network = network;
  size_t at = 0;
  if (network) {
    if (bytes.size() < FE_SAVE_NET_HEAD) {
      error = "the network head is missing";
      return false;
    }
    save.connected = read_u32(bytes, 16);
    // Each of the low twelve bits stands for a player: 0x0005 names players 0 and 2, while 0x1000
    // is refused.
    if (save.connected == 0 || (save.connected >> 12) != 0) {
      error = "the network head names no players or players beyond 0..11";
      return false;
    }
    at = FE_SAVE_NET_HEAD;
  }
  if (bytes.size() - at < 4) {
    error = "the menu block is missing";
    return false;
  }
  const uint32_t menu_size = read_u32(bytes, at);
  at += 4;
  // Comparing with what is left avoids a sum that could overflow. In a file of 100 bytes with the
  // block at 4, a size of 96 passes here but leaves no body, so the next check refuses it.
  if (menu_size > bytes.size() - at) {
    error = "the menu block runs past the end of the file";
    return false;
  }
  save.menu.assign(bytes.begin() + at, bytes.begin() + at + menu_size);
  at += menu_size;
  // The position is not moved past the magic and version, so both stay at the front of the body
  // that goes to game.sav.
  if (bytes.size() - at < 8 || read_u32(bytes, at) != FE_SAVE_MAGIC) {
    error = "the body does not begin with \"2REV\"";
    return false;
  }
  const uint32_t version = read_u32(bytes, at + 4);
  if (version != FE_SAVE_VERSION && version != FE_SAVE_VERSION_WIDE_SUMS) {
    error = "the body is of version " + std::to_string(version) + ", not 256 or 257";
    return false;
  }
  // The body is the tail of the bytes: moved down in place, never copied.
  bytes.erase(bytes.begin(), bytes.begin() + ptrdiff_t(at));
  save.body = std::move(bytes);
  return true;
}

// The extension outranks the configured mode, which decides only for other names.
bool fe_save_is_network(const std::string& path, bool multiplayer) {
  if (ends_with_nocase(path, ".sms")) return true;
  if (ends_with_nocase(path, ".sss")) return false;
  return multiplayer;
}

bool fe_read_save(const std::string& path, bool network, FE_SAVE& save, std::string& error) {
  std::vector<uint8_t> packed, bytes;
  if (!fe_read_file(path, packed)) {
    error = "cannot read " + path;
    return false;
  }
  const bool unpacked = fe_gunzip(packed, bytes, error);
  // The packed bytes are released before the split, since they are no longer needed.
  packed = std::vector<uint8_t>();
  if (!unpacked || !fe_split_save(std::move(bytes), network, save, error)) {
    error = path + " is not a save game: " + error;
    return false;
  }
  return true;
}

bool fe_write_save(const FE_SAVE& save, const FE_EXCHANGE& exchange, std::string& error) {
  if (!fe_make_exchange(exchange, error)) return false;
  const std::string menu = fe_join(exchange.root, "menu.sav");
  const std::string body = fe_join(exchange.root, "game.sav");
  // An empty menu block stands for a missing menu.sav.
  const bool menu_ok = save.menu.empty() ? (plat_file_delete(menu.c_str()), true) : fe_write_file(menu, save.menu);
  // The menu goes first, and when it fails game.sav is left alone.
  if (!menu_ok || !fe_write_file(body, save.body)) {
    error = "cannot write " + (menu_ok ? body : menu);
    return false;
  }
  return true;
}

// Does both halves with no wait between; a failed read leaves the exchange folder untouched.
bool fe_prepare_save(const std::string& path, bool network, const FE_EXCHANGE& exchange, std::string& error) {
  FE_SAVE save;
  return fe_read_save(path, network, save, error) && fe_write_save(save, exchange, error);
}
