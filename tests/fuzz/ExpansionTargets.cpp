// Fuzz targets of expansions read from outside bytes: a downloaded ".info" in a folder
// expansion, and a whole container expansion, with every listing an expansion offers.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionContainerFile.h"

namespace {

// Read without a manager: nothing registers with the process's lists, the listings still run.
void readExpansion(CExpansion& expansion)
{
    // Without a readable ".info" there is nothing to list, so such an input ends here.
    if (!expansion.readInfo(nullptr))
        return;
    std::vector<std::string> files;
    expansion.collectContentFiles(files, "", true);
    // The start folder comes from the expansion itself rather than from this code, so this listing
    // also runs with folder names the input may have shaped.
    expansion.collectContentFiles(files, expansion.drumKitsFolder, true);
    std::vector<std::string> folders;
    expansion.getPresetFolders(folders);
    // Uses the folder names exactly as the expansion returned them, so the two listings are
    // checked against each other.
    for (const std::string& folder : folders) {
        std::vector<std::string> presets;
        expansion.getPresetFiles(folder.c_str(), presets);
    }
    std::vector<std::string> references;
    expansion.collectPresets(references);
    (void)expansion.containsFile(expansion.iconReference);
}

// Builds a folder expansion with one preset and one shape of a single byte each, so the listings
// have files to find. The ".info" is left out, as the target writes it for each input.
std::string expansionScratchFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quorvel-fuzz-expansion-" + std::to_string(getpid())) / "Fuzz.qvxp";
    std::error_code ignored;
    std::filesystem::create_directories(folder / "presets" / "Bass", ignored);
    std::filesystem::create_directories(folder / "shapes", ignored);
    std::ofstream(folder / "presets" / "Bass" / "Fat.qrvl") << "p";
    std::ofstream(folder / "shapes" / "Saw.wt") << "w";
    return folder.string();
}

// DrumKits leads out of the expansion's folder and Resampler has no value, so both cases are in
// the seed from the start.
const char kSeedInfo[] = "Name=Seed\r\nUID=763167\r\nPresets=/presets\r\nShapes=/shapes\r\nDrumKits=/../x\r\n"
                         "ExpansionBitmap=/images/main.png\r\nResampler=\r\n";

}  // namespace

QV_FUZZ_TARGET(expansionInfo, "expansion-info")
{
    // Built on the first input and kept for the process; only the ".info" changes between inputs.
    static const std::string folder = expansionScratchFolder();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the expansion reads it. Truncation matters as the file is reused: 10 bytes after an
    // input of 200 must leave 10.
    std::ofstream(folder + "/.info", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CExpansion expansion(folder.c_str(), CExpansion::kFolder, nullptr);
    readExpansion(expansion);
}

QV_FUZZ_TARGET(expansionContainer, "expansion-container")
{
    const std::string path = fuzz::scratchFile("qvxp", data, size);
    // A container expansion is given its file as the third argument and an empty folder, the
    // reverse of the folder form above.
    CExpansion expansion("", CExpansion::kContainer, path.c_str());
    readExpansion(expansion);
}

namespace fuzz {

void addExpansionSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    // One less than sizeof, which leaves out the zero that ends the literal.
    seeds["expansion-info"] = {std::vector<uint8_t>(kSeedInfo, kSeedInfo + sizeof kSeedInfo - 1)};
    // Called with no data just to obtain a path; the writer then creates the container there.
    const std::string path = scratchFile("qvxp", nullptr, 0);
    CExpansionContainerFile writer;
    writer.create(path.c_str(), false);
    writer.addEntry(".info", kSeedInfo, sizeof kSeedInfo - 1);
    writer.addEntry("presets/Bass/Fat.qrvl", "preset", 6);
    // Lies directly in presets, while the entry before it is in a subfolder, so the seed has both
    // depths.
    writer.addEntry("presets/Loose.qrvl", "preset", 6);
    writer.addEntry("shapes/Saw.wt", "shape", 5);
    // Has to come before the file is read back, as the container is complete only then.
    writer.finish();
    std::ifstream file(path, std::ios::binary);
    seeds["expansion-container"] = {std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {})};
}

}  // namespace fuzz
