#include "framework/CResourceArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "framework/ResourceFormat.h"

namespace Ostra {

namespace {

constexpr char kTag[] = "RESOURCE2";
constexpr int32_t kHeaderValue = 8192;
constexpr int kItemsPerLine = 15;
// zlib's deflate never packs more than this many bytes into one, so a block of n bytes inflates
// to at most n times this (plus a little for the stream's own header).
constexpr int64_t kDeflateMaxRatio = 1032;

int64_t maxInflatedBytes(int64_t compressedBytes) { return (compressedBytes + 1) * kDeflateMaxRatio; }

int32_t blockLength(const ResourceEntry& entry)
{
    return entry.compressedSize > 0 ? entry.compressedSize : entry.unpackedSize;
}

}  // namespace

CResourceArchive::CResourceArchive() = default;

CResourceArchive::CResourceArchive(const void* archive, int64_t size)
    : archive_(static_cast<const uint8_t*>(archive)), archiveSize_(archive ? size : 0)
{
    if (archiveSize_ < kHeaderBytes || std::memcmp(archive_, "RESOURCE", 8) != 0)
        return;
    const int32_t directoryOffset = readResourceInt32(archive_ + 12);
    if (directoryOffset < 0 || directoryOffset > archiveSize_ - kDirectoryHeaderBytes)
        return;
    const uint8_t* directory = archive_ + directoryOffset;
    const int32_t blockSize = readResourceInt32(directory + 4);
    const int32_t tableSize = readResourceInt32(directory + 8);
    const int32_t compressedSize = readResourceInt32(directory + 12);
    const int32_t count = readResourceInt32(directory + 16);
    const int64_t available = archiveSize_ - directoryOffset;
    // Every size is checked against the bytes at hand before anything is allocated.
    if (blockSize < kDirectoryHeaderBytes || blockSize > available || compressedSize < 0 ||
        compressedSize > available - kDirectoryHeaderBytes || tableSize < 0 ||
        tableSize > maxInflatedBytes(compressedSize) || count < 0)
        return;
    std::vector<uint8_t> table(static_cast<size_t>(tableSize) + kDirectorySlack);
    uLongf produced = static_cast<uLongf>(table.size());
    if (uncompress(table.data(), &produced, directory + kDirectoryHeaderBytes, static_cast<uLong>(compressedSize)) != Z_OK)
        return;
    if (static_cast<uint64_t>(count) * sizeof(ResourceEntry) > produced)
        return;
    entries_.resize(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(entries_.data(), table.data(), entries_.size() * sizeof(ResourceEntry));
    for (ResourceEntry& entry : entries_)
        entry.name[sizeof entry.name - 1] = 0;
    dataBase_ = directory + blockSize;
}

CResourceArchive::~CResourceArchive() { clear(); }

const ResourceEntry* CResourceArchive::getEntry(int index) const
{
    return index >= 0 && index < getEntryCount() ? &entries_[static_cast<size_t>(index)] : nullptr;
}

// The archive does not vouch for its own offsets, so every block is checked against its memory.
bool CResourceArchive::blockInside(const ResourceEntry& entry) const
{
    const int64_t start = (dataBase_ - archive_) + static_cast<int64_t>(entry.offset);
    if (entry.unpackedSize < 0 || entry.offset < 0 || blockLength(entry) < 0 || start + blockLength(entry) > archiveSize_)
        return false;
    // A compressed block cannot inflate to more than deflate's limit allows.
    return entry.compressedSize <= 0 || entry.unpackedSize <= maxInflatedBytes(entry.compressedSize);
}

void* CResourceArchive::extract(const char* name, int32_t* size)
{
    if (!dataBase_)
        return nullptr;
    const ResourceEntry* found = nullptr;
    for (const ResourceEntry& entry : entries_) {
        if (name && Core::equals_nocase(entry.name, name)) {
            found = &entry;
            break;
        }
    }
    if (size)
        *size = 0;
    if (!found || !blockInside(*found))
        return nullptr;
    const uLong capacity = static_cast<uLong>(found->unpackedSize) + kExtractSlack;
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (!buffer)
        return nullptr;
    const uint8_t* block = dataBase_ + found->offset;
    int32_t length = found->unpackedSize;
    if (found->compressedSize <= 0) {
        std::memcpy(buffer, block, static_cast<size_t>(length));
        xorMaskBytes(buffer, length);
    } else {
        uLongf produced = capacity;
        if (uncompress(buffer, &produced, block, static_cast<uLong>(found->compressedSize)) != Z_OK) {
            std::free(buffer);
            return nullptr;
        }
        length = static_cast<int32_t>(produced);
    }
    handedOut_.push_back(buffer);
    if (size)
        *size = length;
    return buffer;
}

void CResourceArchive::release(void* buffer)
{
    const auto held = std::find(handedOut_.begin(), handedOut_.end(), buffer);
    if (!buffer || held == handedOut_.end())
        return;
    std::free(buffer);
    handedOut_.erase(held);
}

void CResourceArchive::clear()
{
    for (void* buffer : handedOut_)
        std::free(buffer);
    handedOut_.clear();
    blocks_.clear();
    entries_.clear();
}

bool CResourceArchive::addFile(const char* path, const char* name)
{
    if (!path || !Core::file_exists(path))
        return false;
    const std::string entryName = name ? std::string(name)
                                       : Core::get_file_title_str(path) + Core::get_file_extension_str(path);
    const uint64_t fileSize = Core::get_file_size(path);
    ResourceEntry entry{};
    if (entryName.size() >= sizeof entry.name || fileSize > static_cast<uint64_t>(INT32_MAX - 256))
        return false;
    std::vector<uint8_t> bytes(fileSize);
    Core::CFastFile file;
    if (!file.open_path(path, Core::CFastFile::kShareRead) || file.read(bytes.data(), fileSize) != fileSize)
        return false;
    std::memcpy(entry.name, entryName.c_str(), entryName.size());
    entry.unpackedSize = static_cast<int32_t>(fileSize);
    std::vector<uint8_t> packed(fileSize + 200);
    uLongf packedLength = static_cast<uLongf>(packed.size());
    const bool compressed = compress2(packed.data(), &packedLength, bytes.data(), static_cast<uLong>(fileSize), 9) == Z_OK;
    if (compressed && packedLength < fileSize) {
        packed.resize(packedLength);
        entry.compressedSize = static_cast<int32_t>(packedLength);
        blocks_.push_back(std::move(packed));
    } else {
        xorMaskBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
        entry.compressedSize = -1;
        blocks_.push_back(std::move(bytes));
    }
    entries_.push_back(entry);
    return true;
}

bool CResourceArchive::writeHexBytes(const uint8_t* bytes, int32_t length, Core::CFastFile& file)
{
    std::string text;
    if (headerByteTotal_ == 0)
        text = "unsigned char kResource[] = {\n";
    headerByteTotal_ += length;
    text.reserve(text.size() + static_cast<size_t>(std::max(length, 0)) * 6);
    char item[8];
    for (int32_t k = 0; k < length; ++k) {
        text.append(item, static_cast<size_t>(std::snprintf(item, sizeof item, "%#0x,", bytes[k])));
        if (++itemsOnLine_ == kItemsPerLine) {
            text += '\n';
            itemsOnLine_ = 0;
        }
    }
    return file.write(text.data(), text.size()) == text.size();
}

Core::CResult CResourceArchive::WriteResourceArchive(const char* path, bool asHeader)
{
    headerByteTotal_ = 0;
    itemsOnLine_ = 0;
    std::vector<std::vector<uint8_t>> blocks = std::move(blocks_);
    std::vector<ResourceEntry> directory = std::move(entries_);
    clear();

    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, kTag, sizeof kTag);
    writeResourceInt32(header + 12, kHeaderBytes);
    writeResourceInt32(header + 16, kHeaderValue);

    int64_t offset = 0;
    for (ResourceEntry& entry : directory) {
        entry.offset = static_cast<int32_t>(offset);
        offset += blockLength(entry);
    }
    if (offset > INT32_MAX)
        return Core::CResult(1, 4, "the entries for \"%s\" exceed the archive's 2 GB", path ? path : "");
    const int32_t count = static_cast<int32_t>(directory.size());
    const uLong tableSize = static_cast<uLong>(directory.size() * sizeof(ResourceEntry));
    std::vector<uint8_t> table(tableSize + 32);
    uLongf tableLength = static_cast<uLongf>(table.size());
    const bool tableCompressed =
        compress2(table.data(), &tableLength, reinterpret_cast<const Bytef*>(directory.data()), tableSize, 9) == Z_OK;
    if (!tableCompressed) {
        std::memcpy(table.data(), directory.data(), tableSize);
        tableLength = tableSize;
    }
    uint8_t directoryHeader[kDirectoryHeaderBytes] = {};
    writeResourceInt32(directoryHeader + 4, static_cast<int32_t>(kDirectoryHeaderBytes + tableLength));
    writeResourceInt32(directoryHeader + 8, static_cast<int32_t>(tableSize));
    writeResourceInt32(directoryHeader + 12, tableCompressed ? static_cast<int32_t>(tableLength) : -1);
    writeResourceInt32(directoryHeader + 16, count);

    Core::CFastFile file;
    if (!path || !file.open_path(path, Core::CFastFile::kWrite))
        return Core::CResult(1, 1, "cannot open \"%s\" for writing", path ? path : "");
    auto put = [&](const uint8_t* bytes, uint64_t length) {
        return asHeader ? writeHexBytes(bytes, static_cast<int32_t>(length), file)
                        : file.write(const_cast<uint8_t*>(bytes), length) == length;
    };
    bool written = put(header, sizeof header) && put(directoryHeader, sizeof directoryHeader) &&
                   put(table.data(), tableLength);
    for (size_t k = 0; written && k < blocks.size(); ++k)
        written = put(blocks[k].data(), blocks[k].size());
    if (written && asHeader) {
        const std::string end = Core::format("};\nunsigned int kResource_size = %i;\n", headerByteTotal_);
        written = file.write(const_cast<char*>(end.data()), end.size()) == end.size();
    }
    if (!written)
        return Core::CResult(1, 2, "cannot write \"%s\"", path);
    if (!tableCompressed)
        return Core::CResult(1, 3, "the directory of \"%s\" could not be compressed; the archive has no entries", path);
    return Core::CResult::ok_result;
}

}  // namespace Ostra
