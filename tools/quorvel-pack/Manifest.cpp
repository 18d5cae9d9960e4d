/*
 * Reads a text manifest into entries and turns an entry's source into the path of a file that
 * holds its bytes. readManifest keeps each entry's line number, which materialize and the zip
 * helpers put into their messages. materialize answers some sources with a path in a given folder
 * and builds the rest below the staging folder. A zip source goes through zipParts, which calls
 * materialize again for each item that names a source of its own. The error text is shared by
 * these calls and has to be empty on entry, since the zip branch takes a text in it as failure.
 */
#include "Manifest.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "NoiseRecordings.h"
#include "Placeholders.h"

namespace pack {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool parsePng(const std::string& spec, uint32_t& width, uint32_t& height, uint32_t& rgb)
{
    // The trailing %c catches leftover text: "16x16:ff8800" converts three fields and passes,
    // while "16x16:ff8800z" converts four and is refused. A refused size or colour makes
    // materialize report an unknown source.
    char tail = 0;
    return std::sscanf(spec.c_str(), "%ux%u:%6x%c", &width, &height, &rgb, &tail) == 3 && width && height &&
           width <= 4096 && height <= 4096;
}

std::vector<std::string> splitNames(const std::string& list)
{
    // Empty pieces are dropped, so "zip:" alone gives an archive without entries. The split knows
    // no nesting: "a=zip:b,c" becomes "a=zip:b" and "c", so an inner zip can list one item at
    // most.
    std::vector<std::string> names;
    std::stringstream stream(list);
    std::string name;
    while (std::getline(stream, name, ','))
        if (!name.empty())
            names.push_back(name);
    return names;
}

bool writeStaged(const std::string& path, const std::vector<uint8_t>& bytes)
{
    Core::CFastFile file;
    // The write call takes a mutable pointer, so it is handed a copy and the caller's bytes stay
    // const.
    std::vector<uint8_t> copy(bytes);
    return file.write_all_path(path.c_str(), copy.data(), copy.size(), 0) == copy.size();
}

std::vector<uint8_t> bytesOfFile(const std::string& path, bool& read)
{
    Core::CFastFile file;
    uint64_t size = 0;
    void* data = file.read_all_path(path.c_str(), &size);
    read = data != nullptr;
    // With a null pointer the range has length 0, so a failed read gives an empty vector and read
    // tells the caller why. The buffer is ours to free once its bytes are copied.
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + (data ? size : 0));
    std::free(data);
    return bytes;
}

using ZipParts = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Every file below the generated folder's sub-folder, as prefix + its path there, sorted so that
// the archive does not depend on the order the file system lists them in.
bool treeParts(const ManifestEntry& entry, const std::string& prefix, const std::string& tree,
               const PackSettings& settings, ZipParts& parts, std::string& error)
{
    // The first pass packs the update before any tool has run.
    if (settings.generatedFolder.empty())
        return true;
    namespace fs = std::filesystem;
    // Errors go into the code, not an exception: a folder that cannot be opened or stepped through
    // ends the loop and is reported after it. Folders themselves get no entry, and generic_string
    // keeps '/' as the separator inside the archive.
    const fs::path root = fs::path(settings.generatedFolder) / tree;
    std::error_code failed;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(root, failed), end; !failed && it != end; it.increment(failed))
        if (it->is_regular_file(failed))
            files.push_back(it->path().lexically_relative(root).generic_string());
    if (failed) {
        error = "line " + std::to_string(entry.line) + ": cannot read the folder " + root.string();
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        bool read = false;
        std::vector<uint8_t> bytes = bytesOfFile((root / file).string(), read);
        if (!read) {
            error = "line " + std::to_string(entry.line) + ": cannot read " + (root / file).string();
            return false;
        }
        parts.push_back({prefix + file, std::move(bytes)});
    }
    return true;
}

