/*
 * Checks the vinyl simulator effect: its parameter table and value texts, its recordings, the
 * pitch of its hum, its saved state, its preset files and the byte stream class. Test bodies that
 * need an effect get it from the fixture's make(), which goes through one shared harness. The
 * state tests build input with stateOf, which packs rows through a property manager and wraps them
 * in a settings store, so a record can be left out or a key spelled differently. Two tests pin
 * down a contrast: setChunk resets parameters the state lacks, while loading a preset file leaves
 * them as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CSettingStore.h"
#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/CPropertyManager.h"
#include "source/editor/fx/CFXVinylSimulatorEditor.h"
#include "source/fx/effects/CFXVinylSimulator.h"
#include "source/fx/wavStream.h"
#include "FxTestSupport.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"
#include "support/FXEditorOf.h"
#include "support/FXEditorOperationRecorder.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using Vinyl = libFX::libFXVinylSimulator;

// A state of the settings-store form; a record is left out when its part is null.
std::vector<uint8_t> stateOf(const std::vector<Ostra::EffectParameterRow>& rows, const float* autoOffTime)
{
    // The result is a copy of the serialized bytes, so it can outlive the manager and the store,
    // which both end with this call.
    Ostra::CPropertyManager manager;
    for (const Ostra::EffectParameterRow& row : rows)
        manager.getProperty(row);
    CSettingStore store;
    if (autoOffTime)
        store.addFloat("AUTOOFFTIME", *autoOffTime);
    void* chunk = nullptr;
    const int32_t chunkSize = manager.getChunk(&chunk);
    // The parameter values go in as one blob, nested inside the outer store next to the optional
    // float.
    store.addData("PP_DATA", chunk, chunkSize);
    void* data = nullptr;
    int32_t size = 0;
    store.serialize(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// One stored row with a range of 0 to 1. The key fills the three name fields, so a test can store
// the same setting as HumAmount or as #7_HumAmount.
Ostra::EffectParameterRow humAmountRow(const char* key, float value)
{
    return {key, key, key, 0.0f, 1.0f, value, value, true, 0.0f, 1, 3};
}

// The magnitude of the signal's component at freq (a multiple of 2 Hz over half seconds).
double lineLevel(const std::vector<float>& x, double freq, double rate)
{
    // Correlating with both cosine and sine makes the result independent of the signal's phase. A
    // sine of amplitude 1 that completes whole cycles gives 0.5, because the sum is divided by the
    // full sample count. In half a second 50 Hz makes 25 cycles and 60 Hz makes 30, so neither
    // leaks into the other's reading.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double phase = 2.0 * M_PI * freq * double(i) / rate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im) / double(x.size());
}

class CFXVinylSimulatorTest : public fxtest::ContentLocationTest {
protected:
    // The harness makes this effect under number 20. The auto-off test calls this twice and treats
    // the results as a source and a target.
    EffectRef<CFXVinylSimulator> make() { return harness.make<CFXVinylSimulator>(20); }

    // As a fixture member it outlives the effects, which are locals of the test bodies.
    fxtest::EffectHarness harness;
};

TEST_F(CFXVinylSimulatorTest, TheFactoryMakesItWithItsTable)
{
    EffectRef<CFXVinylSimulator> vinyl = make();
    ASSERT_NE(vinyl.get(), nullptr);
    EXPECT_STREQ(vinyl->getName(), "Durovirev");
    EXPECT_TRUE(vinyl->isTailActive());
    EXPECT_EQ(vinyl->getTailLength(), 1);
    // The five position switches end in an explicit false where the other rows leave that field
    // out. There are 28 rows, so 27 is the last valid index in the checks below.
    fxtest::expectRows(vinyl.get(), {
        {"Mix", "Mix", "Mix", 0, 1, 1, 0, 1},
        {"AutoOff", "Auto Off", "Auto Off", 0, 1, 1, 0, 8},
        {"Input", "Input", "Input", 0, 1, 0, 0, 8},
        {"HumAmount", "Hum Amount", "Hum Amount", 0, 1, 0, 0, 1},
        {"HumType", "Hum Type", "Hum Type", 0, 1, 0, 0, 8},
        {"HumPre", "Hum Position", "Hum Position", 0, 1, 0, 0, 8, false},
        {"ScratchAmount", "Scratch Amount", "Scratch Amount", 0, 1, 0, 0, 1},
        {"ScratchLowCut", "Scratch Low Cut", "Scratch Low Cut", 10, 6000, 10, 5, 5},
        {"ScratchType", "Scratch Type", "Scratch Type", 0, 3, 0, 0, 13},
        {"ScratchPre", "Scratch Position", "Scratch Position", 0, 1, 0, 0, 8, false},
        {"CrackleAmount", "Crackle Amount", "Crackle Amount", 0, 1, 0, 0, 1},
        {"CrackleLowCut", "Crackle Low Cut", "Crackle Low Cut", 10, 6000, 10, 5, 5},
        {"CrackleType", "Crackle Type", "Crackle Type", 0, 3, 0, 0, 13},
        {"CracklePre", "Crackle Position", "Crackle Position", 0, 1, 0, 0, 8, false},
        {"Tone", "Tone", "Tone", 0, 1, 0, 0, 1},
        {"Horn", "Horn", "Horn", 0, 1, 0, 0, 1},
        {"Distortion", "Distortion", "Distortion", 0, 1, 0, 0, 1},
        {"Vintage", "Vintage", "Vintage", 0, 1, 0, 0, 1},
        {"NoiseAmount", "Noise Amount", "Noise Amount", 0, 1, 0, 0, 1},
        {"NoiseType", "Noise Type", "Noise Type", 0, 1, 0.5f, 0, 1},
        {"NoisePre", "Noise Position", "Noise Position", 0, 1, 0, 0, 8, false},
        {"Engine", "Engine", "Engine", 0, 1, 0, 0, 1},
        {"EngineSpeed", "Engine Speed", "Engine Speed", 0, 1, 0, 0, 13},
        {"Age", "Age", "Age", 0, 1, 0, 0, 1},
        {"AgeOffset", "Age Offset", "Age Offset", -1, 1, 0, 0, 1},
        {"Rumble", "Rumble", "Rumble", 0, 1, 0, 0, 1},
        {"RumbleType", "Rumble Type", "Rumble Type", 0, 1, 1, 0, 8},
        {"RumblePre", "Rumble Position", "Rumble Position", 0, 1, 0, 0, 8, false},
    });
    // The last parameter must lie 54 elements past the first, a spacing of two per parameter.
    EXPECT_EQ(vinyl->getParameter(27), vinyl->getParameter(0) + 2 * 27);
    EXPECT_EQ(vinyl->getParameter(28), nullptr);
}

TEST_F(CFXVinylSimulatorTest, TheValueTextsNameWhatEachSettingDoes)
{
    EffectRef<CFXVinylSimulator> vinyl = make();
    struct Case {
        int32_t id;
        float value;
        const char* text;
    };
    // Noise type blends three colours over one range: 0 to 0.5 goes from white to pink and 0.5 to
    // 1 from pink to brown, so 0.25 and 0.75 each sit halfway through a blend. Exactly 0.5 has its
    // own text with one colour and no decimals, while 0 still lists both parts. Scratch and
    // crackle types are stored from 0 but shown from 1.
    const Case cases[] = {
        {Vinyl::kNoiseType, 0.25f, "White 50.0%, Pink 50.0%"},
        {Vinyl::kNoiseType, 0.75f, "Pink 50.0%, Brown 50.0%"},
        {Vinyl::kNoiseType, 0.5f, "Pink 100%"},
        {Vinyl::kNoiseType, 0.0f, "White 100.0%, Pink 0.0%"},
        {Vinyl::kScratchType, 0.0f, "1"},
        {Vinyl::kScratchType, 3.0f, "4"},
        {Vinyl::kCrackleType, 2.0f, "3"},
        {Vinyl::kHumType, 0.0f, "60 Hz"},
        {Vinyl::kHumType, 1.0f, "50 Hz"},
        {Vinyl::kRumbleType, 1.0f, "Low"},
        {Vinyl::kRumbleType, 0.0f, "High"},
        {Vinyl::kInput, 1.0f, "Line"},
        {Vinyl::kInput, 0.0f, "Phono"},
        {Vinyl::kNoisePre, 1.0f, "Pre Filters/Dist"},
        {Vinyl::kRumblePre, 0.0f, "Post Filters/Dist"},
        {Vinyl::kEngineSpeed, 1.0f, "45 rpm"},
        {Vinyl::kEngineSpeed, 0.0f, "33 rpm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.value);
        EXPECT_EQ(fxtest::textOf(vinyl->getProperty(c.id), c.value), c.text);
    }
}

TEST_F(CFXVinylSimulatorTest, EverySlotHoldsARecordingFromTheBuiltInArchives)
{
    EffectRef<CFXVinylSimulator> vinyl = make();
    // The first archive holds one crackle and the scratches, the second the rest.
    const bool inFirst[CFXVinylSimulator::kNumSamples] = {false, false, false, false, false, true,
                                                          false, false, true,  true,  true,  true};
    // Slots 5 and 8 to 11 are looked up in the first archive, the other seven in the second.
    for (int32_t slot = 0; slot < CFXVinylSimulator::kNumSamples; ++slot) {
        SCOPED_TRACE(CFXVinylSimulator::recordingName(slot));
        const Ostra::BuiltinArchiveData archive =
            Ostra::getBuiltinArchive(inFirst[slot] ? Ostra::BuiltinArchive::kNoiseA : Ostra::BuiltinArchive::kNoiseB);
        // The store is used through static calls, so each pass closes its archive before the next
        // pass opens another.
        Ostra::ResourceStore::openArchive(archive.data, archive.size);
        int32_t size = 0;
        void* bytes = Ostra::ResourceStore::getResource(CFXVinylSimulator::recordingName(slot), &size);
        ASSERT_NE(bytes, nullptr);
        fxtest::MemoryStream stream(fxtest::Bytes(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size));
        Durovirev::CWavSample direct;
        direct.load(&stream);
        Ostra::ResourceStore::releaseResource(bytes);
        Ostra::ResourceStore::closeArchive();

        // The test only reads through this cast; the sample still belongs to the effect.
        auto& sample = const_cast<Durovirev::CWavSample&>(vinyl->getSample(slot));
        ASSERT_GT(sample.getFrameCount(), 0);
        ASSERT_EQ(sample.getFrameCount(), direct.getFrameCount());
        ASSERT_NE(sample.getChannels(), nullptr);
        const int32_t frames = sample.getFrameCount();
        // Matching bytes on channel 1 tell two recordings of equal length apart. The level check
        // on channel 0 rules out a match between two silent buffers.
        EXPECT_EQ(std::memcmp(sample.getChannels()[1], direct.getChannels()[1], sizeof(float) * size_t(frames)), 0);
        EXPECT_GT(testsupport::rms(sample.getChannels()[0], size_t(frames)), 1e-4);
    }
}

TEST_F(CFXVinylSimulatorTest, TheHumTypeChoosesTheMainsFrequency)
{
    struct Case {
        float humType;
        double expected;
    };
    for (const Case& c : {Case{1.0f, 50.0}, Case{0.0f, 60.0}}) {
        SCOPED_TRACE(c.expected);
        EffectRef<CFXVinylSimulator> vinyl = make();
        // The input is silence throughout and Auto Off defaults to 1, so it is turned off to keep
        // it out of the measurement.
        vinyl->getProperty(Vinyl::kAutoOff)->setValue(0.0f);
        vinyl->getProperty(Vinyl::kHumAmount)->setValue(1.0f);
        vinyl->getProperty(Vinyl::kHumType)->setValue(c.humType);
        harness.run(vinyl.get(), std::vector<float>(4410, 0.0f));  // past the mix glide
        // 22050 samples are half a second at 44100 Hz, the length that puts the 2 Hz search steps
        // on whole cycles.
        const fxtest::HarnessRender out = harness.run(vinyl.get(), std::vector<float>(22050, 0.0f));
        double strongest = 0.0;
        double where = 0.0;
        // Tries 20 to 198 Hz. The steps are whole numbers held exactly in a double, so the winner
        // can be compared for equality afterwards.
        for (double freq = 20.0; freq < 200.0; freq += 2.0) {
            const double level = lineLevel(out.left, freq, 44100.0);
            if (level > strongest) {
                strongest = level;
                where = freq;
            }
        }
        // Without this floor, the strongest line of a nearly silent output could pass for the hum.
        EXPECT_GT(strongest, 1e-4);
        EXPECT_EQ(where, c.expected);
    }
}

TEST_F(CFXVinylSimulatorTest, TheAutoOffTimeTravelsWithTheState)
{
    testsupport::FXEditorOperationRecorder operations;
    EffectRef<CFXVinylSimulator> vinyl = make();
    EXPECT_EQ(vinyl->getEngine()->getAutoOffTime(), 0.5f);
    // Both values differ from those of a new effect (0.5 for the time, 0 for Tone), so the copy
    // can only get them from the state.
    vinyl->getEngine()->setAutoOffTime(1.25f);
    vinyl->getProperty(Vinyl::kTone)->setValue(0.3f);
    const std::vector<uint8_t> state = fxtest::chunkOf(vinyl.get());

    EffectRef<CFXVinylSimulator> copy = make();
    copy->createEditor();
    // Drops what creating the editor recorded, so front() below is the first operation caused by
    // the load.
    operations.clear();
    copy->setChunk(state.data(), int32_t(state.size()));
    EXPECT_EQ(copy->getEngine()->getAutoOffTime(), 1.25f);
    EXPECT_FLOAT_EQ(copy->getProperty(Vinyl::kTone)->getValue(), 0.3f);
    EXPECT_EQ(operations.of(testsupport::fxEditorOf(copy.get())).front(), "setDirty:1");

    // The record comes first in the state.
    CSettingStore store;
    store.deserialize(state.data(), int32_t(state.size()));
    EXPECT_TRUE(store.hasData("AUTOOFFTIME"));
    EXPECT_TRUE(store.hasData("PP_DATA"));

    const std::vector<uint8_t> without = stateOf({humAmountRow("HumAmount", 0.4f)}, nullptr);
    copy->setChunk(without.data(), int32_t(without.size()));
    // A state without the time record gives 0, not the 0.5 a new effect starts with.
    EXPECT_EQ(copy->getEngine()->getAutoOffTime(), 0.0f);
    // A state resets what it lacks.
    EXPECT_EQ(copy->getProperty(Vinyl::kTone)->getValue(), 0.0f);
}

TEST_F(CFXVinylSimulatorTest, NumberedKeysAreReadAsTheirName)
{
    EffectRef<CFXVinylSimulator> vinyl = make();
    CVinylSimulatorConverter converter(&vinyl->getPropertyManager());
    // A leading # and number are dropped up to the first underscore; later underscores stay, as
    // Rumble_Pre shows.
    EXPECT_STREQ(converter.convertName("#7_HumAmount"), "HumAmount");
    EXPECT_STREQ(converter.convertName("#12_Rumble_Pre"), "Rumble_Pre");
    EXPECT_STREQ(converter.convertName("Tone"), "Tone");

    const float time = 0.5f;
    const std::vector<uint8_t> state = stateOf({humAmountRow("#7_HumAmount", 0.75f)}, &time);
    // The same conversion has to happen inside setChunk, or the value would stay at its default of
    // 0.
    vinyl->setChunk(state.data(), int32_t(state.size()));
    EXPECT_EQ(vinyl->getProperty(Vinyl::kHumAmount)->getValue(), 0.75f);
}

TEST_F(CFXVinylSimulatorTest, APresetFileKeepsWhatItLacks)
{
    const float time = 2.0f;
    const std::vector<uint8_t> state = stateOf({humAmountRow("HumAmount", 0.6f)}, &time);
    const std::filesystem::path file = effectFolder("Durovirev") / "Dusty.fxPreset";
    fxtest::writeBytes(file, fxtest::presetImage("Durovirev", "Dusty", int32_t(state.size()), state));

    EffectRef<CFXVinylSimulator> vinyl = make();
    // Age is not in the preset, so 0.8 surviving the load is what separates this path from
    // setChunk.
    vinyl->getProperty(Vinyl::kAge)->setValue(0.8f);
    ASSERT_TRUE(CInsertFX::loadPresetFile(vinyl.get(), file.string().c_str()));
    EXPECT_FLOAT_EQ(vinyl->getProperty(Vinyl::kHumAmount)->getValue(), 0.6f);
    EXPECT_FLOAT_EQ(vinyl->getProperty(Vinyl::kAge)->getValue(), 0.8f);
    EXPECT_EQ(vinyl->getEngine()->getAutoOffTime(), 2.0f);
}

TEST_F(CFXVinylSimulatorTest, TheStreamReadsSeeksAndEndsLikeAFile)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    auto* stream = new wavStream(bytes, 5);
    uint8_t buffer[8] = {};
    EXPECT_EQ(stream->read(buffer, 3), 3);
    EXPECT_EQ(buffer[2], 3);
    // Three of the five bytes are consumed, so asking for eight returns the two that remain.
    EXPECT_EQ(stream->read(buffer, 8), 2);
    EXPECT_TRUE(stream->atEnd());
    EXPECT_EQ(stream->read(buffer, -1), 0);
    // An offset from the end counts backwards: 5 - 2 = 3. Targets outside the data are clamped, so
    // -10 lands on 0 and 99 on 5.
    EXPECT_EQ(stream->seek(2, libFX::IDataStream::kFromEnd), 3);
    EXPECT_EQ(stream->seek(-10, libFX::IDataStream::kFromCurrent), 0);
    EXPECT_EQ(stream->seek(99, libFX::IDataStream::kFromStart), 5);
    // An unknown origin returns -1 and leaves the position alone, which the next call confirms by
    // reporting 5.
    EXPECT_EQ(stream->seek(1, 7), -1);
    EXPECT_EQ(stream->seek(0, libFX::IDataStream::kFromCurrent), 5);
    EXPECT_EQ(stream->release(), 1);

    // A null source counts as empty whatever size is claimed, so the 40 is ignored.
    auto* empty = new wavStream(nullptr, 40);
    EXPECT_TRUE(empty->atEnd());
    EXPECT_EQ(empty->read(buffer, 4), 0);
    EXPECT_EQ(empty->release(), 1);
}

}  // namespace
