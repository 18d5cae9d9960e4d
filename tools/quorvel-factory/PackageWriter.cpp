/*
 * Lists a folder's files, feeds them one after another to the container writer and moves the
 * finished file into place. Failures while packing are gathered in one flag instead of returning
 * at once, because the container must still be finished and the checking handle closed before the
 * temporary file is renamed or removed.
 */
#include "PackageWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "source/content/CExpansionContainerFile.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> treeFiles(const fs::path& tree)
{
    std::vector<std::string> names;
    std::error_code failed;
    // generic_string puts forward slashes into the names on every platform, so entry names and
    // their order do not depend on the system's separator.
    for (fs::recursive_directory_iterator it(tree, failed), end; !failed && it != end; it.increment(failed))
        if (it->is_regular_file(failed))
            names.push_back(fs::relative(it->path(), tree, failed).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

bool readFile(const fs::path& path, std::vector<char>& bytes)
{
    // In blocks: a byte at a time costs seconds over the library's samples in the sanitizer build.
    std::ifstream file(path, std::ios::binary);
    bytes.clear();
    char block[1 << 16];
    // The last read usually falls short and fails, yet gcount still reports what it delivered:
    // 70,000 bytes arrive as 65,536 and then 4,464, and the next pass gets 0 and ends.
    while (file.read(block, sizeof block) || file.gcount() > 0)
        bytes.insert(bytes.end(), block, block + file.gcount());
    return !file.bad();
}

}  // namespace

bool writeContentPackage(const std::string& tree, const std::string& output, std::string& error)
{
    const std::string temporary = output + ".part";
    std::error_code failed;
    if (const fs::path folder = fs::path(output).parent_path(); !folder.empty())
        fs::create_directories(folder, failed);
    CExpansionContainerFile container;
    if (!container.create(temporary.c_str(), false)) {
        error = "cannot write " + output;
        return false;
    }
    bool written = true;
    std::vector<char> bytes;
    for (const std::string& name : treeFiles(tree)) {
        if (!readFile(fs::path(tree) / name, bytes)) {
            error = "cannot read " + name;
            written = false;
            break;
        }
        if (!container.addEntry(name.c_str(), bytes.data(), bytes.size())) {
            error = "cannot write " + output;
            written = false;
            break;
        }
    }
    // finish() stands first so that it also runs after a failed entry; with the operands swapped
    // it would be skipped.
    written = container.finish() && written;
    // The writer ignores short writes: a package is good only when its size matches its header.
    CExpansionContainerFile check;
    (void)check.open(temporary.c_str());
    if (written && !check.checkMagic()) {
        error = "cannot write " + output;
        written = false;
    }
    // Closed before the rename, since some systems refuse to move an open file.
    check.close();
    if (written)
        fs::rename(temporary, output, failed);
    if (!written || failed) {
        fs::remove(temporary, failed);
        if (error.empty())
            error = "cannot write " + output;
        return false;
    }
    return true;
}

}  // namespace factory
