/*
 * Makes multisample objects from a path or from audio already in memory, and cuts single ones
 * down. In createFromFile the extension picks the route: a chord pack, load for the ".qvms"
 * format, importSfzFile, or loadSampleFile for one recording. That last route decodes the stream
 * in a reader object and copies channels and loop into a new heap zone, which joins the zones
 * list. loadSampleFile leaves the key map to its caller, whereas initFromSample builds it itself.
 */
#include "source/files/CMultiSample.h"

#include <memory>

#include "CORE/CResult.h"
#include "CORE/PathUtils.h"
#include "CORE/VectorOps.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/CAifFile.h"
#include "source/files/CGranularFile.h"
#include "source/files/CMultisample_ChordPack.h"
#include "source/files/CResamplerFile.h"
#include "source/files/CWavFile.h"
#include "source/files/SampleZoneBuilding.h"
#include "source/files/SfzImport.h"

namespace {

// A reader that keeps its channel data, chosen by the path's extension; null for others.
std::unique_ptr<Core::IAudioSample> makeSampleReader(const char* path)
{
    // The extensions here and the single-sample list in createFromFile must agree: one listed only
    // there ends in the "cannot read" error, one listed only here is never reached from there.
    if (Core::has_extension(path, "wav"))
        return std::make_unique<Core::CWavFile>(1);
    if (Core::has_extension(path, "aif|aiff"))
        return std::make_unique<Core::CAifFile>(true);
    if (Core::has_extension(path, "grnlr"))
        return std::make_unique<CGranularFile>(1);
    if (Core::has_extension(path, "rsmpl"))
        return std::make_unique<CResamplerFile>(1);
    return nullptr;
}

// A chord pack ("gtr") that does not load hands out no object, only its result.
CMultiSample* createChordPack(const char* filePath, Core::CResult* result)
{
    auto pack = std::make_unique<CMultisample_ChordPack>();
    // The outcome goes to a local first because the caller's result may be null, yet the code
    // still has to be tested.
    Core::CResult loaded;
    pack->loadChordPack(loaded, filePath);
    if (result)
        *result = loaded;
    if (loaded.code != 0)
        return nullptr;
    pack->path = filePath;
    // Comes after the load because it works on the zones as well as on the tune values.
    pack->readTuneFile(filePath);
    return pack.release();
}

}  // namespace

CMultiSample* CMultiSample::createFromFile(const char* filePath, Core::CResult* result)
{
    if (filePath && Core::has_extension(filePath, "gtr"))
        return createChordPack(filePath, result);
    CMultiSample* made = nullptr;
    if (filePath && Core::has_extension(filePath, "qvms")) {
        made = new CMultiSample();
        (void)made->load(filePath, true);
    } else if (filePath && Core::has_extension(filePath, "wav|aif|aiff|rsmpl|grnlr")) {
        // Held by a smart pointer so that the early return below destroys the half-built object.
        auto single = std::make_unique<CMultiSample>();
        // A sample that does not read is an error, not a silent layer.
        if (!single->loadSampleFile(filePath)) {
            if (result)
                *result = Core::CResult(1, 0, "cannot read sample file %s",
                                        Core::get_last_path_component(filePath).c_str());
            return nullptr;
        }
        made = single.release();
        made->path = filePath;
        made->isMultisample = false;
        made->buildKeyMap();
    } else if (filePath && Core::has_extension(filePath, "sfz")) {
        made = new CMultiSample();
        // The import's own result is not passed on: a broken instrument is an empty object.
        Core::CResult scratch;
        importSfzFile(*made, &scratch, filePath);
        made->path = filePath;
        made->isMultisample = false;
    }
    // A null path or an unknown extension also ends here, giving a null object with a success
    // result, so callers must test the pointer as well.
    if (result)
        *result = Core::CResult();
    return made;
}

