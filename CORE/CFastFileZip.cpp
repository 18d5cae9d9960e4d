// Zip archives in the file object: the record walk, entry lookups, reads and extraction.
#include "CORE/CFastFile.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CORE/CFastFileFormattedPath.h"
#include "CORE/FileSystem.h"
#include "CORE/LittleEndian.h"
#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "platform/os/OsFileSystem.h"
#include "platform/os/OsResources.h"
#include "platform/trex/TRex.h"

namespace Core {

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kDataDescriptor = 0x08074b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndRecord = 0x06054b50;

// Extraction streams through chunks of this size, so entries of any size need little memory.
constexpr uint32_t kChunkBytes = 16384;

// zlib's deflate packs at most this many bytes into one.
constexpr uint64_t kDeflateMaxRatio = 1032;

constexpr uint16_t kFlagEncrypted = 1;
constexpr uint16_t kFlagDataDescriptor = 8;

// The bytes [offset, offset + count) lie inside the open file or view.
bool within(const CFastFile& file, uint64_t offset, uint64_t count)
{
    const int64_t total = file.size();
    return total >= 0 && offset <= static_cast<uint64_t>(total) && count <= static_cast<uint64_t>(total) - offset;
}

// A file that replaces its target only once it is complete: written under a fresh name beside
// the target and moved over it by commit(); removed when not committed.
class ReplacingFile {
public:
    explicit ReplacingFile(const char* target) : target_(target), temporary_(os::createFileBeside(target))
    {
        open_ = !temporary_.empty() && file_.open_path(temporary_.c_str(), CFastFile::kWrite);
    }
    ~ReplacingFile()
    {
        file_.close();
        if (!committed_ && !temporary_.empty())
            remove_file(temporary_.c_str());
    }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool is_open() const { return open_; }
    bool write(const void* data, uint64_t count)
    {
        return count == 0 || file_.write(const_cast<void*>(data), count) == count;
    }
    bool commit()
    {
        file_.close();
        committed_ = move_file(temporary_, target_, true);
        return committed_;
    }

private:
    std::string target_;
    std::string temporary_;
    CFastFile file_;
    bool open_ = false;
    bool committed_ = false;
};

// What extraction has produced so far: byte count, running checksum, progress reports.
class ExtractionCount {
public:
    ExtractionCount(const CFastFile::ZipEntry& entry, const std::function<void(float)>& progress)
        : entry_(entry), progress_(progress), crc_(crc32(0, nullptr, 0))
    {
    }
    void add(const uint8_t* data, uint32_t count)
    {
        crc_ = crc32(crc_, data, count);
        written_ += count;
        if (progress_)
            progress_(entry_.uncompressed_size
                          ? static_cast<float>(std::min(1.0, static_cast<double>(written_) / entry_.uncompressed_size))
                          : 1.0f);
    }
    // The data has the entry's size and, when the archive gave one, its checksum.
    bool matches_entry() const
    {
        return written_ == entry_.uncompressed_size && (!entry_.crc_known || crc_ == entry_.crc32);
    }

private:
    const CFastFile::ZipEntry& entry_;
    const std::function<void(float)>& progress_;
    uLong crc_;
    uint64_t written_ = 0;
};

// Copies a stored entry's bytes in chunks; 0, -1 on a short write, -3 when the data ends early.
int copy_stored(CFastFile& archive, const CFastFile::ZipEntry& entry, ReplacingFile& target, ExtractionCount& count)
{
    uint8_t chunk[kChunkBytes];
    uint64_t remaining = entry.uncompressed_size;
    while (remaining) {
        const uint32_t got = static_cast<uint32_t>(archive.read(chunk, std::min<uint64_t>(remaining, kChunkBytes)));
        if (!got)
            return -3;
        if (!target.write(chunk, got))
            return -1;
        count.add(chunk, got);
        remaining -= got;
    }
    return 0;
}

// Inflates a deflated entry chunk by chunk; 0 or the extraction's failure code.
int inflate_to_file(CFastFile& archive, ReplacingFile& target, ExtractionCount& count)
{
    z_stream stream{};
    const int init = inflateInit2(&stream, -MAX_WBITS);
    if (init != Z_OK)
        return init;
    std::vector<uint8_t> input(kChunkBytes), output(kChunkBytes);
    int result = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END && !result) {
        // Whole chunks may run past the entry; the end of the deflate stream ends the entry.
        stream.avail_in = static_cast<uInt>(archive.read(input.data(), kChunkBytes));
        stream.next_in = input.data();
        if (!stream.avail_in) {
            result = -3;
            break;
        }
        do {
            stream.avail_out = kChunkBytes;
            stream.next_out = output.data();
            status = inflate(&stream, Z_NO_FLUSH);
            assert(status != Z_STREAM_ERROR);
            if (status == Z_NEED_DICT || status == Z_STREAM_ERROR)
                result = -3;
            else if (status == Z_DATA_ERROR || status == Z_MEM_ERROR)
                result = status;
            if (result)
                break;
            const uint32_t produced = kChunkBytes - stream.avail_out;
            if (!target.write(output.data(), produced)) {
                result = -1;
                break;
            }
            count.add(output.data(), produced);
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    }
    inflateEnd(&stream);
    return result;
}

}  // namespace

