/*
 * Imports short SFZ texts into a CMultiSample and checks the zones, key lookup, rate conversion
 * and result codes that come out. SfzFolder writes its WAV samples once, then puts the SFZ text of
 * each import beside them, so that bare sample names resolve to that folder. The CResult it
 * returns goes to expectSuccess or expectFailure, after which a successful test goes on to inspect
 * the target's zones. The Ogg test and the missing-file case call importSfzFile directly with a
 * default CResult of their own.
 */
#include "source/files/SfzImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleFolderSupport.h"
#include "source/files/CMultiSample.h"

namespace {

using filestest::Bytes;

// Both texts are compared in full, line break included, so a change of wording in the importer has
// to be repeated here.
constexpr const char* kUnsupportedSample = "Error, sfz-file contains unsupported sample format.\nPlease use .WAV format!";
constexpr const char* kNoSample = "Error, unsupported sfz-file format.\nNo sample for global, group or region defined";

// An instrument folder with a few samples beside its SFZ text.
class SfzFolder {
public:
    SfzFolder()
    {
        // At 44,100 Hz one period of 441 Hz is exactly 100 frames, so the sine reaches its full
        // 0.5 at frame 25. The peak checks below rely on that.
        tone = testsupport::sine(441.0, 44100.0, 441, 0.5f);
        // The loop's last frame, 400, is inclusive. This is the one sample of the three that
        // carries a loop.
        folder.write("piano_c4.wav", filestest::pcm16Wav({tone, tone}, 44100, 10, 400));
        // The same 441 frames are merely labelled with another rate here and in low.wav, so frame
        // counts after import show directly whether a conversion took place.
        folder.write("high.wav", filestest::pcm16Wav({tone}, 48000));
        folder.write("low.wav", filestest::pcm16Wav({tone}, 22050));
    }

    // Imports the text; the result starts out as a stale failure so that success must be set.
    Core::CResult import(const std::string& text, CMultiSample& target) const
    {
        // Every import overwrites the same instrument.sfz, so one folder can serve several texts
        // in a row.
        const std::string path = folder.writeText("instrument.sfz", text);
        // Code 1, sub code 7 and the text differ from the success values in all three fields, so
        // an importer that leaves any of them alone fails expectSuccess.
        Core::CResult result(1, 7, "%s", "stale");
        importSfzFile(target, &result, path.c_str());
        return result;
    }

    std::string path(const char* name) const { return folder.path(name); }

    std::vector<float> tone;

private:
    filestest::TemporaryFolder folder;
};

void expectSuccess(const Core::CResult& result)
{
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.sub_code, 0);
    EXPECT_EQ(result.message, "");
}

// A failed import has to leave nothing half built: the zone list and the per-key lists must both
// be empty, since a key list that kept an entry would point at a zone the target no longer holds.
void expectFailure(const Core::CResult& result, int subCode, const std::string& message, const CMultiSample& target)
{
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.sub_code, subCode);
    EXPECT_EQ(result.message, message);
    EXPECT_TRUE(target.zones.empty());
    for (const auto& list : target.keyZones)
        EXPECT_TRUE(list.empty());
}

TEST(SfzImport, ASampleAloneSpansTheKeyboard)
{
    const SfzFolder instrument;
    CMultiSample target;
    expectSuccess(instrument.import("<region> sample=piano_c4.wav\n", target));
    ASSERT_EQ(target.zones.size(), 1u);
    const sample_zone_t& zone = *target.zones[0];
    EXPECT_EQ(zone.keyLow, 0);
    EXPECT_EQ(zone.keyHigh, 127);
    // With no key opcodes the root is the middle of the range in whole numbers: (0 + 127) / 2 =
    // 63.
    EXPECT_EQ(zone.rootKey, 63);
    EXPECT_EQ(zone.velocityLow, 0.0f);
    EXPECT_EQ(zone.velocityHigh, 1.0f);
    EXPECT_EQ(zone.index, 0);
    EXPECT_EQ(zone.numFrames, 441u);
    // Loops come from the sample file; the zone keeps the loop's last frame.
    EXPECT_EQ(zone.loopEnabled, 1);
    EXPECT_EQ(zone.loopStart, 10u);
    EXPECT_EQ(zone.loopEnd, 400u);
    EXPECT_EQ(zone.loopCrossfade, 0.0f);
    // Measured like single samples, so the granular player's gain is not zero.
    EXPECT_NEAR(zone.peak, 0.5f, 1e-4f);
    // The gain is the reciprocal of the peak: 1 / 0.5 = 2.
    EXPECT_NEAR(zone.peakGain, 2.0f, 1e-3f);
    filestest::expectPaddedZone(zone);
    EXPECT_FALSE(target.isMultisample);
    EXPECT_EQ(target.path, instrument.path("instrument.sfz"));
    EXPECT_EQ(target.gain, 1.0f);
    // Lookup returns the zone object itself, so the addresses can be compared. Both ends and the
    // middle of the keyboard must reach it.
    for (int key : {0, 63, 127})
        EXPECT_EQ(target.getZone(key, 0.5f, 0.0f), &zone) << key;
}

