// The fallback zip directory reader: minizip reads the central directory through the object's
// own read and seek, so scrambled archives are descrambled on the way.
#include "CORE/CFastFile.h"

#include <minizip/unzip.h>

#include <zlib.h>

#include <cstring>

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
