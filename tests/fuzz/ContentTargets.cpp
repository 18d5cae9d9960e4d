// Fuzz targets of the content library's files: content containers, ".info" texts and the rating
// database, with their seeds made by the system's own writers.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/ContainerSeeds.h"
#include "fuzz/FuzzTargets.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/CInfoFileReader.h"
#include "source/content/CRatingDatabase.h"

namespace {

// The keys an expansion's ".info" is read with.
const char* const kInfoKeys[] = {"Name",    "Description", "Artist",         "RequiredVersion", "ROOT",       "ExpansionBitmap",
                                 "Presets", "UID",         "Shapes",         "Samples",         "SpecialSamples", "DrumKits",
                                 "Sequences", "WaveTables", "Resampler",     "Granular",        "ChordDetect"};

// The "presets" entry has no data, so it is written as a folder chunk ahead of the file below it.
// The flag selects the container form, the entries being the same in both.
std::vector<uint8_t> containerSeed(const std::string& folder, bool reversed)
{
    return fuzz::containerSeedBytes(folder + "/seed.qvxp", reversed,
                                    {{".info", "Name=Seed\r\nUID=12\r\nPresets=/presets\r\n"},
                                     {"presets", ""},
                                     {"presets/Bass/Fat.qrvl", "preset bytes"},
                                     {".settingsimport/FX/echo.fxp", "settings"}});
}

// Names holding "//": a folder entry without bytes, which goes, and files, which stay.
std::vector<uint8_t> doubleSlashSeed(const std::string& folder)
{
    return fuzz::containerSeedBytes(folder + "/slashes.qvxp", false,
                                    {{".info", "Name=Slashes\r\nUID=13\r\n"},
                                     {"presets//", ""},
                                     {"presets//Keys//Soft.qrvl", "soft keys"},
                                     {"samples//a.wav", "RIFF"}});
}

std::vector<uint8_t> ratingSeed(const std::string& folder, int count)
{
    const std::string path = folder + "/rating.qvdb";
    CRatingDatabase database;
    for (int k = 0; k < count; ++k)
        database.setRated(("#ID#763165/presets/Bass/B" + std::to_string(k) + ".qrvl").c_str(), true);
    database.saveTo(path);
    return fuzz::fileBytes(path);
}

}  // namespace

QV_FUZZ_TARGET(contentContainer, "content-container")
{
    const std::string path = fuzz::scratchFile("qvxp", data, size);
    // Every entry is extracted to this one path next to the container, never to a path built from
    // the entry's own name, so a single file is left to remove.
    const std::string extracted = path + ".entry";
    CExpansionContainerFile container;
    // The outcome of opening is not looked at: the calls below run on refused input too, and a
    // null first entry simply ends the loop.
    container.open(path.c_str());
    (void)container.checkMagic();
    std::vector<std::string> names;
    container.getFileList(names, nullptr);
    // Walks the container's own linked entries, so the container has to outlive the loop and the
    // pointers are not freed here.
    for (const ContainerEntry* entry = container.getFirstEntry(); entry; entry = entry->next) {
        uint64_t bytes = 0;
        // The buffer belongs to the caller and is released at once; free accepts null, so an entry
        // that gives no data needs no check.
        std::free(container.readEntry(entry->name, &bytes));
        (void)container.extractTo(entry->name, extracted.c_str());
        (void)container.containsPath(entry->name);
    }
    // Does no harm when nothing was extracted, as remove then only reports a failure.
    std::remove(extracted.c_str());
}

QV_FUZZ_TARGET(infoFile, "info-file")
{
    // The text is not zero-ended, so its length goes along to the reader.
    const auto* text = reinterpret_cast<const char*>(data);
    CInfoFileReader reader(text, static_cast<uint32_t>(size));
    for (const char* key : kInfoKeys)
        (void)reader.getString(key);
    (void)reader.getLineString("UID");
    (void)reader.getBool("Name");
}

QV_FUZZ_TARGET(ratingDatabase, "rating-database")
{
    // The database loads from a path, so the input is written to a scratch file first. The lookup
    // afterwards uses the seeds' form of reference, but with a name the seeds do not rate, as
    // theirs start at B0.qrvl.
    const std::string path = fuzz::scratchFile("qvdb", data, size);
    CRatingDatabase database;
    database.loadFrom(path);
    (void)database.isRated("#ID#763165/presets/Bass/Fat.qrvl");
}

namespace fuzz {

void addContentSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    // The process id keeps two fuzzers started together from writing into each other's seed files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quorvel-content-seeds-" + std::to_string(getpid()));
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Both container forms share the path seed.qvxp. That works because a braced list is evaluated
    // from left to right and each call reads its bytes back before the next one writes.
    seeds["content-container"] = {containerSeed(folder.string(), false), containerSeed(folder.string(), true),
                                  doubleSlashSeed(folder.string())};
    // Holds a line for every key in kInfoKeys. Resampler has an empty value, and SpecialSamples
    // comes before Samples, a key that is also the end of the longer one.
    const std::string info =
        "// expansion info\r\nName=Seed Pack\r\nDescription=make sure it does not exceed 1024 chars\r\nArtist=Me\r\n"
        "RequiredVersion=1.4.0\r\nROOT=Seed\r\nExpansionBitmap=/images/main.png\r\nPresets=/presets\r\nUID=763166\r\n"
        "Shapes=/shapes\r\nSpecialSamples=/special\r\nSamples=/samples\r\nDrumKits=/drumkits\r\nSequences=/drumsq\r\n"
        "WaveTables=/wavetables\r\nResampler=\r\nGranular=/granular\r\nChordDetect=/chords\r\n";
    seeds["info-file"] = {std::vector<uint8_t>(info.begin(), info.end())};
    seeds["rating-database"] = {ratingSeed(folder.string(), 1), ratingSeed(folder.string(), 5)};
    // The seeds are held as bytes in the map by now, so the files are no longer needed.
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace fuzz
