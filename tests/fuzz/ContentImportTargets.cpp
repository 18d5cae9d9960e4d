// Fuzz targets of the editor's content import: a content zip handed over in memory and a content
// package file, each imported into a scratch content location of its own.
#include <minizip/zip.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/ContainerSeeds.h"
#include "fuzz/FuzzTargets.h"
#include "source/content/ContentImport.h"
#include "source/presets/CConfigStore.h"

namespace {

namespace fs = std::filesystem;

// Returns an empty scratch tree for one kind of use. The kind keeps the targets and the seed maker
// apart, and the process id keeps parallel fuzzers apart: "zip" in process 4711 gives
// quorvel-fuzz-content-zip-4711.
fs::path freshImportScratch(const char* kind)
{
    const fs::path root =
        fuzz::scratchBase() / (std::string("quorvel-fuzz-content-") + kind + "-" + std::to_string(getpid()));
    std::error_code ignored;
    // Clears what an earlier run with the same name may have left, so that the outcome depends on
    // the current input alone. The error_code overloads report through the argument instead of
    // throwing.
    fs::remove_all(root, ignored);
    fs::create_directories(root / "content", ignored);
    return root;
}

// Points "ContentLocation" at the scratch folder for one import and back afterwards.
class ScratchContentLocation {
public:
    explicit ScratchContentLocation(const fs::path& folder)
    {
        // Registered before the value is fetched, so that the setting is there even when nothing
        // else in the process has set it up.
        CConfigStore::registerSetting("ContentLocation", "", "", 0, nullptr);
        std::string& value = CConfigStore::getValue("ContentLocation");
        kept = value;
        // The value is a reference into the store, so this assignment changes the setting itself;
        // the old text has to be kept first. The slash at the end marks the value as a folder.
        value = folder.string() + "/";
    }
    // Fetches the setting again by name rather than holding a reference for the object's lifetime.
    ~ScratchContentLocation() { CConfigStore::getValue("ContentLocation") = kept; }
    // Not copyable: each copy would write the kept value back at its own end, perhaps while
    // another scope still needs the scratch folder.
    ScratchContentLocation(const ScratchContentLocation&) = delete;
    ScratchContentLocation& operator=(const ScratchContentLocation&) = delete;

private:
    std::string kept;
};

// Packs the name and data pairs into a zip in the given order and returns the file's bytes, or an
// empty vector when the archive cannot be created.
std::vector<uint8_t> patchZipSeed(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& entries)
{
    const fs::path path = folder / "seed.zip";
    std::error_code ignored;
    // Both zip seeds use this same path, so the previous archive goes before the next is written.
    fs::remove(path, ignored);
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (archive == nullptr)
        return {};
    for (const auto& [name, data] : entries) {
        // Zero-initialised, so the entry takes no time stamp from the run.
        zip_fileinfo info{};
        zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
        // An empty text still makes an entry, only one without bytes; "Presets/" becomes a folder
        // entry this way.
        if (!data.empty())
            zipWriteInFileInZip(archive, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(archive);
    }
    // Closing writes the zip's central directory, so the file may be read back only after this.
    zipClose(archive, nullptr);
    return fuzz::fileBytes(path);
}

// The flag is passed on as the container writer's reversed form, so one list of entries gives two
// seeds. In the last name the backslash path enters a, then goes up twice, which ends one level
// above the start.
std::vector<uint8_t> contentPackageSeed(const fs::path& folder, bool masked)
{
    return fuzz::containerSeedBytes((folder / "seed.quorvelcontent").string(), masked,
                                    {{".info", "Name=Seed: Pads\r\nUID=77\r\n"},
                                     {"Presets/Pad.qrvl", "pad preset"},
                                     {".settingsimport/Arpeggiator/Up.arpPreset", "arp"},
                                     {"a\\..\\..\\b", "evil"}});
}

// A name that cleans to nothing, settings entries in other capitals and names holding "//".
std::vector<uint8_t> oddNamesPackageSeed(const fs::path& folder)
{
    return fuzz::containerSeedBytes((folder / "odd.quorvelcontent").string(), false,
                                    {{".info", "Name=::/\r\nUID=78\r\n"},
                                     {".SETTINGSIMPORT/FX/Loud.fxPreset", "fx"},
                                     {".SettingsImport/Arpeggiator/Up.arpPreset", "arp"},
                                     {"Presets//Pad.qrvl", "pad preset"}});
}

}  // namespace

QV_FUZZ_TARGET(contentZip, "content-zip")
{
    const fs::path root = freshImportScratch("zip");
    {
        // The inner scope ends before the scratch folder is removed, so the setting never points
        // at a deleted folder once the target returns.
        const ScratchContentLocation location(root / "content");
        std::string message;
        (void)Merra::importContentZipFromPack(data, size, nullptr, nullptr, Merra::CRect(), nullptr, message);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

QV_FUZZ_TARGET(contentPackage, "content-package")
{
    const fs::path root = freshImportScratch("package");
    // This importer takes a path, so the input goes through a scratch file, while the zip target
    // passes its bytes straight from memory.
    const std::string path = fuzz::scratchFile("quorvelcontent", data, size);
    {
        const ScratchContentLocation location(root / "content");
        std::string message;
        (void)Merra::importContentFile(path.c_str(), nullptr, nullptr, Merra::CRect(), nullptr, message);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

namespace fuzz {

void addContentImportSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    const fs::path folder = freshImportScratch("seeds");
    // The first archive has an import.txt with folder mappings, a folder entry, a path whose
    // capitals differ from the mapping's, and a name that climbs out; the second has no import.txt
    // at all.
    seeds["content-zip"] = {
        patchZipSeed(folder, {{"import.txt", "// update\r\nPresets=Presets\r\nArp=settings/Arpeggiator\r\n"},
                              {"Presets/", ""},
                              {"presets/Bass/Fat.qrvl", "fat"},
                              {"Arp/Up.arpPreset", "up"},
                              {"../escape.txt", "evil"}}),
        patchZipSeed(folder, {{"readme.txt", "no import text"}})};
    seeds["content-package"] = {contentPackageSeed(folder, false), contentPackageSeed(folder, true),
                                oddNamesPackageSeed(folder)};
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace fuzz
