// The fallback zip directory reader: minizip reads the central directory through the object's
// own read and seek, so scrambled archives are descrambled on the way.
#include "CORE/CFastFile.h"

#include <minizip/unzip.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Core {

namespace {

CFastFile& file_of(voidpf stream) { return *static_cast<CFastFile*>(stream); }

voidpf open_callback(voidpf opaque, const void*, int) { return opaque; }

uLong read_callback(voidpf, voidpf stream, void* buffer, uLong count)
{
    return static_cast<uLong>(file_of(stream).read(buffer, count));
}

uLong write_callback(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T tell_callback(voidpf, voidpf stream) { return file_of(stream).get_position(); }

long seek_callback(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    if (origin != ZLIB_FILEFUNC_SEEK_SET && origin != ZLIB_FILEFUNC_SEEK_CUR && origin != ZLIB_FILEFUNC_SEEK_END)
        return -1;
    return file_of(stream).seek(static_cast<int64_t>(offset), origin) < 0 ? -1 : 0;
}

int close_callback(voidpf, voidpf) { return 0; }

int error_callback(voidpf, voidpf stream) { return file_of(stream).get_state(); }

// minizip reads the directory's fields a byte at a time, and a damaged extra field makes it read
// and seek thousands of times past the end: from a file on disk each would be a system call. So
// reads come from a block read ahead, seeks inside the block or past a known end only move the
// reader's position, and the file is asked only for bytes it has not given yet.
struct BufferedSource {
    CFastFile* file;
    uint8_t block[4096];
    uint64_t blockStart = 0;
    uint64_t blockLength = 0;
    uint64_t position = 0;
    // A read at fileEnd gave nothing: the file holds no byte at or after it.
    bool endKnown = false;
    uint64_t fileEnd = 0;

    bool inBlock(uint64_t at) const { return at >= blockStart && at - blockStart < blockLength; }
    bool pastEnd(uint64_t at) const { return endKnown && at >= fileEnd; }
    bool fileAtPosition()
    {
        return file->get_position() == position || file->seek(static_cast<int64_t>(position), 0) >= 0;
    }
    void noteEnd()
    {
        endKnown = true;
        fileEnd = position;
    }
};

BufferedSource& source_of(voidpf stream) { return *static_cast<BufferedSource*>(stream); }

uLong buffered_read_callback(voidpf, voidpf stream, void* buffer, uLong count)
{
    BufferedSource& source = source_of(stream);
    auto* out = static_cast<uint8_t*>(buffer);
    uLong done = 0;
    while (done < count) {
        if (source.inBlock(source.position)) {
            const uint64_t offset = source.position - source.blockStart;
            const uint64_t part = std::min<uint64_t>(count - done, source.blockLength - offset);
            std::memcpy(out + done, source.block + offset, part);
            source.position += part;
            done += static_cast<uLong>(part);
            continue;
        }
        if (source.pastEnd(source.position) || !source.fileAtPosition())
            break;
        if (count - done >= sizeof source.block) {
            const uint64_t got = source.file->read(out + done, count - done);
            if (got == 0)
                source.noteEnd();
            source.position += got;
            return done + static_cast<uLong>(got);
        }
        source.blockStart = source.position;
        source.blockLength = source.file->read(source.block, sizeof source.block);
        if (source.blockLength == 0) {
            source.noteEnd();
            break;
        }
    }
    return done;
}

ZPOS64_T buffered_tell_callback(voidpf, voidpf stream) { return source_of(stream).position; }

long buffered_seek_callback(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    BufferedSource& source = source_of(stream);
    if (origin == ZLIB_FILEFUNC_SEEK_END) {
        if (source.file->seek(static_cast<int64_t>(offset), origin) < 0)
            return -1;
        source.position = source.file->get_position();
        return 0;
    }
    int64_t target = static_cast<int64_t>(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        if (__builtin_add_overflow(static_cast<int64_t>(source.position), static_cast<int64_t>(offset), &target))
            return -1;
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    if (target < 0)
        return -1;
    const uint64_t at = static_cast<uint64_t>(target);
    // The block's end is a place the file has too; any place past a known end reads nothing.
    if (!source.inBlock(at) && at != source.blockStart + source.blockLength && !source.pastEnd(at) &&
        source.file->seek(target, 0) < 0)
        return -1;
    source.position = at;
    return 0;
}

int buffered_error_callback(voidpf, voidpf stream) { return source_of(stream).file->get_state(); }

}  // namespace

int CFastFile::read_zip_directory_fallback()
{
    free_entry_list(pending_entries);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = open_callback;
    functions.zread_file = read_callback;
    functions.zwrite_file = write_callback;
    functions.ztell64_file = tell_callback;
    functions.zseek64_file = seek_callback;
    functions.zclose_file = close_callback;
    functions.zerror_file = error_callback;
    functions.opaque = this;
    // A file in memory is read as it is; one on disk through a block read ahead.
    auto buffered = view ? nullptr : std::make_unique<BufferedSource>();
    if (buffered) {
        buffered->file = this;
        buffered->position = position;
        functions.zread_file = buffered_read_callback;
        functions.ztell64_file = buffered_tell_callback;
        functions.zseek64_file = buffered_seek_callback;
        functions.zerror_file = buffered_error_callback;
        functions.opaque = buffered.get();
    }
    if (unzFile archive = unzOpen2_64("", &functions)) {
        ZipEntry* last = nullptr;
        for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
            unz_file_info64 info{};
            char name[kMaxEntryNameBytes + 1] = {};
            if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            // Listed as the record walk lists them: folders and empty files too, but neither
            // encrypted entries, other methods nor names that do not fit. Sizes are 32-bit.
            if (info.size_filename > kMaxEntryNameBytes || (info.flag & 1) ||
                (info.compression_method != 0 && info.compression_method != Z_DEFLATED) ||
                info.compressed_size > UINT32_MAX || info.uncompressed_size > UINT32_MAX)
                continue;
            name[info.size_filename] = 0;
            int method = 0, level = 0;
            if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK)
                continue;
            const ZPOS64_T data_offset = unzGetCurrentFileZStreamPos64(archive);
            unzCloseCurrentFile(archive);
            if (data_offset > UINT32_MAX)
                continue;
            ZipEntry* entry = append_entry(pending_entries, last);
            entry->data_offset = static_cast<uint32_t>(data_offset);
            entry->compressed_size = static_cast<uint32_t>(info.compressed_size);
            entry->uncompressed_size = static_cast<uint32_t>(info.uncompressed_size);
            entry->stored = info.compression_method == 0;
            entry->crc32 = static_cast<uint32_t>(info.crc);
            entry->crc_known = 1;
            std::memcpy(entry->name, name, info.size_filename);
        }
        unzClose(archive);
    }
    free_entry_list(entries);
    entries = pending_entries;
    pending_entries = nullptr;
    return 1;
}

}  // namespace Core
