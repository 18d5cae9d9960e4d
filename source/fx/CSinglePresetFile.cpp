/*
 * Moves one effect preset between disk and an effect, and hands over no chunk until the type name,
 * the stated size and the file's length have passed their checks. A load on an object runs through
 * the static readIntoEffect, which fills header_, and takePresetName then derives presetName_ from
 * it, so the two have to be refreshed together. Saving touches no object state: writeFile builds
 * its own header with the same field helpers.
 */
#include "source/fx/CSinglePresetFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "CORE/FileSystem.h"
#include "source/fx/CInsertFX.h"

namespace {

constexpr char kDefaultPresetName[] = "Default Preset";

int32_t readLittleInt32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned first, because shifting a promoted int left by 24 could
    // reach the sign bit. The bytes 44, 1, 0, 0 give 44 + 256 = 300.
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

void writeLittleInt32(uint8_t* bytes, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int32_t i = 0; i < 4; ++i)
        bytes[i] = uint8_t(v >> (8 * i));
}

void copyIntoField(uint8_t* field, size_t capacity, const char* text)
{
    // Longer text is cut without a terminator and shorter text is not padded, so the field must
    // already be zero.
    if (text)
        std::memcpy(field, text, strnlen(text, capacity));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

CSinglePresetFile::CSinglePresetFile()
{
    copyIntoField(header_ + kPresetNameOffset, kPresetNameBytes, kDefaultPresetName);
    takePresetName();
}

void CSinglePresetFile::takePresetName()
{
    const auto* field = reinterpret_cast<const char*>(header_ + kPresetNameOffset);
    // A full field has no terminator of its own; the search stops after 127 bytes and the zero
    // then takes the 128th byte of presetName_.
    const size_t length = strnlen(field, kPresetNameBytes);
    std::memcpy(presetName_, field, length);
    presetName_[length] = 0;
}

bool CSinglePresetFile::loadIntoEffect(CInsertFX* effect, const char* path)
{
    // Clearing first leaves an empty name when the file cannot be opened. A file rejected after
    // its header was read still leaves its own preset name, although the load returns false.
    std::memset(header_, 0, sizeof header_);
    takePresetName();
    if (!effect)
        return false;
    const ReadResult result = readIntoEffect(effect, path, header_);
    takePresetName();
    return result == kApplied;
}

CSinglePresetFile::ReadResult CSinglePresetFile::readIntoEffect(CInsertFX* effect, const char* path,
                                                                uint8_t* header)
{
    if (!effect || !path)
        return kNotOpened;
    FileHandle file(std::fopen(path, "rb"));
    if (!file)
        return kNotOpened;
    if (std::fread(header, 1, kHeaderSize, file.get()) != size_t(kHeaderSize))
        return kNothingApplied;

    // The extra zero byte terminates a type name that fills all 64 bytes.
    char typeName[kTypeNameBytes + 1] = {};
    std::memcpy(typeName, header + kTypeNameOffset, kTypeNameBytes);
    if (!effect->matchesName(typeName))
        return kNothingApplied;
    const int32_t size = readLittleInt32(header + kChunkSizeOffset);
    if (size <= 0)
        return kNothingApplied;

    const long chunkStart = std::ftell(file.get());
    if (chunkStart < 0 || std::fseek(file.get(), 0, SEEK_END) != 0)
        return kNothingApplied;
    const long fileEnd = std::ftell(file.get());
    if (fileEnd < chunkStart || std::fseek(file.get(), chunkStart, SEEK_SET) != 0)
        return kNothingApplied;
    // A 700-byte file holds 500 chunk bytes, so a stated size of 1,000 exceeds it by 500, is
    // accepted and ends in 500 zeros.
    const int64_t held = int64_t(fileEnd) - int64_t(chunkStart);
    if (int64_t(size) - held > kMaxChunkBeyondFile)
        return kNothingApplied;

    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[size_t(size)]);
    if (!chunk)
        return kNothingApplied;
    // A shorter file leaves the rest of the chunk at zero.
    std::memset(chunk.get(), 0, size_t(size));
    std::fread(chunk.get(), 1, size_t(size), file.get());
    file.reset();
    // The chunk buffer lives only until this function returns.
    effect->setChunk(chunk.get(), size);
    return kApplied;
}

bool CSinglePresetFile::writeFile(const char* path, const char* typeName, const char* presetName,
                                  const void* chunk, int32_t size)
{
    if (!path || !chunk || size <= 0)
        return false;
    uint8_t header[kHeaderSize] = {};
    copyIntoField(header + kTypeNameOffset, kTypeNameBytes, typeName);
    copyIntoField(header + kPresetNameOffset, kPresetNameBytes, presetName);
    writeLittleInt32(header + kChunkSizeOffset, size);

    const std::string temporary = std::string(path) + ".part";
    FileHandle file(std::fopen(temporary.c_str(), "wb"));
    if (!file)
        return false;
    bool written = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header &&
                   std::fwrite(chunk, 1, size_t(size), file.get()) == size_t(size);
    // Closing flushes buffered data, so its result counts too. It stands first in the expression
    // so that the file is closed even after a failed write, and release keeps FileCloser from
    // closing it twice.
    written = std::fclose(file.release()) == 0 && written;
    if (!written || !Core::move_file(temporary, path, true)) {
        Core::remove_file(temporary.c_str());
        return false;
    }
    return true;
}
