// Packs the files a manifest lists into a "RESOURCE2" archive, as binary data or as a C header.
//
//   quorvel-pack --manifest <file> --output <archive> [--header] [--fonts <folder>]
//                [--staging <folder>] [--generated <folder>]
//
// Any file that cannot be read or made, and any failure to write the archive, ends the run with
// a message and exit code 1; the output is then left as it was. An output whose bytes did not
// change is not touched, so the build does not redo what depends on it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "Manifest.h"
#include "framework/CResourceArchive.h"

namespace {

struct Options {
    std::string manifest;
    std::string output;
    bool header = false;
    pack::PackSettings settings;
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-pack: %s\n", message.c_str());
    return 1;
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        const bool hasValue = k + 1 < argc;
        if (option == "--header")
            options.header = true;
        else if (option == "--manifest" && hasValue)
            options.manifest = argv[++k];
        else if (option == "--output" && hasValue)
            options.output = argv[++k];
        else if (option == "--fonts" && hasValue)
            options.settings.fontFolder = argv[++k];
        else if (option == "--staging" && hasValue)
            options.settings.stagingFolder = argv[++k];
        else if (option == "--generated" && hasValue)
            options.settings.generatedFolder = argv[++k];
        else {
            error = "unknown or incomplete option " + option;
            return false;
        }
    }
    if (options.manifest.empty() || options.output.empty()) {
        error = "usage: quorvel-pack --manifest <file> --output <archive> [--header] [--fonts <folder>] "
                "[--staging <folder>] [--generated <folder>]";
        return false;
    }
    std::string folder = Core::get_file_directory_str(options.manifest.c_str());
    options.settings.manifestFolder = folder.empty() ? "." : folder;
    if (options.settings.stagingFolder.empty())
        options.settings.stagingFolder = options.output + ".staging";
    return true;
}

bool sameContent(const std::string& a, const std::string& b)
{
    Core::CFastFile file;
    uint64_t sizeA = 0, sizeB = 0;
    void* first = file.read_all_path(a.c_str(), &sizeA);
    void* second = file.read_all_path(b.c_str(), &sizeB);
    const bool same = first && second && sizeA == sizeB && std::memcmp(first, second, sizeA) == 0;
    std::free(first);
    std::free(second);
    return same;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error))
        return fail(error);
    std::vector<pack::ManifestEntry> entries;
    if (!pack::readManifest(options.manifest, entries, error))
        return fail(error);

    Ostra::CResourceArchive archive;
    for (const pack::ManifestEntry& entry : entries) {
        const std::string path = pack::materialize(entry, options.settings, error);
        if (path.empty())
            return fail(options.manifest + ": " + error);
        if (!archive.addFile(path.c_str(), entry.name.c_str()))
            return fail(options.manifest + ":" + std::to_string(entry.line) + ": cannot read " + path + " for \"" +
                        entry.name + "\"");
    }

    const std::string temporary = options.output + ".part";
    Core::create_directories(Core::get_file_directory_str(options.output.c_str()).c_str());
    const Core::CResult written = archive.WriteResourceArchive(temporary.c_str(), options.header);
    if (written.code != 0) {
        Core::remove_file(temporary.c_str());
        return fail(written.message);
    }
    if (sameContent(temporary, options.output)) {
        Core::remove_file(temporary.c_str());
        return 0;
    }
    if (!Core::move_file(temporary, options.output, true)) {
        Core::remove_file(temporary.c_str());
        return fail("cannot replace " + options.output);
    }
    return 0;
}