CFastFile::ZipEntry* CFastFile::append_entry(ZipEntry*& list, ZipEntry*& last)
{
    ZipEntry* entry = static_cast<ZipEntry*>(std::calloc(1, sizeof(ZipEntry)));
    if (!entry)
        throw std::bad_alloc();
    entry->previous = last;
    (last ? last->next : list) = entry;
    last = entry;
    return entry;
}

bool CFastFile::skip(uint64_t count)
{
    if (!within(*this, position, count))
        return false;
    if (!count)
        return true;
    // A view may end up exactly at its end here, which its seek never allows.
    if (view) {
        position += count;
        return true;
    }
    return seek(static_cast<int64_t>(count), 1) >= 0;
}

CFastFile::ZipEntry* CFastFile::open_zip(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const FormattedPath path(format, arguments);
    va_end(arguments);
    if (!path.get()) {
        close();
        return nullptr;
    }
    return open_zip_path(path.get());
}

CFastFile::ZipEntry* CFastFile::open_zip_path(const char* path)
{
    const uint32_t flags = kShareRead | kRandomAccess;
    if (!open_path(path, flags))
        return nullptr;
    if (!read_zip_directory()) {
        if (!open_path(path, flags))
            return nullptr;
        read_zip_directory_fallback();
    }
    return entries;
}

CFastFile::ZipEntry* CFastFile::open_zip_memory(const void* data, uint64_t size_)
{
    close();
    view = static_cast<uint8_t*>(const_cast<void*>(data));
    opened_size = size_;
    if (!read_zip_directory()) {
        // As from disk: an archive whose records cannot be walked is read by its directory.
        view = static_cast<uint8_t*>(const_cast<void*>(data));
        opened_size = size_;
        position = 0;
        state = kStateNormal;
        read_zip_directory_fallback();
        if (!entries) {
            close();
            state = kStateNoArchive;
        }
    }
    return entries;
}

CFastFile::ZipEntry* CFastFile::open_zip_resource(os::ModuleHandle module, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const FormattedPath name(format, arguments);
    va_end(arguments);
    if (!name.get()) {
        close();
        return nullptr;
    }
    return open_zip_resource_path(module, name.get());
}

CFastFile::ZipEntry* CFastFile::open_zip_resource_path(os::ModuleHandle module, const char* name)
{
    close();
    uint64_t length = 0;
    const void* data = os::findResource(module, name, &length);
    return data ? open_zip_memory(data, length) : nullptr;
}