// The entries of a "zip:" source: a bare name is an empty entry, "name=<source>" takes the bytes
// of that source, "folder/=tree:<folder>" the files of a generated folder.
bool zipParts(const ManifestEntry& entry, const PackSettings& settings, ZipParts& parts, std::string& error)
{
    for (const std::string& item : splitNames(entry.source.substr(4))) {
        // The first '=' splits the item, so a source may hold further ones.
        const size_t equals = item.find('=');
        if (equals == std::string::npos) {
            parts.push_back({item, {}});
            continue;
        }
        const std::string name = item.substr(0, equals);
        if (startsWith(item.substr(equals + 1), "tree:")) {
            // The name is put in front of each path as it stands: "Kits/" and "a.wav" give
            // "Kits/a.wav", while "Kits" would give "Kitsa.wav". An empty name puts the files at
            // the archive's top.
            if (!name.empty() && name.back() != '/') {
                error = "line " + std::to_string(entry.line) + ": a tree's name is a folder ending in '/'";
                return false;
            }
            if (!treeParts(entry, name, item.substr(equals + 6), settings, parts, error))
                return false;
            continue;
        }
        // A part is staged in a folder named after its archive, such as "a.zip.parts/x.png", so
        // parts with the same name in two archives do not overwrite each other.
        const ManifestEntry part{entry.line, item.substr(equals + 1), entry.name + ".parts/" + name};
        const std::string file = materialize(part, settings, error);
        bool read = false;
        std::vector<uint8_t> bytes = file.empty() ? std::vector<uint8_t>() : bytesOfFile(file, read);
        // materialize hands back "file:" and "font:" paths unchecked, so an absent file shows up
        // at this read. A message it has already set is more exact and is kept.
        if (file.empty() || !read) {
            if (error.empty())
                error = "line " + std::to_string(entry.line) + ": cannot read " + file;
            return false;
        }
        parts.push_back({name, std::move(bytes)});
    }
    return true;
}

}  // namespace

// Entries are appended to what the vector holds, and those read before a bad line stay in it when
// this returns false.
bool readManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the manifest " + path;
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // A line ending in CR LF leaves the CR here; kept, it would end up in the name or turn a
        // blank line into an entry.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '#')
            continue;
        // For "empty  my file.bin" start is 0, gap 5 and name 7, which gives the source "empty"
        // and the name "my file.bin". Blanks after the name stay part of it.
        const size_t gap = text.find_first_of(" \t", start);
        const size_t name = gap == std::string::npos ? gap : text.find_first_not_of(" \t", gap);
        if (name == std::string::npos) {
            error = path + ":" + std::to_string(line) + ": an entry needs a source and a name";
            return false;
        }
        entries.push_back({line, text.substr(start, gap - start), text.substr(name)});
    }
    return true;
}

std::string materialize(const ManifestEntry& entry, const PackSettings& settings, std::string& error)
{
    const std::string& source = entry.source;
    if (startsWith(source, "file:"))
        return settings.manifestFolder + "/" + source.substr(5);
    if (startsWith(source, "font:"))
        return settings.fontFolder + "/" + source.substr(5);
    // Without a folder of generated files (the first pass, whose archive the generators read)
    // the entry is empty.
    if (startsWith(source, "generated:") && !settings.generatedFolder.empty())
        return settings.generatedFolder + "/" + source.substr(10);

    // An entry name may hold folders, so the parent folder has to exist before a branch below
    // writes the file.
    const std::string staged = settings.stagingFolder + "/" + entry.name;
    Core::create_directories(Core::get_file_directory_str(staged.c_str()).c_str());
    bool made = false;
    uint32_t width = 0, height = 0, rgb = 0;
    if (startsWith(source, "png:") && parsePng(source.substr(4), width, height, rgb))
        made = writeStaged(staged, makePng(width, height, rgb));
    else if (startsWith(source, "wav:tone:"))
        made = writeStaged(staged, makeWav(std::atof(source.c_str() + 9), 0));
    else if (startsWith(source, "wav:noise:"))
        made = writeStaged(staged, makeWav(0, static_cast<uint32_t>(std::strtoul(source.c_str() + 10, nullptr, 10))));
    else if (startsWith(source, "vinyl:")) {
        // An unknown kind yields no bytes, which ends in the "cannot make" message below.
        const std::vector<uint8_t> wav = makeVinylNoise(source.substr(6));
        made = !wav.empty() && writeStaged(staged, wav);
    } else if (startsWith(source, "shaper:")) {
        const int32_t table = std::atoi(source.c_str() + 7);
        made = table >= 0 && table <= 9 && writeStaged(staged, makeShaperTable(table));
    }
    else if (startsWith(source, "zip:")) {
        // A message from a part goes back unchanged. When the parts are fine but the archive
        // cannot be written, error is still empty and the general message below is used.
        ZipParts parts;
        made = zipParts(entry, settings, parts, error) && writeZip(staged, parts);
        if (!error.empty())
            return {};
    }
    else if (source == "empty" || startsWith(source, "generated:"))
        made = writeStaged(staged, {});
    else {
        error = "line " + std::to_string(entry.line) + ": unknown source \"" + source + "\"";
        return {};
    }
    if (!made) {
        error = "line " + std::to_string(entry.line) + ": cannot make " + staged;
        return {};
    }
    return staged;
}

}  // namespace pack
