// The FZFS packed-archive format: encoding and checked decoding, shared by the
// game module's reader and the packer tool. Depends on zlib only.
//
// Layout (little-endian u32 throughout): "FZFS", directory offset D counted from
// byte 8, entry data, then at 8 + D three table blocks (entries, names, block
// offsets), each a packed size P, an element count C, an element size E and P
// bytes that unpack to C x E bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t FZFS_HEADER_BYTES = 8;
constexpr uint32_t FZFS_TABLE_HEAD_BYTES = 12;
constexpr uint32_t FZFS_ENTRY_BYTES = 20;
constexpr uint32_t FZFS_KIND_STORED = 2;
constexpr uint32_t FZFS_KIND_BLOCKS = 8;
// The largest block the packer writes; a reader unpacks a block whole, so a larger one
// is refused rather than allocated.
constexpr uint32_t FZFS_MAX_BLOCK_SIZE = 1u << 24;

// One entry of the entries table.
struct FZFS_ENTRY {
  uint32_t name_offset;  // into the names table
  uint32_t kind;         // FZFS_KIND_STORED or FZFS_KIND_BLOCKS
  uint32_t data_offset;  // stored: absolute file offset; blocks: first block index
  uint32_t size;         // uncompressed bytes
  uint32_t block_size;   // blocks: uncompressed bytes per block
};

// The unpacked directory of an archive.
struct FZFS_DIRECTORY {
  std::vector<FZFS_ENTRY> entries;
  std::vector<char> names;               // NUL-terminated names, '\' separated
  std::vector<uint32_t> block_offsets;   // absolute file offsets
};

// Random access to the bytes of an archive.
struct FZFS_INPUT {
  virtual uint64_t size() = 0;
  // Reads exactly n bytes at offset; false when they are not all there.
  virtual bool read_at(uint64_t offset, void* buffer, uint32_t n) = 0;
};

// Reads and checks the header and the three tables: the magic, every table
// inside the file, claiming no more than the file layer can hold (4096 entries,
// their names, block offsets the file could hold) and unpacking to exactly its
// stated size, every name
// terminated inside the names table, every entry's data inside the file, block
// offsets in order and inside the file, no block size above FZFS_MAX_BLOCK_SIZE, no
// block that could not unpack to its length, no kind but stored and block-compressed. False with the reason in error.
bool fzfs_read_directory(FZFS_INPUT& input, FZFS_DIRECTORY& directory, std::string& error);

// Number of blocks of a block-compressed entry.
uint32_t fzfs_block_count(const FZFS_ENTRY& entry);
// Uncompressed length of block b of a block-compressed entry.
uint32_t fzfs_block_length(const FZFS_ENTRY& entry, uint32_t b);
// Unpacks one zlib stream into exactly length bytes; false when it is corrupt or
// unpacks to another length.
bool fzfs_unpack(const void* packed, uint32_t packed_length, void* out, uint32_t length);
// Unpacks one zlib stream that must give exactly length bytes into out, which
// grows with the output rather than taking the claimed length first; false (out
// emptied) when the stream is corrupt or unpacks to another length.
bool fzfs_unpack_growing(const void* packed, uint32_t packed_length, uint32_t length, std::vector<uint8_t>& out);
// Reads entry i of a checked directory whole; false when the bytes cannot be read
// or a block is corrupt.
bool fzfs_read_entry(FZFS_INPUT& input, const FZFS_DIRECTORY& directory, uint32_t i, std::vector<uint8_t>& out);

// One file to be packed.
struct FZFS_SOURCE_FILE {
  std::string name;            // relative path, '\' separated
  std::vector<uint8_t> data;
  bool compress;               // block-compressed, else stored
};

// An archive being built: the entry data (the bytes from offset 8 up to the
// directory) and its directory. Tests may alter either before encoding.
struct FZFS_ARCHIVE {
  std::vector<uint8_t> body;
  FZFS_DIRECTORY directory;
};

// Lays out files in the given order; compressed entries are cut into blocks of
// block_size bytes (at least 1). False with the reason when the archive would
// not fit the format's 32-bit offsets.
bool fzfs_build(const std::vector<FZFS_SOURCE_FILE>& files, uint32_t block_size, FZFS_ARCHIVE& archive,
                std::string& error);
// The archive's bytes: header, body and the three packed tables.
std::vector<uint8_t> fzfs_encode(const FZFS_ARCHIVE& archive);

// An archive held in memory, as input.
struct FZFS_MEMORY_INPUT : FZFS_INPUT {
  const std::vector<uint8_t>& bytes;
  explicit FZFS_MEMORY_INPUT(const std::vector<uint8_t>& b) : bytes(b) {}
  uint64_t size() override { return bytes.size(); }
  bool read_at(uint64_t offset, void* buffer, uint32_t n) override;
};
