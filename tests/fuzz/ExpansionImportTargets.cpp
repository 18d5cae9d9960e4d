// Fuzz targets of the content manager's downloads: a content package handed to the importer and
// an expansion archive handed to the unpack worker, each in a scratch location of its own.
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/ContainerSeeds.h"
#include "fuzz/FuzzTargets.h"
#include "source/online/CExpansionImporter.h"
#include "source/online/ContentManager.h"

namespace {

namespace fs = std::filesystem;

// Empties and recreates the scratch tree for one kind of use. Only "dl", where the downloaded file
// goes, is made here; the import target's "content" folder does not exist yet when the importer is
// given its path.
fs::path freshScratch(const char* kind)
{
    const fs::path root = fuzz::scratchBase() / (std::string("quorvel-fuzz-") + kind + "-" + std::to_string(getpid()));
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "dl", ignored);
    return root;
}

// An input of no bytes still leaves an empty file, so the target sees a file of length 0 instead
// of a missing one. If the file cannot be opened, nothing is written and nothing is reported.
void writeBytes(const fs::path& path, const uint8_t* data, size_t size)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        // An empty input may come with a null pointer, which must not reach fwrite.
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

// The flag becomes the container writer's reversed form. The entries cover a preset, a settings
// file and a name that leads out of the target folder.
std::vector<uint8_t> packageSeed(const fs::path& folder, bool encoded)
{
    return fuzz::containerSeedBytes((folder / "seed.quorvelcontent").string(), encoded,
                                    {{".info", "Name=Seed: Pack\r\nUID=12\r\n"},
                                     {"Presets/Bass/Fat.qrvl", "preset bytes"},
                                     {".settingsimport/FX/echo.fxPreset", "settings"},
                                     {"../escape.txt", "evil"}});
}

// A name that cleans to nothing (no bare ".qvxp"), settings in other capitals, a "//" name.
std::vector<uint8_t> oddNamesSeed(const fs::path& folder)
{
    return fuzz::containerSeedBytes((folder / "odd.quorvelcontent").string(), false,
                                    {{".info", "Name=../\r\nUID=14\r\n"},
                                     {".SettingsImport/FX/Loud.fxPreset", "fx"},
                                     {"Presets//Lead.qrvl", "lead"}});
}

// Writes the archive into a folder that freshScratch has just emptied, so no older seed.zip has to
// be removed. An archive that cannot be created gives an empty seed.
std::vector<uint8_t> archiveSeed(const fs::path& folder)
{
    const fs::path path = folder / "seed.zip";
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (archive == nullptr)
        return {};
    // The names cover a file that is no package, a package at the top, one that climbs out and one
    // in a subfolder. The 40000 equal letters deflate to very little, so the seed stays small
    // while its entry unpacks to a far larger size.
    const std::pair<const char*, std::string> entries[] = {{"readme.txt", "read me"},
                                                           {"a.quorvelcontent", std::string(40000, 'a')},
                                                           {"../b.quorvelcontent", "evil"},
                                                           {"sub/c.quorvelcontent", "c"}};
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip(archive, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9);
        // Each entry here has data, so the write needs no check for an empty one.
        zipWriteInFileInZip(archive, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
    return fuzz::fileBytes(path);
}

}  // namespace

QV_FUZZ_TARGET(expansionImport, "expansion-import")
{
    // Each input gets a fresh tree, so a package imported earlier cannot change how the next one
    // is handled.
    const fs::path root = freshScratch("import");
    const fs::path package = root / "dl" / "pack.quorvelcontent";
    writeBytes(package, data, size);
    // The content location is given to the constructor here, so this target does not have to
    // change any setting.
    CExpansionImporter importer((root / "content").string());
    std::string errorText;
    (void)importer.ImportContent(package.c_str(), {}, {}, {}, nullptr, errorText, false);
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

QV_FUZZ_TARGET(expansionArchive, "expansion-archive")
{
    const fs::path root = freshScratch("archive");
    const fs::path archive = root / "dl" / "pack.zip";
    writeBytes(archive, data, size);
    {
        // The manager lives in an inner scope so that it is destroyed before the folder it unpacks
        // in is removed.
        BManager::ContentManager manager;
        manager.unzip_expansions(archive.c_str(), {}, {});
        // Unpacking goes on in a worker, so the target has to wait here; otherwise the folder
        // could vanish under the worker and its work would run into the next input.
        manager.wait_for_unpacking();
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

namespace fuzz {

void addExpansionImportSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    // The kind differs from the "import" of the target above, so making seeds never clears that
    // target's folder.
    const fs::path folder = freshScratch("import-seeds");
    // The first two share one path under the folder, each read back before the next is written.
    seeds["expansion-import"] = {packageSeed(folder, false), packageSeed(folder, true), oddNamesSeed(folder)};
    seeds["expansion-archive"] = {archiveSeed(folder)};
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace fuzz
