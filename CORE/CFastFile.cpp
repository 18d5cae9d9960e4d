#include "CORE/CFastFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CORE/CFastFileFormattedPath.h"
#include "CORE/FileSystem.h"
#include "CORE/XorTable.h"
#include "platform/os/OsResources.h"

namespace Core {

namespace {

constexpr uint64_t kAllBits = ~uint64_t(0);

// Bits of the object's flags that the os layer understands.
uint32_t os_flags(uint32_t flags)
{
    uint32_t result = 0;
    if (flags & CFastFile::kWrite)
        result |= os::kFileWrite;
    if (flags & CFastFile::kKeepContents)
        result |= os::kFileKeepContents;
    if (flags & CFastFile::kRandomAccess)
        result |= os::kFileRandomAccess;
    return result;
}

}  // namespace

CFastFile::CFastFile()
    : handle(os::kInvalidFileHandle), view(nullptr), view_writable(false), position(0), opened_size(0), xor_enabled(0),
      xor_table{},
      entries(nullptr), pending_entries(nullptr), state(kStateNormal)
{
}

CFastFile::~CFastFile() { close(); }

bool CFastFile::open(const char* format, uint32_t flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const FormattedPath path(format, arguments);
    va_end(arguments);
    if (!path.get()) {
        close();
        opened_size = kAllBits;
        state = kStateOpenFailed;
        return false;
    }
    return open_path(path.get(), flags);
}

bool CFastFile::open_path(const char* path, uint32_t flags)
{
    close();
    // Linux opens folders for reading; the file object never does.
    if (!directory_exists(path))
        handle = os::openFile(path, os_flags(flags));
    if (handle == os::kInvalidFileHandle) {
        opened_size = kAllBits;
        state = kStateOpenFailed;
        return false;
    }
    const int64_t length = os::fileSize(handle);
    opened_size = length < 0 ? 0 : static_cast<uint64_t>(length);
    return true;
}

int CFastFile::open_memory(void* data, uint64_t size_)
{
    close();
    view = static_cast<uint8_t*>(data);
    view_writable = true;
    opened_size = size_;
    return 1;
}

const void* CFastFile::open_resource_data(os::ModuleHandle module, const char* format, uint64_t* size_, ...)
{
    close();
    if (size_)
        *size_ = 0;
    va_list arguments;
    va_start(arguments, size_);
    const FormattedPath name(format, arguments);
    va_end(arguments);
    return name.get() ? open_resource_data_path(module, name.get(), size_) : nullptr;
}

const void* CFastFile::open_resource_data_path(os::ModuleHandle module, const char* name, uint64_t* size_)
{
    close();
    return os::findResource(module, name, size_);
}

void CFastFile::free_entry_list(ZipEntry*& list)
{
    while (list) {
        ZipEntry* next = list->next;
        std::free(list);
        list = next;
    }
}

int CFastFile::close()
{
    free_entry_list(entries);
    free_entry_list(pending_entries);
    view = nullptr;
    view_writable = false;
    int closed = 0;
    if (handle != os::kInvalidFileHandle) {
        os::closeFile(handle);
        handle = os::kInvalidFileHandle;
        closed = 1;
    }
    position = 0;
    opened_size = 0;
    state = kStateNormal;
    return closed;
}

bool CFastFile::is_open() const { return view != nullptr || handle != os::kInvalidFileHandle; }

uint64_t CFastFile::read(void* buffer, uint64_t count)
{
    uint64_t done = 0;
    if (view) {
        done = position < opened_size ? std::min(opened_size - position, count) : 0;
        if (done)
            std::memcpy(buffer, view + position, done);
    } else if (handle != os::kInvalidFileHandle) {
        done = os::readFile(handle, buffer, count);
    }
    apply_xor(buffer, done, position);
    position += done;
    return done;
}

uint64_t CFastFile::write(void* buffer, uint64_t count)
{
    uint64_t done = 0;
    if (view) {
        done = view_writable && position < opened_size ? std::min(opened_size - position, count) : 0;
        if (done) {
            std::memcpy(view + position, buffer, done);
            apply_xor(view + position, done, position);
        }
    } else if (handle != os::kInvalidFileHandle) {
        // Scramble the caller's bytes in place for the write and give them back unchanged.
        apply_xor(buffer, count, position);
        done = os::writeFile(handle, buffer, count);
        apply_xor(buffer, count, position);
    }
    position += done;
    return done;
}

int64_t CFastFile::seek(int64_t offset, int origin)
{
    if (handle != os::kInvalidFileHandle) {
        const int64_t moved = os::seekFile(handle, offset, origin);
        if (moved >= 0)
            position = static_cast<uint64_t>(moved);
        return moved;
    }
    if (!view || origin < 0 || origin > 2)
        return -1;
    const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(position) : static_cast<int64_t>(opened_size);
    int64_t target = 0;
    const bool overflow = __builtin_add_overflow(base, offset, &target);
    // A view's position never reaches its size through a seek; the zip reader relies on that.
    if (overflow || target < 0 || static_cast<uint64_t>(target) >= opened_size)
        position = (offset < 0 || opened_size == 0) ? 0 : opened_size - 1;
    else
        position = static_cast<uint64_t>(target);
    return static_cast<int64_t>(position);
}

int64_t CFastFile::size() const
{
    if (view)
        return static_cast<int64_t>(opened_size);
    if (handle != os::kInvalidFileHandle)
        return os::fileSize(handle);
    return -1;
}

void CFastFile::set_xor_seed(uint32_t seed)
{
    xor_enabled = seed != 0;
    if (!seed)
        return;
    // A fixed derivation from the seed alone, shared by every writer and reader of scrambled files.
    const auto table = make_xor_table<sizeof xor_table>(seed);
    std::memcpy(xor_table, table.data(), sizeof xor_table);
}

void CFastFile::apply_xor(void* buffer, uint64_t count, uint64_t start) const
{
    if (!xor_enabled)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (uint64_t k = 0; k < count; ++k)
        bytes[k] ^= xor_table[(start + k) & 127];
}

void* CFastFile::read_all(const char* format, uint64_t* size_, ...)
{
    if (size_)
        *size_ = 0;
    va_list arguments;
    va_start(arguments, size_);
    const FormattedPath path(format, arguments);
    va_end(arguments);
    return path.get() ? read_all_path(path.get(), size_) : nullptr;
}

void* CFastFile::read_all_path(const char* path, uint64_t* size_)
{
    if (size_)
        *size_ = 0;
    if (!open_path(path, kShareRead))
        return nullptr;
    const uint64_t length = opened_size;
    uint8_t* buffer = length < kAllBits ? static_cast<uint8_t*>(std::malloc(length + 1)) : nullptr;
    if (!buffer) {
        if (size_)
            *size_ = length;
        close();
        return nullptr;
    }
    // A file that shrank meanwhile gives what it still holds, terminated there.
    const uint64_t got = read(buffer, length);
    buffer[got] = 0;
    if (size_)
        *size_ = got;
    close();
    return buffer;
}

uint64_t CFastFile::write_all(const char* format, void* buffer, uint64_t count, int free_after, ...)
{
    va_list arguments;
    va_start(arguments, free_after);
    const FormattedPath path(format, arguments);
    va_end(arguments);
    if (!path.get()) {
        if (free_after)
            std::free(buffer);
        return 0;
    }
    return write_all_path(path.get(), buffer, count, free_after);
}

uint64_t CFastFile::write_all_path(const char* path, void* buffer, uint64_t count, int free_after)
{
    uint64_t written = 0;
    if (open_path(path, kWrite)) {
        written = write(buffer, count);
        close();
    }
    if (free_after)
        std::free(buffer);
    return written;
}

}  // namespace Core
