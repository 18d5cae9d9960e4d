#pragma once

#include <cstdint>

#include "framework/CFileFormat.h"

class CInsertFX;

// One ".fxPreset" file: a 200-byte header naming the effect type and the preset, then the
// effect's chunk. Integers are little-endian; texts are the system's 8-bit texts, zero-padded
// within their fields.
//   0..63 type name, 64 zero, 65..191 preset name, 192..195 zero, 196 chunk size, 200 chunk
class CSinglePresetFile : public Ostra::CFileFormat {
public:
    static constexpr int32_t kHeaderSize = 200;
    static constexpr int32_t kTypeNameOffset = 0;
    static constexpr int32_t kTypeNameBytes = 64;
    static constexpr int32_t kPresetNameOffset = 65;
    static constexpr int32_t kPresetNameBytes = 127;
    static constexpr int32_t kChunkSizeOffset = 196;
    // A stated chunk size may run past the file's end (the rest reads as zeros), but not by
    // more than this: a damaged size must not make a preset load allocate gigabytes.
    static constexpr int64_t kMaxChunkBeyondFile = int64_t(64) << 20;

    enum ReadResult : int32_t {
        kNotOpened = 0,
        kNothingApplied = 1,  // short header, another type or no chunk
        kApplied = 2,
    };

    CSinglePresetFile();

    // Applies the file to the effect and keeps its header; true only when a chunk was applied.
    bool loadIntoEffect(CInsertFX* effect, const char* path);
    // The header's preset name, read within its field.
    const char* getPresetName() const { return presetName_; }
    const uint8_t* getHeader() const { return header_; }

    // The reading steps every preset load shares: the header into `header` (kHeaderSize
    // bytes), then, when it matches the effect, the chunk into the effect's setChunk.
    static ReadResult readIntoEffect(CInsertFX* effect, const char* path, uint8_t* header);
    // Writes header and chunk through a temporary file that replaces the target only when
    // complete, so a failed save never destroys an earlier preset.
    static bool writeFile(const char* path, const char* typeName, const char* presetName, const void* chunk,
                          int32_t size);

private:
    void takePresetName();

    uint8_t header_[kHeaderSize] = {};
    char presetName_[kPresetNameBytes + 1] = {};
};
