// The sprite memory as two files: a 16-byte header (record count, used
// length, capacity, the block's address when saved; little-endian words)
// and the used bytes of the block. Records refer to their data by offset,
// so the saved address is 0; a file that holds addresses of another block
// is relocated by the difference on loading.
#pragma once

#include <cstdint>
#include <span>

struct Engine;
struct SpriteBank;

constexpr uint32_t kSpriteFileHeaderBytes = 16;

// Both files through the atomic write; 1, or 0 after a failed write (with
// the file layer's boxes when ask).
int SaveSpriteMemory(Engine& e, const char* header_name, const char* data_name, bool ask);

enum class SpriteLoad { kOk, kReadFailed, kNoMemory, kTooLarge, kDamaged };

// Checks a loaded header and data against the bank: the data must fit its
// capacity, and after relocation every directory entry must lie in the used
// length with its data behind the directory. On kOk the bank holds the
// data; otherwise it is unchanged.
SpriteLoad ApplySpriteFiles(SpriteBank& b, std::span<const uint8_t> header, std::span<const uint8_t> data);

// Reads both files and applies them. Read failures have shown the file
// layer's boxes; a refused file shows its own message. The bank changes only
// on kOk.
SpriteLoad LoadSpriteMemory(Engine& e, const char* header_name, const char* data_name);