bool CFastFile::read_zip_directory()
{
    free_entry_list(entries);
    ZipEntry* last = nullptr;
    ZipEntry* awaiting_checksum = nullptr;  // written with a data descriptor behind its data
    bool end_record_met = false;
    bool success = false;
    const int64_t total = size();
    auto get = [this](void* buffer, uint64_t count) { return read(buffer, count) == count; };
    while (total > 0) {
        uint8_t field[26];
        if (position >= static_cast<uint64_t>(total) || !get(field, 4))
            break;
        const uint32_t signature = read_le32(field);
        if (signature == kLocalHeader) {
            awaiting_checksum = nullptr;
            if (!get(field, 26))
                break;
            const uint16_t version = read_le16(field), flags = read_le16(field + 2), method = read_le16(field + 4);
            const uint32_t crc = read_le32(field + 10), packed = read_le32(field + 14), unpacked = read_le32(field + 18);
            const uint16_t name_length = read_le16(field + 22), extra_length = read_le16(field + 24);
            const bool accepted = version <= 20 && !(flags & kFlagEncrypted) && (method == 0 || method == 8) &&
                                  name_length <= kMaxEntryNameBytes;
            char name[kMaxEntryNameBytes + 1] = {};
            if (accepted ? !(get(name, name_length) && skip(extra_length)) : !skip(name_length + extra_length))
                break;
            const uint64_t data_offset = position;
            if (data_offset > UINT32_MAX || !skip(packed))
                break;
            if (accepted) {
                ZipEntry* entry = append_entry(entries, last);
                entry->data_offset = static_cast<uint32_t>(data_offset);
                entry->compressed_size = packed;
                entry->uncompressed_size = unpacked;
                entry->stored = method == 0;
                entry->crc32 = crc;
                entry->crc_known = !(flags & kFlagDataDescriptor) || crc != 0;
                std::memcpy(entry->name, name, name_length);
                if (flags & kFlagDataDescriptor)
                    awaiting_checksum = entry;
            }
        } else if (signature == kDataDescriptor) {
            if (!get(field, 12))
                break;
            if (awaiting_checksum) {
                awaiting_checksum->crc32 = read_le32(field);
                awaiting_checksum->crc_known = 1;
                awaiting_checksum = nullptr;
            }
        } else if (signature == kCentralHeader) {
            awaiting_checksum = nullptr;
            if (!skip(24) || !get(field, 6))
                break;
            const uint64_t rest = uint64_t(read_le16(field)) + read_le16(field + 2) + read_le16(field + 4) + 12;
            if (!skip(rest))
                break;
        } else if (signature == kEndRecord) {
            if (!skip(16) || !get(field, 2))
                break;
            const uint16_t comment_length = read_le16(field);
            if (position + comment_length >= static_cast<uint64_t>(total)) {
                success = true;
                break;
            }
            skip(comment_length);
            end_record_met = true;
        } else {
            break;  // not a record of the archive
        }
    }
    // A walk that stopped early still has an archive when it met an end record.
    success = success || end_record_met;
    if (!success) {
        close();
        state = kStateNoArchive;
    }
    return success;
}

const CFastFile::ZipEntry* CFastFile::find_entry(const char* name) const
{
    if (name[0] == '#') {
        const TRexPattern pattern(name + 1);
        for (const ZipEntry* entry = entries; entry; entry = entry->next)
            if (pattern.matches(entry->name))
                return entry;
        return nullptr;
    }
    for (const ZipEntry* entry = entries; entry; entry = entry->next)
        if (equals_nocase(entry->name, name))
            return entry;
    return nullptr;
}

void* CFastFile::read_entry(const char* format, uint64_t* size_, ...)
{
    if (size_)
        *size_ = 0;
    va_list arguments;
    va_start(arguments, size_);
    const FormattedPath name(format, arguments);
    va_end(arguments);
    return name.get() ? read_entry_name(name.get(), size_) : nullptr;
}

void* CFastFile::read_entry_name(const char* name, uint64_t* size_)
{
    if (size_)
        *size_ = 0;
    if (!is_open() || !entries || !name)
        return nullptr;
    const ZipEntry* entry = find_entry(name);
    return entry ? read_entry_data(entry, size_) : nullptr;
}

bool CFastFile::inflate_entry(const ZipEntry* entry, uint8_t* output)
{
    const uint32_t packed = entry->compressed_size;
    if (!within(*this, entry->data_offset, packed))
        return false;
    uint8_t* input = static_cast<uint8_t*>(std::malloc(packed ? packed : 1));
    if (!input)
        return false;
    bool inflated = false;
    z_stream stream{};
    if (seek(entry->data_offset, 0) >= 0 && read(input, packed) == packed && inflateInit2(&stream, -MAX_WBITS) == Z_OK) {
        stream.next_in = input;
        stream.avail_in = packed;
        stream.next_out = output;
        stream.avail_out = entry->uncompressed_size;
        inflated = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == entry->uncompressed_size;
        inflateEnd(&stream);
    }
    std::free(input);
    return inflated;
}