TEST(SfzImport, KeyOpcodesAndRanges)
{
    const SfzFolder instrument;
    {
        SCOPED_TRACE("key overrides the range and the root");
        CMultiSample target;
        // key=60 stands for all three values, so 10, 20 and 15 must not show up in the zone.
        expectSuccess(instrument.import("<region> sample=piano_c4.wav lokey=10 hikey=20 pitch_keycenter=15 key=60\n", target));
        ASSERT_EQ(target.zones.size(), 1u);
        EXPECT_EQ(target.zones[0]->keyLow, 60);
        EXPECT_EQ(target.zones[0]->keyHigh, 60);
        EXPECT_EQ(target.zones[0]->rootKey, 60);
        // The zone covers key 60 alone, yet keys 0 and 127 find it too: keys outside the outermost
        // zones are served by the nearest one.
        EXPECT_EQ(target.getZone(0, 1.0f, 0.0f), target.zones[0]);
        EXPECT_EQ(target.getZone(127, 1.0f, 0.0f), target.zones[0]);
    }
    {
        SCOPED_TRACE("gaps between ranges stay empty");
        CMultiSample target;
        expectSuccess(instrument.import("<region> sample=piano_c4.wav lokey=36 hikey=47\n"
                                        "<region> sample=piano_c4.wav lokey=60 hikey=71 lovel=64 hivel=127\n",
                                        target));
        ASSERT_EQ(target.zones.size(), 2u);
        EXPECT_EQ(target.getZone(40, 1.0f, 0.0f), target.zones[0]);
        // Key 10 lies below the lowest zone (36 to 47) and borrows it, as key 100 borrows the
        // highest (60 to 71). Key 50 falls between the two and gets nullptr, so callers must
        // expect a null zone.
        EXPECT_EQ(target.getZone(10, 1.0f, 0.0f), target.zones[0]);
        EXPECT_EQ(target.getZone(50, 1.0f, 0.0f), nullptr);
        EXPECT_EQ(target.getZone(100, 1.0f, 0.0f), target.zones[1]);
        EXPECT_EQ(target.zones[1]->index, 1);
        // Velocities 0 to 127 are stored as fractions of 127, so lovel=64 becomes about 0.504 and
        // hivel=127 exactly 1.
        EXPECT_FLOAT_EQ(target.zones[1]->velocityLow, 64.0f / 127.0f);
        EXPECT_EQ(target.zones[1]->velocityHigh, 1.0f);
    }
    {
        SCOPED_TRACE("keys beyond the keyboard");
        CMultiSample target;
        expectSuccess(instrument.import("<region> sample=piano_c4.wav lokey=100 hikey=200\n"
                                        "<region> sample=piano_c4.wav lokey=-1\n"
                                        "<region> sample=piano_c4.wav lokey=300 hikey=400\n",
                                        target));
        // The negative region is dropped; a range above the keyboard is clamped onto its top key.
        ASSERT_EQ(target.zones.size(), 2u);
        // The zone keeps the 200 it was given; the limit applies to the key lists. Code that
        // indexes by keyHigh must therefore clamp it first.
        EXPECT_EQ(target.zones[0]->keyHigh, 200);
        // Key 127 holds the first region (100 to 200) and the one from 300 to 400. Key 100 holds
        // the first region alone.
        EXPECT_EQ(target.keyZones[127].size(), 2u);
        EXPECT_EQ(target.keyZones[100].size(), 1u);
    }
}

