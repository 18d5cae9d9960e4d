// Fuzz targets of the instrument files: SFZ, multisamples, guitar sets and their chord maps,
// Standard MIDI Files.
#include <memory>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "CORE/CResult.h"
#include "fuzz/FuzzTargets.h"
#include "platform/midifile/MidiFile.h"
#include "source/files/CMultiSample.h"
#include "source/files/CSFZFile.h"
#include "source/files/GuitarSampleSetReaders.h"
#include "source/files/guitar_sample_set_t.h"

QV_FUZZ_TARGET(sfz, "sfz")
{
    const std::string path = fuzz::scratchFile("sfz", data, size);
    Core::CSFZFile file(path.c_str());
    if (file.load().code == 0) {
        for (int group = 0; group < file.getNumGroups(); ++group)
            for (int region = 0; region < file.getNumRegions(group); ++region)
                (void)file.getRegionValue(Core::CSFZFile::kSample, group, region);
    }
    // The import with the regions' samples missing: the file names lead nowhere.
    Core::CResult result;
    std::unique_ptr<CMultiSample>(CMultiSample::createFromFile(path.c_str(), &result));
}

QV_FUZZ_TARGET(multisample, "multisample")
{
    const std::string path = fuzz::scratchFile("qvms", data, size);
    Core::CResult result;
    std::unique_ptr<CMultiSample> made(CMultiSample::createFromFile(path.c_str(), &result));
    if (made)
        (void)made->getZone(60, 0.5f, 0.0f);
}

namespace {

template <typename Reader>
void readSet(Reader reader, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes = fuzz::copyOf(data, size);
    Core::CMemoryDataStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
    guitar_sample_set_t set;
    Core::CResult result;
    reader(set, result, &stream);
    set.ownsSampleData = 1;
    set.release();
}

}  // namespace

QV_FUZZ_TARGET(guitarSet, "guitar-set") { readSet(readGuitarSampleSet, data, size); }

QV_FUZZ_TARGET(chordMap, "chord-map") { readSet(readChordSetFile, data, size); }

QV_FUZZ_TARGET(midiFile, "midi-file")
{
    midifile::MidiFile file;
    if (file.readFromMemory(data, size)) {
        file.linkNotePairs();
        std::vector<uint8_t> written;
        (void)file.writeToMemory(written);
    }
}