void* CFastFile::read_entry_data(const ZipEntry* entry, uint64_t* size_)
{
    if (size_)
        *size_ = 0;
    if (!is_open() || !entry)
        return nullptr;
    const uint32_t length = entry->uncompressed_size;
    // The declared size is believed only as far as the archive can hold it: a stored entry's
    // bytes must be there, a deflated entry cannot grow beyond deflate's limit.
    if (entry->stored ? !within(*this, entry->data_offset, length)
                      : !within(*this, entry->data_offset, entry->compressed_size) ||
                            length > (uint64_t(entry->compressed_size) + 1) * kDeflateMaxRatio)
        return nullptr;
    uint8_t* output = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (!output)
        return nullptr;
    bool complete = false;
    if (entry->stored)
        complete = within(*this, entry->data_offset, length) && seek(entry->data_offset, 0) >= 0 &&
                   read(output, length) == length;
    else
        complete = inflate_entry(entry, output);
    if (!complete || (entry->crc_known && crc32(crc32(0, nullptr, 0), output, length) != entry->crc32)) {
        std::free(output);
        return nullptr;
    }
    if (size_)
        *size_ = length;
    return output;
}

bool CFastFile::has_entry(const char* name) const
{
    if (!name)
        return false;
    if (name[0] == '/')
        ++name;
    for (const ZipEntry* entry = entries; entry; entry = entry->next)
        if (std::strcmp(entry->name, name) == 0)
            return true;
    return false;
}

void CFastFile::list_entries_matching(std::vector<std::string>& list, const char* prefix) const
{
    if (!is_open() || !entries)
        return;
    if (!prefix)
        prefix = "";
    if (prefix[0] == '/')
        ++prefix;
    const size_t length = std::strlen(prefix);
    for (const ZipEntry* entry = entries; entry; entry = entry->next)
        if (entry->uncompressed_size && std::strncmp(entry->name, prefix, length) == 0)
            list.emplace_back(entry->name);
}

int CFastFile::extract_entry_to_file(const ZipEntry* entry, const char* destination,
                                     const std::function<void(float)>& progress)
{
    if (!entry)
        return -1;
    if (!is_open())
        return -2;
    ReplacingFile target(destination);
    if (!target.is_open())
        return -3;
    const uint64_t data_length = entry->stored ? entry->uncompressed_size : entry->compressed_size;
    if (!within(*this, entry->data_offset, data_length) || seek(entry->data_offset, 0) < 0)
        return -3;
    ExtractionCount count(*entry, progress);
    const int result = entry->stored ? copy_stored(*this, *entry, target, count)
                                     : inflate_to_file(*this, target, count);
    if (result)
        return result;
    if (!count.matches_entry())
        return -3;
    return target.commit() ? 0 : -3;
}

int CFastFile::extract_matching(const char* folder, const char* pattern, bool flat)
{
    if (!is_open())
        return 0;
    const TRexPattern expression(pattern);
    // An empty folder would put the files at the root of the file system.
    if (!folder || !folder[0])
        return 0;
    std::string base(folder);
    add_trailing_slash(base);
    int written = 0;
    for (const ZipEntry* entry = entries; entry; entry = entry->next) {
        const char* name = entry->name;
        if (flat) {
            const char* slash = std::strrchr(name, '/');
            name = slash ? slash + 1 : name;
        }
        if (!is_contained_name(name))
            continue;
        const std::string target = base + name;
        if (target.size() > kMaxPathBytes)
            continue;
        if (target.back() == '/') {
            create_directories(target.c_str());
            continue;
        }
        if (!expression.matches(entry->name))
            continue;
        // Archives need not list the folders of their files.
        if (!flat && std::strchr(name, '/'))
            create_directories(target.substr(0, target.rfind('/')).c_str());
        uint64_t length = 0;
        void* data = read_entry_data(entry, &length);
        if (!data)
            continue;
        ReplacingFile file(target.c_str());
        if (file.is_open() && file.write(data, length) && file.commit())
            ++written;
        std::free(data);
    }
    return written;
}

uint64_t CFastFile::total_uncompressed_size() const
{
    if (!is_open())
        return 0;
    uint64_t total = 0;
    for (const ZipEntry* entry = entries; entry; entry = entry->next)
        total += entry->uncompressed_size;
    return total;
}

}  // namespace Core