TEST(SfzImport, RatesAboveTheEngineRateAreConverted)
{
    const SfzFolder instrument;
    CMultiSample target;
    expectSuccess(instrument.import("<region> sample=high.wav lokey=0 hikey=10\n"
                                    "<region> sample=low.wav lokey=11 hikey=20\n",
                                    target));
    ASSERT_EQ(target.zones.size(), 2u);
    EXPECT_EQ(target.zones[0]->sampleRate, 44100.0f);
    // 441 / 1.0884 = 405.2, cut to 405 frames.
    EXPECT_EQ(target.zones[0]->numFrames, uint32_t(441 / (48000.0 / 44100.0)));
    filestest::expectPaddedZone(*target.zones[0]);
    // Lower rates stay: the zone carries its rate.
    EXPECT_EQ(target.zones[1]->sampleRate, 22050.0f);
    EXPECT_EQ(target.zones[1]->numFrames, 441u);
    // One-channel files fill both sides.
    EXPECT_EQ(filestest::zoneFrames(*target.zones[1]), filestest::zoneFrames(*target.zones[1], true));
}

TEST(SfzImport, MonoOggFillsBothChannels)
{
    const filestest::TemporaryFolder folder;
    // Vorbis is lossy, so the checks below use loose bounds on length and peak in place of exact
    // values. Left and right must still match exactly, as both come from the one decoded channel.
    folder.write("pad.ogg", filestest::encodeOggVorbis({testsupport::sine(441.0, 44100.0, 4410, 0.5f)}, 44100));
    const std::string path = folder.writeText("pad.sfz", "<region> sample=pad.ogg\n");
    CMultiSample target;
    Core::CResult result;
    importSfzFile(target, &result, path.c_str());
    expectSuccess(result);
    ASSERT_EQ(target.zones.size(), 1u);
    EXPECT_GT(target.zones[0]->numFrames, 4000u);
    EXPECT_EQ(filestest::zoneFrames(*target.zones[0]), filestest::zoneFrames(*target.zones[0], true));
    EXPECT_GT(target.zones[0]->peak, 0.3f);
}

TEST(SfzImport, ErrorsCarryTheirTextsAndLeaveNoZones)
{
    const SfzFolder instrument;
    {
        SCOPED_TRACE("an mp3 after a good region");
        CMultiSample target;
        // The good region comes first, so a zone may already exist when the mp3 is met;
        // expectFailure checks that it is gone afterwards.
        expectFailure(instrument.import("<region> sample=piano_c4.wav\n<region> sample=song.mp3\n", target), 1,
                      kUnsupportedSample, target);
    }
    {
        SCOPED_TRACE("a sample that cannot be read");
        CMultiSample target;
        // An unreadable sample has sub code 0, unlike the format errors with 1, and its message
        // names the full path in place of the name written in the SFZ text.
        expectFailure(instrument.import("<region> sample=piano_c4.wav\n<region> sample=gone.wav\n", target), 0,
                      "cannot read sample " + instrument.path("gone.wav"), target);
    }
    {
        SCOPED_TRACE("no sample opcode");
        CMultiSample target;
        expectFailure(instrument.import("<region> lokey=1 hikey=5\n", target), 1, kNoSample, target);
    }
    {
        SCOPED_TRACE("every region negative");
        CMultiSample target;
        // The negative root key drops the region although its sample exists. With no region left,
        // the result is the same as for a text without samples.
        expectFailure(instrument.import("<region> sample=piano_c4.wav pitch_keycenter=-5\n", target), 1, kNoSample,
                      target);
    }
    {
        SCOPED_TRACE("no file at all");
        CMultiSample target;
        Core::CResult result;
        // A missing SFZ file is reported with the no-sample text, so callers cannot tell the two
        // cases apart by the result.
        importSfzFile(target, &result, instrument.path("missing.sfz").c_str());
        expectFailure(result, 1, kNoSample, target);
    }
}

}  // namespace
