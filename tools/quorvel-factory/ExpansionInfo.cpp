/*
 * Assembles the expansion's description from a fixed table of lines, with the id filled in, and
 * writes it to a file under the expansion root.
 */
#include "ExpansionInfo.h"

#include <filesystem>
#include <fstream>

namespace factory {

std::string factoryInfoText()
{
    const std::string id = std::to_string(kFactoryExpansionId);
    // The null entry marks where the UID line goes; the loop below replaces it, so the id comes
    // from the shared constant alone.
    const char* const lines[] = {
        "//name of the expansion",
        "Name=Factory",
        "",
        "// simple description. make sure it does not exceed 1024 chars",
        "Description=The KDR Quorvel factory library: wavetables, oscillator shapes, chord sets, module presets, sampled instruments, drum kits and sequences, granular sources and resampler files",
        "",
        "// artist name",
        "Artist=KDR",
        "",
        "//minimum quorvel version for the expansion",
        "RequiredVersion=1.4.0",
        "",
        "// Unique identifier for the expansion",
        nullptr,  // the id
        "",
        "// fixed expansion root name",
        "ROOT=Factory.qvxp",
        "",
        "// content folder list",
        "Shapes=/shapes",
        "WaveTables=/wavetables",
        "Presets=/presets",
        "Samples=/samples",
        "DrumKits=/drumkits",
        "Sequences=/drumsq",
        "Resampler=/resampler",
        "Granular=/granular",
        "ChordDetect=/chords",
    };
    std::string text;
    for (const char* line : lines)
        text += (line ? std::string(line) : "UID=" + id) + "\r\n";
    return text;
}

// The root folder must already exist, as opening the stream does not create it. A failed open also
// ends in the error branch, because the stream stays in a failed state through the write.
bool writeFactoryInfo(const std::string& root, std::string& error)
{
    const std::filesystem::path path = std::filesystem::path(root) / ".info";
    // Binary mode keeps the CR LF endings as built; text mode on Windows would expand them again.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string text = factoryInfoText();
    file.write(text.data(), std::streamsize(text.size()));
    if (!file.good()) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace factory
