/*
 * Packs a folder tree so that neither the file system's listing order nor the files' own times
 * affect the archive. Each file is read whole into memory and passed on as one compressed entry;
 * the first failure ends the loop, yet the archive is still closed.
 */
#include "ZipWriter.h"

#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace skintool {

namespace {

// 2020-01-01 00:00 in the zip format's DOS form.
constexpr uLong kFixedDosDate = (uLong(2020 - 1980) << 25) | (1u << 21) | (1u << 16);

std::vector<std::string> sortedFiles(const std::filesystem::path& root)
{
    std::vector<std::string> names;
    // Folders get no entry of their own, so empty ones vanish. Generic form gives forward slashes
    // on any platform, as zip names need.
    for (const auto& item : std::filesystem::recursive_directory_iterator(root))
        if (item.is_regular_file())
            names.push_back(item.path().lexically_relative(root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

bool addEntry(zipFile archive, const std::string& name, const std::string& bytes)
{
    zip_fileinfo info{};
    info.dosDate = kFixedDosDate;
    if (zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_BEST_COMPRESSION) != ZIP_OK)
        return false;
    // An empty file skips the write but keeps its entry. The close comes first in the next
    // expression, so it runs even after a failed write.
    const bool written = bytes.empty() || zipWriteInFileInZip(archive, bytes.data(), unsigned(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(archive) == ZIP_OK && written;
}

}  // namespace

bool zipTree(const std::string& root, const std::string& zipPath, std::string& error)
{
    std::error_code ignored;
    std::filesystem::remove(zipPath, ignored);
    zipFile archive = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    if (!archive) {
        error = "cannot create " + zipPath;
        return false;
    }
    bool written = true;
    for (const std::string& name : sortedFiles(root)) {
        std::ifstream in(root + "/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            error = "cannot read " + name;
            written = false;
            break;
        }
        if (!addEntry(archive, name, bytes)) {
            error = "cannot add " + name + " to " + zipPath;
            written = false;
            break;
        }
    }
    // Closing also releases the handle, so it must happen after an error too; testing written
    // afterwards preserves the earlier message.
    if (zipClose(archive, nullptr) != ZIP_OK && written) {
        error = "cannot finish " + zipPath;
        written = false;
    }
    return written;
}

}  // namespace skintool
