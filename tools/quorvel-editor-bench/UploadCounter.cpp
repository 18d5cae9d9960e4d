// Counts the texture pixels the editor uploads: this program's own glTexSubImage2D stands in
// front of the driver's (the editor is linked into it) and passes every call on.
#include "tools/quorvel-editor-bench/UploadCounter.h"

#include <dlfcn.h>

#include <GL/gl.h>

#include <atomic>

namespace {

std::atomic<int64_t> uploadedPixels{0};

using TexSubImage2D = void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);

TexSubImage2D driverTexSubImage2D()
{
    static const auto driver = reinterpret_cast<TexSubImage2D>(dlsym(RTLD_NEXT, "glTexSubImage2D"));
    return driver;
}

}  // namespace

int64_t editorbench::uploadedPixelCount()
{
    return uploadedPixels.load(std::memory_order_relaxed);
}

extern "C" void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                GLenum format, GLenum type, const void* pixels)
{
    if (width > 0 && height > 0)
        uploadedPixels.fetch_add(int64_t(width) * int64_t(height), std::memory_order_relaxed);
    if (TexSubImage2D driver = driverTexSubImage2D())
        driver(target, level, x, y, width, height, format, type, pixels);
}
