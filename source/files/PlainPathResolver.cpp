/*
 * Treats each path as a plain disk file and hands back either a stream or a file object, which the
 * caller then holds through a bare pointer. The two routes differ in when the disk is read: a
 * stream is opened at once, while a file object keeps the path and reads when readData is called.
 */
#include "source/files/PlainPathResolver.h"

#include <memory>

#include "CORE/CFastFile.h"
#include "CORE/CFileDataStream.h"
#include "CORE/FileSystem.h"
#include "source/files/IContentFile.h"

namespace {

// A file on disk, named by its path.
class DiskFile final : public IContentFile {
public:
    explicit DiskFile(const char* path) : path_(path) {}
    using IContentFile::readData;
    void* readData(uint64_t* size) override
    {
        // Cleared first so that a read that never sets the size leaves 0.
        if (size != nullptr)
            *size = 0;
        Core::CFastFile file;
        return file.read_all_path(path_.c_str(), size);
    }
    const std::string& getAbsolutePath() const override { return path_; }
    const std::string& getContentReference() const override { return path_; }

private:
    std::string path_;
};

}  // namespace

std::string PlainPathResolver::resolvePath(const char* path) const { return path ? path : ""; }

Core::IStreamInterface* PlainPathResolver::openContentStream(const char* path) const
{
    if (path == nullptr || !Core::file_exists(path))
        return nullptr;
    auto stream = std::make_unique<Core::CFileDataStream>();
    if (!stream->open(path))
        return nullptr;
    return stream.release();
}

IContentFile* PlainPathResolver::resolveContentReference(const char* path) const
{
    if (path == nullptr || !*path)
        return nullptr;
    return new DiskFile(path);
}
