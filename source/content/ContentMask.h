#pragma once

// The content mask of masked ("TCVQ") containers. It is obfuscation, not protection: every
// non-zero seed stands for the same fixed table, which the program itself holds.

#include <cstddef>
#include <cstdint>

class CExpansion;

constexpr size_t kContentMaskLength = 128;

// Copies the fixed mask table into a table of kContentMaskLength bytes.
void fillContentMask(uint8_t* table);

// XORs byte k of the buffer with table byte (start + k) modulo 128; applying it twice restores
// the bytes.
void xorWithContentMask(const uint8_t* table, uint8_t* bytes, uint64_t count, uint64_t start);

// Unmasks (or masks) count bytes read from an entry at the start position, with the expansion's
// mask; nothing happens when the count is 0 or the expansion's mask is off.
void applyContentMask(const CExpansion& expansion, uint8_t* bytes, uint64_t count, uint64_t start);

// Whether the export masks the entry of this name in a masked container: every entry but the
// top-level ".info" and the settings files under ".settingsimport" (name without a leading '/').
bool isMaskedEntryName(const char* entryName);