bool CMultiSample::loadSampleFile(const char* filePath)
{
    std::unique_ptr<Core::IAudioSample> reader = filePath ? makeSampleReader(filePath) : nullptr;
    // Returns before a zone exists, so the list is unchanged; a failed read further down does
    // append one. The list's size therefore does not tell success from failure.
    if (!reader)
        return false;
    std::unique_ptr<Core::IStreamInterface> stream(ContentResolver::get().openContentStream(filePath));
    const bool loaded = stream && reader->loadFromStream(stream.get());
    // The stream can close before the copy because the reader keeps the decoded channels.
    stream.reset();

    auto* zone = new sample_zone_t{};
    if (!loaded || !copyReaderChannels(*zone, *reader, false)) {
        zone->velocityHigh = 1.0f;
        zones.push_back(zone);
        return false;
    }
    zone->owner = this;
    zone->rootKey = 60;
    zone->loopCrossfade = 0.2f;
    zone->velocityHigh = 1.0f;
    zone->keyHigh = 127;
    if (!copyReaderLoop(*zone, *reader)) {
        zone->loopEnabled = 0;
        zone->loopStart = 0;
        // The end is inclusive: 1,000 frames give 999. Without the test, zero frames would wrap
        // round to the largest unsigned value.
        zone->loopEnd = zone->numFrames > 0 ? zone->numFrames - 1 : 0;
    }
    measureZonePeak(*zone);
    gain = 1.0f;
    transpose = 0.0f;
    zones.push_back(zone);
    return true;
}

void CMultiSample::initFromSample(const sample_zone_t& record, const char* filePath, bool takeOwnership)
{
    auto* zone = new sample_zone_t{};
    zone->owner = this;
    zone->rootKey = record.rootKey;
    zone->numFrames = record.numFrames;
    zone->sampleRate = record.sampleRate;
    zone->loopEnabled = record.loopEnabled;
    zone->loopStart = record.loopStart;
    zone->loopEnd = record.loopEnd;
    zone->loopMode = record.loopMode;
    zone->loopCrossfade = record.loopCrossfade;
    zone->loopCrossfadeCurve = record.loopCrossfadeCurve;
    path = filePath ? filePath : "";
    isMultisample = false;
    gain = 1.0f;
    transpose = 0.0f;

    // The buffers start zeroed, so a channel missing from the record stays silent.
    zone->left = allocPaddedFloatBuffer(zone->numFrames);
    zone->right = allocPaddedFloatBuffer(zone->numFrames);
    if (!zone->left || !zone->right) {
        freeZoneChannels(*zone);
        zone->numFrames = 0;
    } else if (zone->numFrames > 0) {
        if (record.left)
            Core::vec_copy(record.left, zone->left, int(zone->numFrames));
        if (record.right)
            Core::vec_copy(record.right, zone->right, int(zone->numFrames));
    }
    if (takeOwnership) {
        // The record is const, so its buffers are freed through a copy, and only after their
        // frames were copied above. The caller's record still holds the old pointers and must not
        // use them again.
        sample_zone_t handedOver = record;
        freeZoneChannels(handedOver);
    }
    measureZonePeak(*zone);
    zones.push_back(zone);
    buildKeyMap();
}

void CMultiSample::trimSample(int start, int end)
{
    // Taken in 64 bits, since the difference of two extreme int values would overflow.
    const int64_t n = int64_t(end) - int64_t(start);
    if (n <= 0 || zones.empty() || isMultisample)
        return;
    sample_zone_t* zone = zones.front();
    // A range reaching outside the recording would copy frames that are not there.
    if (start < 0 || uint64_t(end) > zone->numFrames)
        return;
    if (start == 0 && uint64_t(n) == zone->numFrames)
        return;
    // Both new buffers are obtained before the old ones are freed, so a failed allocation leaves
    // the zone as it was.
    float* newLeft = allocPaddedFloatBuffer(unsigned(n));
    float* newRight = allocPaddedFloatBuffer(unsigned(n));
    if (!newLeft || !newRight || !zone->left) {
        freePaddedBuffer(newLeft, sizeof(float));
        freePaddedBuffer(newRight, sizeof(float));
        return;
    }
    // With start 200 and end 700, n is 500 and frames 200 to 699 are copied. A zone without a
    // right channel gets its left one on both sides.
    Core::vec_copy(zone->left + start, newLeft, int(n));
    Core::vec_copy((zone->right ? zone->right : zone->left) + start, newRight, int(n));
    freeZoneChannels(*zone);
    zone->left = newLeft;
    zone->right = newRight;
    zone->numFrames = uint32_t(n);
    zone->loopMode = 0;
    zone->loopStart = 0;
    zone->loopEnd = uint32_t(n);
}
