/*
 * Loads the presets one after another into a single engine instance, renders the three phrases of
 * each and writes a table row and a picture from the same audio. The table is opened before the
 * instance is built, so an unwritable report folder fails early. The first preset that cannot be
 * loaded or drawn ends the run, and the rows written so far stay in the table.
 */
#include "PresetReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "PresetPhrase.h"
#include "SpectrogramPicture.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> presetsBelow(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code failed;
    for (fs::recursive_directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
        if (it->is_regular_file() && it->path().extension() == ".qrvl")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// The order must match the header row that writePresetReport writes, five figures per phrase. The
// DC figure is not part of the table.
std::string figuresText(const PhraseFigures& f)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.1f\t%.1f\t%.0f\t%.0f\t%.0f", f.peakDb, f.rmsDb, f.centroidHz, f.attackMs, f.releaseMs);
    return text;
}

}  // namespace

// Compares the whole folder name, case included; any other name gets 12 seconds.
double tailLimitOf(const std::string& folder)
{
    return folder == "Pads" || folder == "Effects" || folder == "Voice" ? 20.0 : 12.0;
}

bool writePresetReport(const std::string& expansionRoot, const std::string& reportFolder, std::string& error)
{
    const fs::path root(expansionRoot);
    const std::vector<fs::path> presets = presetsBelow(root / "presets");
    std::error_code failed;
    fs::create_directories(fs::path(reportFolder) / "presets", failed);
    std::ofstream table(fs::path(reportFolder) / "presets.txt");
    if (!table) {
        error = "cannot write " + reportFolder + "/presets.txt";
        return false;
    }
    table << "preset";
    for (const char* phrase : {"chord", "run", "wheel run"})
        for (const char* figure : {"peak dBFS", "RMS dBFS", "centroid Hz", "attack ms", "release ms"})
            table << '\t' << phrase << ' ' << figure;
    table << '\n';
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelPreset& holder = *core->getPresetHolder();
    for (const fs::path& preset : presets) {
        // The path below "presets" without its extension: "Pads/Soft.qrvl" becomes "Pads/Soft". It
        // serves as row label, picture path and error text.
        const std::string name = fs::relative(preset, root / "presets").replace_extension().string();
        if (!holder.loadPresetFile(preset.string().c_str())) {
            error = "cannot load " + name;
            return false;
        }
        // Loading may still be under way when loadPresetFile returns, so the wait must come before
        // the first render.
        holder.waitForPendingLoad();
        // The first component of the relative path is the bank folder, which sets the tail limit.
        const double tail = tailLimitOf(fs::relative(preset, root / "presets").begin()->string());
        table << name;
        // Collects the mono mix of all three renders, so that one picture shows them in a row.
        std::vector<float> all;
        for (Phrase phrase : {Phrase::Chord, Phrase::Run, Phrase::RunWithWheel}) {
            const PhraseRender render = renderPhrase(*core, phrase, tail);
            table << '\t' << figuresText(measurePhrase(render));
            for (size_t n = 0; n < render.left.size(); ++n)
                all.push_back(0.5f * (render.left[n] + render.right[n]));
        }
        table << '\n';
        const fs::path picture = fs::path(reportFolder) / "presets" / (name + ".png");
        // The name contains the bank folder, so the picture needs the same subfolder in the
        // report.
        fs::create_directories(picture.parent_path(), failed);
        if (!writeSpectrogramPng(all, kPhraseRate, picture.string(), error))
            return false;
    }
    std::printf("Wrote the report of %zu presets into %s\n", presets.size(), reportFolder.c_str());
    return true;
}

}  // namespace factory
