/*
 * Drives the filter insert effect through the shared harness, from parameter writes and MIDI
 * records down to rendered audio. A property write lands in an array of normalised values that the
 * master filter uses in place, so the checks compare that array, the filter's getters and the
 * measured level. Key notes take another path: a note record is judged against the trigger source
 * and only then moves the filter's key note. State goes out and back as a chunk or a preset file,
 * with the additional mode and the trigger source stored beside the properties.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXFilterEditor.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/fx/effects/CFXFilter.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using Filter = CFXFilter;

// Builds the record the effect receives for one MIDI event. The kind keeps just the upper four
// bits of the status, so 0x93 gives kind 0x90 while bytes[0] still carries the channel digit 3.
Ostra::MidiRecord note(int32_t status, int32_t key)
{
    Ostra::MidiRecord record;
    record.bytes[0] = uint8_t(status);
    record.bytes[1] = uint8_t(key);
    record.bytes[2] = 100;
    record.note = key;
    record.kind = status & 0xF0;
    return record;
}

class CFXFilterTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<Filter> make() { return harness.make<Filter>(23); }

    void set(Filter* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // RMS of the left output over the second half of a bright tone.
    double level(Filter* effect, double frequency = 6000.0)
    {
        // The 8192 frames last about 186 ms. Leaving out the first 4096 keeps the filter's
        // start-up out of the measurement. At amplitude 0.25 an unfiltered sine has an RMS of
        // about 0.177, which gives the scale for the limits in the tests.
        const std::vector<float> tone = testsupport::sine(frequency, 44100.0, 8192, 0.25f);
        const fxtest::HarnessRender out = harness.run(effect, tone);
        EXPECT_TRUE(testsupport::allFinite(out.left));
        return testsupport::rms(out.left, 4096);
    }

    // GoogleTest builds a new fixture for each test, so the harness is shared by the effects of
    // one test but not between tests.
    fxtest::EffectHarness harness;
};

TEST_F(CFXFilterTest, AFreshEffectIsAnOpenFilterOnEveryNote)
{
    EffectRef<Filter> effect = make();
    // Fatal on failure, because the lines below dereference the pointer.
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "FilterFX");
    // Seven rows, so the valid parameter ids run from 0 to 6. The null check on id 7 further down
    // depends on that count.
    fxtest::expectRows(effect.get(), {
        {"FilterCutoff", "FilterCutoff", "FilterCutoff", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"FilterReso", "FilterReso", "FilterReso", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"FilterResoMode", "FilterResoMode", "FilterResoMode", 0.0f, 11.0f, 1.0f, 0.0f, 13, false},
        {"FilterAdditional", "FilterDriveCombBand", "FilterDriveCombBand", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        {"FilterAddMode", "FilterAddMode", "FilterAddMode", 0.0f, 2.0f, 0.0f, 0.0f, 13, false},
        {"FilterType", "FilterType", "FilterType", 0.0f, 47.0f, 0.0f, 0.0f, 13, false},
        {"FilterKeytrack", "FilterKeyTrack", "FilterKeyTrack", 0.0f, 1.0f, 0.0f, 0.0f, 1},
    });
    // This array has an order of its own: slot 0 holds 0 although the first row, the cutoff,
    // starts at 1. Index it with the CMasterFilter constants, not with the property ids.
    const float* values = effect->getFilterValues();
    const float expected[CFXFilter::kNumFilterValues] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f};
    for (int32_t k = 0; k < CFXFilter::kNumFilterValues; ++k)
        EXPECT_EQ(values[k], expected[k]) << k;
    // Compares addresses, not contents: the filter points at the effect's own array rather than at
    // a copy.
    EXPECT_EQ(effect->getMasterFilter()->getParameters(), values);
    EXPECT_STREQ(effect->getMasterFilter()->getTypeId(), getFilterType(0).id);
    EXPECT_EQ(effect->getMasterFilter()->getKeyNote(), 60);
    EXPECT_EQ(effect->getAdditionalMode(), 0);
    // Both start at 0 so that the -1 read back must have been written by the call.
    int32_t type = 0;
    int32_t flag = 0;
    effect->getTriggerSource(&type, &flag);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(effect->getParameterCount(), 7);
    EXPECT_EQ(effect->getParameter(7), nullptr);
    EXPECT_NE(effect->getParameter(6), nullptr);
    // The request has no effect: the rate still reads 44100 afterwards and the tail 4096 frames.
    effect->setSampleRate(96000.0f);
    EXPECT_EQ(effect->getTailLength(), 4096);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXFilterEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXFilterTest, TheTypeIsStoredOverItsSteps)
{
    EffectRef<Filter> effect = make();
    // Each type differs from the one before it and from the default 0, so a write that did nothing
    // would fail. Type 12 is stored as 12/47, about 0.2553, and must still resolve to table entry
    // 12; cutting off instead of rounding on the way back could give 11.
    for (int32_t type : {47, 12, 1}) {
        SCOPED_TRACE(type);
        set(effect.get(), Filter::kType, float(type));
        EXPECT_FLOAT_EQ(effect->getFilterValues()[CMasterFilter::kType], float(type) / 47.0f);
        EXPECT_STREQ(effect->getMasterFilter()->getTypeId(), getFilterType(type).id);
    }
    set(effect.get(), Filter::kType, 47.0f);
    // Exact equality on purpose: the top step is 47/47 and must reach the end of the range without
    // a rounding error.
    EXPECT_EQ(effect->getFilterValues()[CMasterFilter::kType], 1.0f);
}

TEST_F(CFXFilterTest, TheCutoffLowersABrightTone)
{
    EffectRef<Filter> effect = make();
    const double open = level(effect.get());
    set(effect.get(), Filter::kCutoff, 0.5f);
    // Clears what the previous render left in the filter, so that the two levels differ by the
    // cutoff alone.
    effect->reset();
    const double half = level(effect.get());
    EXPECT_GT(open, 0.1);
    // Under half the open level means a loss of more than 6 dB at 6000 Hz.
    EXPECT_LT(half, open * 0.5);
    // A low tone passes both.
    set(effect.get(), Filter::kCutoff, 1.0f);
    effect->reset();
    const double lowOpen = level(effect.get(), 100.0);
    set(effect.get(), Filter::kCutoff, 0.5f);
    effect->reset();
    // A ratio near 1 at 100 Hz shows that the loss measured above depends on frequency and is not
    // a plain drop in gain.
    EXPECT_NEAR(level(effect.get(), 100.0) / lowOpen, 1.0, 0.2);
}

TEST_F(CFXFilterTest, TheModulationPairReachesTheFilter)
{
    EffectRef<Filter> effect = make();
    const double open = level(effect.get());
    // Depth -0.5 halves the cutoff's share of its range; the filter applies it itself.
    float* pair = effect->getParameter(Filter::kCutoff);
    // Writing through the raw pointer bypasses the property, so notifyChange must follow to pass
    // the depth on.
    pair[0] = -0.5f;
    effect->getProperty(Filter::kCutoff)->notifyChange();
    // The stored cutoff has to stay at 1. If the depth were folded in here as well, the filter
    // would count it twice.
    EXPECT_EQ(effect->getFilterValues()[CMasterFilter::kCutoff], 1.0f);
    const double modulated = level(effect.get());
    EXPECT_LT(modulated, open * 0.5);
    pair[0] = 0.0f;
    effect->getProperty(Filter::kCutoff)->notifyChange();
    // The result is dropped on purpose. There is no reset after the depth returns to 0, so this
    // render gives the filter time to open again before the next one is measured.
    level(effect.get());
    EXPECT_NEAR(level(effect.get()) / open, 1.0, 0.05);
}

TEST_F(CFXFilterTest, TheAddModeRowChangesNothing)
{
    EffectRef<Filter> first = make();
    EffectRef<Filter> second = make();
    set(second.get(), Filter::kAddMode, 2.0f);
    // The mode is set through setAdditionalMode, so a 2 written to the row leaves it at 0.
    EXPECT_EQ(second->getAdditionalMode(), 0);
    const std::vector<float> signal = testsupport::noise(2048, 17, 0.5f);
    // Compares the samples exactly. Both effects are new and get the same signal, so a difference
    // could only come from the row.
    EXPECT_EQ(harness.run(first.get(), signal).left, harness.run(second.get(), signal).left);
}

TEST_F(CFXFilterTest, TriggerSourcesChooseTheKeyNotes)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t flag;
        // Tells which source played the note: bit 2 for oscillator 2, bit 9 for arpeggiator 1, so
        // the arpeggiators begin at bit 8. The flag is a mask within its own group, which is why
        // flag 2 with type 7 matches 1u << 9 but not 1u << 1.
        uint64_t sourceMask;
        int32_t status;
        // 72 if the note is taken. 60 if it is refused, the key note of a fresh effect.
        int32_t expectedNote;
    };
    const Case cases[] = {
        {"every note", -1, -1, 0, 0x90, 72},
        {"every note on any channel", -1, -1, 0, 0x93, 72},
        {"a note-off moves nothing", -1, -1, 0, 0x80, 60},
        {"oscillator 2 for mask 4", 4, 4, 1u << 2, 0x90, 72},
        {"oscillator 0 not for mask 4", 4, 4, 1u << 0, 0x90, 60},
        {"arpeggiator 1 for mask 2", 7, 2, 1u << 9, 0x90, 72},
        {"an oscillator not for an arpeggiator", 7, 2, 1u << 1, 0x90, 60},
        {"a negative flag means every note", 4, -1, 0, 0x90, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new effect for each case, since a key note taken earlier would hide a refusal.
        EffectRef<Filter> effect = make();
        effect->setTriggerSource(c.type, c.flag);
        effect->setNoteSourceMask(c.sourceMask);
        const Ostra::MidiRecord record = note(c.status, 72);
        effect->onMidiEvent(&record);
        EXPECT_EQ(effect->getMasterFilter()->getKeyNote(), c.expectedNote);
    }
}

TEST_F(CFXFilterTest, ChunksRoundTripAndKeepTheKeyNote)
{
    EffectRef<Filter> source = make();
    set(source.get(), Filter::kCutoff, 0.3f);
    set(source.get(), Filter::kResonance, 0.7f);
    set(source.get(), Filter::kType, 5.0f);
    set(source.get(), Filter::kKeytrack, 0.25f);
    // The mode and the trigger source are not properties, so they show that the chunk carries more
    // than the property data.
    source->setAdditionalMode(2);
    source->setTriggerSource(4, 6);
    const std::vector<uint8_t> chunk = fxtest::chunkOf(source.get());
    ASSERT_FALSE(chunk.empty());
    // The saved form is the plain, unscrambled data-store form.
    EXPECT_EQ(std::memcmp(chunk.data(), "core", 4), 0);

    EffectRef<Filter> restored = make();
    // Sent before the load, while the trigger source still takes every note. The load must then
    // leave the key note at 48.
    const Ostra::MidiRecord record = note(0x90, 48);
    restored->onMidiEvent(&record);
    restored->setChunk(chunk.data(), int32_t(chunk.size()));
    EXPECT_FLOAT_EQ(restored->getProperty(Filter::kCutoff)->getValue(), 0.3f);
    EXPECT_FLOAT_EQ(restored->getProperty(Filter::kResonance)->getValue(), 0.7f);
    EXPECT_FLOAT_EQ(restored->getFilterValues()[CMasterFilter::kType], 5.0f / 47.0f);
    EXPECT_FLOAT_EQ(restored->getFilterValues()[CMasterFilter::kKeytrack], 0.25f);
    EXPECT_EQ(restored->getAdditionalMode(), 2);
    // The loaded mode must reach the filter bank as well as the effect's own getter.
    EXPECT_EQ(restored->getMasterFilter()->getBank().getPostMode(), 2);
    int32_t type = 0;
    int32_t flag = 0;
    restored->getTriggerSource(&type, &flag);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(flag, 6);
    EXPECT_EQ(restored->getMasterFilter()->getKeyNote(), 48);
    // Saving the restored effect must give the same bytes, so the round trip neither loses nor
    // adds anything.
    EXPECT_EQ(fxtest::chunkOf(restored.get()), chunk);

    // The same settings and key note sound the same.
    source->setTriggerSource(-1, -1);
    // With a keytrack of 0.25 the key note can change the sound, so the source needs note 48 too.
    // Its trigger source was opened to every note first, or this one might be refused.
    source->onMidiEvent(&record);
    // Both start from a cleared state, which the exact comparison of samples needs.
    source->reset();
    restored->reset();
    const std::vector<float> signal = testsupport::noise(2048, 3, 0.5f);
    EXPECT_EQ(harness.run(source.get(), signal).left, harness.run(restored.get(), signal).left);
}

TEST_F(CFXFilterTest, OlderAndDamagedChunks)
{
    // A bare property chunk restores the properties, resets the mode and keeps the trigger.
    EffectRef<Filter> source = make();
    set(source.get(), Filter::kCutoff, 0.4f);
    void* bare = nullptr;
    // The qualified name calls the base class version without virtual dispatch. That gives the
    // property chunk alone, starting with its ppCh tag.
    const int32_t bareSize = source->CInsertFX::getChunk(&bare, nullptr);
    ASSERT_GT(bareSize, 4);
    ASSERT_EQ(std::memcmp(bare, "ppCh", 4), 0);
    const std::vector<uint8_t> bareChunk(static_cast<uint8_t*>(bare), static_cast<uint8_t*>(bare) + bareSize);

    EffectRef<Filter> effect = make();
    // Moves both settings off their defaults, so the test can tell a reset from a value kept: mode
    // 1 must fall to 0 while 7 and 3 stay.
    effect->setAdditionalMode(1);
    effect->setTriggerSource(7, 3);
    effect->setChunk(bareChunk.data(), int32_t(bareChunk.size()));
    EXPECT_FLOAT_EQ(effect->getProperty(Filter::kCutoff)->getValue(), 0.4f);
    EXPECT_EQ(effect->getAdditionalMode(), 0);
    int32_t type = 0;
    int32_t flag = 0;
    effect->getTriggerSource(&type, &flag);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(flag, 3);

    // Neither form: the properties stay, the mode and the trigger source go back.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The two middle cases start with a valid tag, so they pass a look at the first four bytes and
    // have to be refused after it.
    const Case cases[] = {
        {"noise", {0x13, 0x37, 0x00, 0xff, 0x42, 0x10, 0x99, 0x01, 0x02}},
        {"only the tag", {'p', 'p', 'C', 'h'}},
        {"a damaged data-store form", {'c', 'o', 'r', 'e', 0xff, 0xff, 0xff, 0xff, 0x7f}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again each time, because the case before has put both back to their defaults.
        effect->setAdditionalMode(1);
        effect->setTriggerSource(7, 3);
        effect->setChunk(c.bytes.empty() ? nullptr : c.bytes.data(), int32_t(c.bytes.size()));
        EXPECT_FLOAT_EQ(effect->getProperty(Filter::kCutoff)->getValue(), 0.4f);
        EXPECT_EQ(effect->getAdditionalMode(), 0);
        effect->getTriggerSource(&type, &flag);
        EXPECT_EQ(type, -1);
        EXPECT_EQ(flag, -1);
    }
}

TEST_F(CFXFilterTest, BypassWritesNothingAndProcessingAllocatesNothing)
{
    EffectRef<Filter> effect = make();
    // The effect takes the tempo from the transport during the run, so it is set before rendering
    // and read back afterwards.
    harness.transport.tempo = 133.0f;
    set(effect.get(), Filter::kCutoff, 0.6f);
    set(effect.get(), Filter::kResonance, 0.5f);
    const fxtest::HarnessRender out = harness.run(effect.get(), testsupport::noise(4096, 5, 0.5f));
    EXPECT_EQ(out.allocations, 0);
    EXPECT_TRUE(testsupport::allFinite(out.left));
    EXPECT_GT(testsupport::rms(out.left), 0.01);
    EXPECT_EQ(effect->getTempo(), 133.0f);

    effect->setBypass(true);
    const fxtest::HarnessRender bypassed = harness.run(effect.get(), testsupport::noise(256, 5, 0.5f));
    // With a tolerance of 0 this also proves that a bypassed effect does not copy its input to the
    // output.
    EXPECT_TRUE(testsupport::isSilent(bypassed.left, 0.0f));
    EXPECT_TRUE(testsupport::isSilent(bypassed.right, 0.0f));
}

TEST_F(CFXFilterTest, ThePresetFileCarriesItsTypeName)
{
    EffectRef<Filter> source = make();
    set(source.get(), Filter::kResonance, 0.3f);
    const std::string path = (root / "filter.fxPreset").string();
    ASSERT_TRUE(CInsertFX::savePresetFile(source.get(), path.c_str()));
    const std::vector<uint8_t> bytes = fxtest::readBytes(path);
    // Must hold before the name is compared, because that comparison reads on until it meets a
    // terminator.
    ASSERT_GT(bytes.size(), 200u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "FilterFX");
    // A fresh effect has a resonance of 0, so the 0.3 can only come from the file.
    EffectRef<Filter> loaded = make();
    ASSERT_TRUE(CInsertFX::loadPresetFile(loaded.get(), path.c_str()));
    EXPECT_FLOAT_EQ(loaded->getProperty(Filter::kResonance)->getValue(), 0.3f);
}

}  // namespace
