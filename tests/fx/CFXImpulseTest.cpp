/*
 * Checks the impulse effect from its parameter table to its sound, using small WAV files that the
 * fixture writes into a temporary root. Most tests load a spike file, change properties and then
 * ask the effect, its engine or the recorded editor calls what happened. Property values reach the
 * engine converted to its own units, but a changed pitch or envelope reshapes the impulse only at
 * a load or at the end of certain edits. State tests pass the saved bytes to a second effect and
 * compare the two, and sound tests locate the spike in the rendered output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CSettingStore.h"
#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXImpulseEditor.h"
#include "source/fx/CImpulseLoader.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/fx/effects/CFXImpulse.h"
#include "support/FXEditorOperationRecorder.h"
#include "support/ImpulseTestSupport.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectHarness;
using fxtest::EffectRef;

constexpr uint32_t kImpulseId = 9;
constexpr int32_t kImpulseFrames = 8820;  // 200 ms at 44,100 Hz: the head convolver alone

class CFXImpulseTest : public fxtest::ContentLocationTest {
protected:
    // make() uses the harness while the members are still being initialised, which works only
    // because harness is declared before impulse.
    CFXImpulseTest() : impulse(make()) {}

    EffectRef<CFXImpulse> make() { return harness.make<CFXImpulse>(kImpulseId); }
    static void set(CFXImpulse* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }
    void set(int32_t id, float value) { set(impulse.get(), id, value); }
    // Reads the engine's side of a parameter, in the engine's units, which can differ from the
    // property's value: pitch is in octaves there, for example.
    float engine(int32_t kind) { return impulse->getEngine().getParameterValue(kind); }

    std::string writeFile(const std::string& name, const fxtest::Bytes& bytes)
    {
        const std::string path = (root / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the path is handed to a loader.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // An impulse of kImpulseFrames with one spike at `at` frames (of 44,100 Hz), right
    // channel at half the level.
    std::string spikeFile(const std::string& name, int32_t at)
    {
        std::vector<float> left(size_t(kImpulseFrames), 0.0f);
        std::vector<float> right(size_t(kImpulseFrames), 0.0f);
        // The position must be below kImpulseFrames, as the index is not checked. The unequal
        // channel levels let a test notice swapped or merged channels.
        left[size_t(at)] = 1.0f;
        right[size_t(at)] = 0.5f;
        return writeFile(name, fxtest::floatWav(44100, left, right));
    }

    Merra::CFXImpulseEditor* editor()
    {
        // An effect has no editor until this call. The cast gives null for an editor of another
        // type, so callers check the result before they use it.
        impulse->createEditor();
        return dynamic_cast<Merra::CFXImpulseEditor*>(impulse->getEditor());
    }

    // What the editor heard of the effect's refreshes so far.
    std::vector<std::string> refreshCalls(const Merra::CFXImpulseEditor* view) const
    {
        return operations.of(view, {"updateScope:", "setImpulseName:", "showLoadError"});
    }

    // The calls one refresh makes, in order: scope, name, then the error if a load failed. The
    // scope length is fixed, so this fits only impulses of kImpulseFrames.
    static std::vector<std::string> refreshOf(const std::string& name, bool error = false)
    {
        std::vector<std::string> calls = {"updateScope:" + std::to_string(kImpulseFrames), "setImpulseName:" + name};
        if (error)
            calls.push_back("showLoadError");
        return calls;
    }

    // Members are destroyed in reverse order: the effect goes first, then its harness, and the
    // recorder last, so it is still there while the effect and its editor go away.
    testsupport::FXEditorOperationRecorder operations;
    EffectHarness harness;
    EffectRef<CFXImpulse> impulse;
};

// The strict comparison keeps the first of several equal peaks. Empty input gives 0, which is then
// no valid index.
size_t peakIndex(const std::vector<float>& x)
{
    size_t best = 0;
    for (size_t n = 1; n < x.size(); ++n)
        if (std::fabs(x[n]) > std::fabs(x[best]))
            best = n;
    return best;
}

// The records of a saved state.
struct SavedRecords {
    std::vector<uint8_t> impulse;
    bool hasProperties = false;
};

// Takes a saved state apart without an effect. A state with no impulse record leaves the vector
// empty, and the bytes are copied out while the store still exists.
SavedRecords recordsOf(const std::vector<uint8_t>& state)
{
    CSettingStore store;
    store.deserialize(state.data(), int32_t(state.size()));
    void* data = nullptr;
    int32_t length = 0;
    SavedRecords records;
    store.findData("IMPULSE", &data, &length);
    if (data && length > 0)
        records.impulse.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
    records.hasProperties = store.hasData("PP_DATA");
    return records;
}

TEST_F(CFXImpulseTest, FactoryMakesItWithItsTable)
{
    ASSERT_NE(impulse.get(), nullptr);
    EXPECT_STREQ(impulse->getName(), "Impulse");
    EXPECT_EQ(impulse->getParameterCount(), 19);
    EXPECT_EQ(impulse->getEditor(), nullptr);
    fxtest::expectRows(impulse.get(),
                       {
                           {"kInputGain", "InputGain", "Impls-InputGain", 0, 2, 1, 0, 3},
                           {"kOutputGain", "OutputGain", "Impls-OutputGain", 0, 2, 1, 0, 3},
                           {"kDryWet", "Mix", "Impls-Mix", 0, 1, 0.5f, 0, 1},
                           {"kPreDelay", "PreDelay", "Impls-PreDelay", 0, 1000, 50, 0, 0},
                           {"kStereoWidth", "StereoLevel", "Impls-StereoLevel", 0, 2, 1, 0, 1},
                           {"kImpulsePitch", "ImpulsePitch", "Impls-Pitch", -12, 12, 0, 0, 7, false},
                           {"kLowPass", "LowPass", "Impls-LowPass", 0, 1, 1, 0, 1},
                           {"kHighPass", "HighPass", "Impls-HighPass", 0, 1, 0, 0, 1},
                           {"kEnvStartLevel", "EnvStartLevel", "EnvStartLevel", 0, 1, 0, 0, 1, false},
                           // Made at 0.1, then reset to its default with the others: no preset exists.
                           {"kEnvAttackTime", "EnvAttackTime", "EnvAttackTime", 0, 1, 0, 0, 1, false},
                           {"kEnvAttackCurve", "EnvAttackCurve", "EnvAttackCurve", -20, 20, 0, 0, 1, false},
                           {"kEnvAttackLevel", "EnvAttackLevel", "EnvAttackLevel", 0, 1, 1, 0, 1, false},
                           {"kEnvReleaseTime", "EnvReleaseTime", "EnvReleaseTime", 0, 1, 1, 0, 1, false},
                           {"kEnvReleaseCurve", "EnvReleaseCurve", "EnvReleaseCurve", -20, 20, 0, 0, 1, false},
                           {"kEnvReleaseLevel", "EnvReleaseLevel", "EnvReleaseLevel", 0, 1, 0, 0, 1, false},
                           {"kImpuseGain", "ImpulseGain", "Impls-Gain", -24, 24, 0, 0, 4},
                           {"kMonoLevel", "Mono Level", "Impls-MonoLevel", 0, 1, 1, 0, 1},
                           {"kMidBoost", "Mid Boost", "Impls-MidBoost", -24, 6, 0, -2.9f, 4},
                           {"kHighBoost", "High Boost", "Impls-HiBoost", -12, 24, 0, 1, 4},
                       });
    // The table row keeps its 0.1 although the property made from it now stands at 0, so the row's
    // value is not what a new effect starts with.
    EXPECT_EQ(CFXImpulse::getParameterRow(CFXImpulse::kEnvAttackTime)->value, 0.1f);
    // The ids run from 0 to 18; 19 is the first one past the end and must give null, not read
    // beyond the table.
    EXPECT_EQ(CFXImpulse::getParameterRow(19), nullptr);
    EXPECT_NE(impulse->getParameter(18), nullptr);
    EXPECT_EQ(impulse->getParameter(19), nullptr);
    EXPECT_EQ(impulse->getEngine().getConvolutionOption(), 0);
}

TEST_F(CFXImpulseTest, WorkCapacityAndTailFollowTheHostRate)
{
    // Each capacity is 512 * 44,100 / rate, cut to a whole number, plus 11. At 48,000 Hz that is
    // 470.4, so 470 + 11 = 481; at 22,050 Hz it is 1024 + 11 = 1035.
    struct Case {
        float rate;
        int32_t capacity;
    } const cases[] = {{44100.0f, 523}, {48000.0f, 481}, {96000.0f, 246}, {22050.0f, 1035}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        impulse->setSampleRate(c.rate);
        impulse->setBlockSize(512);
        EXPECT_EQ(impulse->getWorkCapacity(), c.capacity);
        EXPECT_EQ(CFXImpulse::workCapacity(512, c.rate), c.capacity);
        // The tail is half a second of host frames, so it grows with the rate: 22,050 at 44,100 Hz
        // and 48,000 at 96,000 Hz.
        EXPECT_EQ(impulse->getTailLength(), int32_t(c.rate * 0.5f));
        EXPECT_TRUE(impulse->isReady());
    }
    // The tail is never counted down: it lasts while the effect runs.
    harness.run(impulse.get(), std::vector<float>(4096, 0.0f));
    EXPECT_TRUE(impulse->isTailActive());
    impulse->setBypass(true);
    EXPECT_FALSE(impulse->isTailActive());
}

TEST_F(CFXImpulseTest, ParametersReachTheEngineInItsUnits)
{
    set(CFXImpulse::kImpulsePitch, -12.0f);
    // The property counts semitones and the engine octaves, so -12 becomes -1.
    EXPECT_FLOAT_EQ(engine(CImpulseLoader::kImpulsePitch), -1.0f);
    set(CFXImpulse::kImpulseGain, -6.0f);
    // Decibels become a factor: -6 dB is 10^(-6/20), about 0.501.
    EXPECT_NEAR(engine(CImpulseLoader::kImpulseGain), std::pow(10.0f, -0.3f), 1e-6f);
    set(CFXImpulse::kLowPass, 0.5f);
    EXPECT_FLOAT_EQ(engine(CImpulseLoader::kLowPass), 0.5f);  // the engine squares it itself
    set(CFXImpulse::kDryWet, 0.3f);
    EXPECT_FLOAT_EQ(engine(CImpulseLoader::kDryWet), 0.3f);

    impulse->setSendMode(true);
    // In send mode the engine is held fully wet. A later change of the mix property, such as the
    // 0.1 below, must not get through to it.
    EXPECT_FLOAT_EQ(engine(CImpulseLoader::kDryWet), 1.0f);
    EXPECT_FALSE(impulse->getProperty(CFXImpulse::kDryWet)->isAutomatable());
    set(CFXImpulse::kDryWet, 0.1f);
    EXPECT_FLOAT_EQ(engine(CImpulseLoader::kDryWet), 1.0f);
}

TEST_F(CFXImpulseTest, ValueTextsShowShareAndTime)
{
    Ostra::ParameterProperty* width = impulse->getProperty(CFXImpulse::kStereoWidth);
    Ostra::ParameterProperty* attack = impulse->getProperty(CFXImpulse::kEnvAttackTime);
    Ostra::ParameterProperty* release = impulse->getProperty(CFXImpulse::kEnvReleaseTime);
    EXPECT_EQ(fxtest::textOf(width, 1.0f), "100.00%");
    EXPECT_EQ(fxtest::textOf(width, 0.255f), "25.50%");
    // No impulse: no time yet.
    EXPECT_EQ(fxtest::textOf(attack, 0.1f), "10.00%(@0.00ms)");
    EXPECT_EQ(fxtest::textOf(release, 1.0f), "100.00%(@0.00ms)");

    set(CFXImpulse::kEnvAttackTime, 0.1f);
    impulse->loadImpulse(spikeFile("room.wav", 0).c_str());
    ASSERT_EQ(impulse->getEngine().getLength(), kImpulseFrames);
    // Half of the 200 ms impulse.
    EXPECT_EQ(fxtest::textOf(attack, 0.5f), "50.00%(@100.00ms)");
    // The release runs from the end of the attack (0.1 of 200 ms) to the end.
    EXPECT_EQ(fxtest::textOf(release, 0.5f), "50.00%(@110.00ms)");
    // With the attack ending at 20 ms, 180 ms are left for the release: 0.5 gives 20 + 90 = 110
    // ms, and 1.0 gives the full 200 ms.
    EXPECT_EQ(fxtest::textOf(release, 1.0f), "100.00%(@200.00ms)");

    // An octave up reads the impulse twice as fast: half the time.
    set(CFXImpulse::kImpulsePitch, 12.0f);
    impulse->onParameterEditEnd(CFXImpulse::kImpulsePitch);
    // The octave leaves 100 ms of the 200, and half of that is 50 ms.
    EXPECT_EQ(fxtest::textOf(attack, 0.5f), "50.00%(@50.00ms)");

    std::vector<float> second(44100 * 2, 0.0f);
    second[0] = 1.0f;
    set(CFXImpulse::kImpulsePitch, 0.0f);
    impulse->loadImpulse(writeFile("hall.wav", fxtest::floatWav(44100, second, second)).c_str());
    // The file is two seconds long and the pitch is back at 0, so 0.75 is 1.5 s, shown in seconds.
    // If the octave up still applied, it would be 0.75 s.
    EXPECT_EQ(fxtest::textOf(attack, 0.75f), "75.00%(@1.50s)");
}

TEST_F(CFXImpulseTest, EditorHearsOfLoadsRebuildsAndFailures)
{
    Merra::CFXImpulseEditor* view = editor();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(impulse->getEngine().getFileTitle(), "no file");

    impulse->loadImpulse(spikeFile("plate.wav", 10).c_str());
    EXPECT_EQ(refreshCalls(view), refreshOf("plate"));
    int32_t length = 0;
    EXPECT_EQ(view->getScopeBuffer(), impulse->getEngine().getBuffer(&length));
    EXPECT_EQ(view->getScopeLength(), length);

    // A file the engine refuses keeps the impulse and shows the error.
    for (const char* name : {"missing.wav", "notes.txt"}) {
        SCOPED_TRACE(name);
        const size_t before = refreshCalls(view).size();
        impulse->loadImpulse((root / name).string().c_str());
        std::vector<std::string> calls = refreshCalls(view);
        // The recorder keeps every call since the start, so the earlier ones are dropped to leave
        // just those of this load.
        calls.erase(calls.begin(), calls.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(calls, refreshOf("plate", true));
        EXPECT_EQ(impulse->getEngine().getLength(), kImpulseFrames);
    }

    // Only the edits that shape the impulse rebuild it; the attack and release times wait.
    // An octave up halves the shaped impulse once a rebuild takes the pending pitch.
    set(CFXImpulse::kImpulsePitch, 12.0f);
    // Taken while the new pitch is still pending, so this is the length before the octave up. Ids
    // 0 to 7 must leave it alone, and id 8 is the first to halve it.
    const int32_t full = impulse->getEngine().getShapedLength();
    // The loop goes one past the last id, 18, to show that an unknown id neither rebuilds nor
    // refreshes. The pitch is skipped because its own edit end would use up the pending change.
    for (int32_t id = 0; id < 20; ++id) {
        if (id == CFXImpulse::kImpulsePitch)
            continue;
        SCOPED_TRACE(id);
        const size_t before = refreshCalls(view).size();
        const int32_t shaped = impulse->getEngine().getShapedLength();
        impulse->onParameterEditEnd(id);
        // These are the start level and the curves and levels of attack and release. The two
        // times, ids 9 and 12, are left out.
        const bool rebuilds = id == 8 || id == 10 || id == 11 || id == 13 || id == 14;
        // A rebuild makes two editor calls, one for the scope and one for the name.
        EXPECT_EQ(refreshCalls(view).size(), before + (rebuilds ? 2u : 0u));
        if (rebuilds) {
            EXPECT_NEAR(impulse->getEngine().getShapedLength(), full / 2, 2);
        } else {
            EXPECT_EQ(impulse->getEngine().getShapedLength(), shaped);
        }
    }
    // Starts at a value other than 0 so that the write can be seen; the null pointer afterwards
    // must simply be accepted.
    int32_t answer = 7;
    impulse->getEditorValue(&answer);
    EXPECT_EQ(answer, 0);
    impulse->getEditorValue(nullptr);
}

TEST_F(CFXImpulseTest, RestoredStatesRefreshTheEditorOnTheRestoringThread)
{
    impulse->loadImpulse(spikeFile("spring.wav", 0).c_str());
    const std::vector<uint8_t> state = fxtest::chunkOf(impulse.get());

    EffectRef<CFXImpulse> other = make();
    other->createEditor();
    auto* view = dynamic_cast<Merra::CFXImpulseEditor*>(other->getEditor());
    ASSERT_NE(view, nullptr);
    std::thread::id restorer;
    std::thread restore([&] {
        restorer = std::this_thread::get_id();
        other->setChunk(state.data(), int32_t(state.size()));
    });
    // The join comes before restorer and the recorded calls are read, so the two threads never
    // touch them at the same time.
    restore.join();
    EXPECT_EQ(refreshCalls(view), refreshOf("spring"));
    // The refresh runs inside setChunk on the calling thread and is not handed over to another
    // one, so editor code has to expect calls from whichever thread restores a state.
    EXPECT_EQ(operations.lastThreadOf(view), restorer);
}

TEST_F(CFXImpulseTest, StateKeepsImpulseAndParameters)
{
    impulse->loadImpulse(spikeFile("chamber.wav", 100).c_str());
    // Each value differs from its parameter's default, so a parameter lost in saving or restoring
    // cannot pass unnoticed.
    const float values[CFXImpulse::kNumParameters] = {1.5f, 0.7f, 0.8f, 120.0f, 1.25f, -12.0f, 0.6f, 0.3f, 0.2f, 0.4f,
                                                      5.0f, 0.9f, 0.7f, -3.0f, 0.1f, -6.0f, 0.5f, -8.0f, 9.0f};
    for (int32_t id = 0; id < CFXImpulse::kNumParameters; ++id)
        set(id, values[id]);
    // Ending an envelope edit rebuilds the impulse with all the values just set. Without it the
    // shaped length would still be that of the load, and the comparison with the restored effect
    // would not match.
    impulse->onParameterEditEnd(CFXImpulse::kEnvAttackLevel);
    const std::vector<uint8_t> state = fxtest::chunkOf(impulse.get());
    const SavedRecords records = recordsOf(state);
    ASSERT_GE(records.impulse.size(), 4u);
    EXPECT_EQ(std::memcmp(records.impulse.data(), "IMP_", 4), 0);
    EXPECT_TRUE(records.hasProperties);

    // setChunk takes both forms: the whole store, and the impulse record alone, which begins with
    // IMP_ and carries the parameters itself.
    struct Case {
        const char* name;
        std::vector<uint8_t> state;
    } const cases[] = {{"settings store", state}, {"bare IMP block", records.impulse}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectRef<CFXImpulse> restored = make();
        restored->setChunk(c.state.data(), int32_t(c.state.size()));
        EXPECT_EQ(restored->getEngine().getLength(), kImpulseFrames);
        EXPECT_EQ(restored->getEngine().getFilePath(), impulse->getEngine().getFilePath());
        for (int32_t id = 0; id < CFXImpulse::kNumParameters; ++id) {
            // In the bare block -12 semitones are held as -1 octave and -6 dB as about 0.501, and
            // restoring turns them back. That round trip is why the values are compared with a
            // tolerance.
            SCOPED_TRACE(id);
            // The bare block keeps pitch in octaves and the gain as a factor.
            EXPECT_NEAR(restored->getProperty(id)->getValue(), values[id], 1e-4f);
            EXPECT_NEAR(restored->getEngine().getParameterValue(id), impulse->getEngine().getParameterValue(id), 1e-5f);
        }
        EXPECT_EQ(restored->getEngine().getShapedLength(), impulse->getEngine().getShapedLength());
    }

    // Without an impulse record the impulse stays; without properties they go to default.
    CSettingStore empty;
    // One unrelated entry makes this a valid store that has neither of the two records the effect
    // looks for.
    empty.addInt("other", 1);
    void* block = nullptr;
    int32_t size = 0;
    empty.serialize(&block, &size);
    impulse->setChunk(block, size);
    EXPECT_EQ(impulse->getEngine().getLength(), kImpulseFrames);
    EXPECT_EQ(impulse->getProperty(CFXImpulse::kPreDelay)->getValue(), 50.0f);
    EXPECT_EQ(impulse->getProperty(CFXImpulse::kImpulsePitch)->getValue(), 0.0f);
}

TEST_F(CFXImpulseTest, PresetWithoutBoostsLeavesThemFlat)
{
    // An older table without the two boost rows (and, to see what a preset keeps, the output gain).
    Ostra::CPropertyManager older;
    // The ids below kMidBoost are 0 to 16, so both boosts at the end of the table are left out,
    // and the output gain is skipped by name.
    for (int32_t id = 0; id < CFXImpulse::kMidBoost; ++id)
        if (id != CFXImpulse::kOutputGain)
            older.getProperty(*CFXImpulse::getParameterRow(id));
    // A value other than the default of 1 shows later that the chunk was really read.
    older.findPropertyById(CFXImpulse::kInputGain)->setValue(0.7f);
    void* chunk = nullptr;
    const int32_t chunkSize = older.getChunk(&chunk);
    ASSERT_GT(chunkSize, 0);
    CSettingStore store;
    store.addData("PP_DATA", chunk, chunkSize);
    void* block = nullptr;
    int32_t size = 0;
    store.serialize(&block, &size);
    // The same bytes serve twice, first inside a preset file and then directly as a state, because
    // the two routes treat absent parameters differently.
    const std::vector<uint8_t> state(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    const std::string path = (root / "old.fxPreset").string();
    ASSERT_TRUE(CSinglePresetFile::writeFile(path.c_str(), "Impulse", "old", state.data(), int32_t(state.size())));

    // A preset file keeps what it lacks, but for the boosts.
    set(CFXImpulse::kMidBoost, -10.0f);
    set(CFXImpulse::kHighBoost, 12.0f);
    set(CFXImpulse::kOutputGain, 1.3f);
    ASSERT_TRUE(CInsertFX::loadPresetFile(impulse.get(), path.c_str()));
    EXPECT_FLOAT_EQ(impulse->getProperty(CFXImpulse::kInputGain)->getValue(), 0.7f);
    // The output gain is absent from the preset and keeps the 1.3 set before, while the absent
    // boosts fall to 0 in both the properties and the engine.
    EXPECT_FLOAT_EQ(impulse->getProperty(CFXImpulse::kOutputGain)->getValue(), 1.3f);
    EXPECT_EQ(impulse->getProperty(CFXImpulse::kMidBoost)->getValue(), 0.0f);
    EXPECT_EQ(impulse->getProperty(CFXImpulse::kHighBoost)->getValue(), 0.0f);
    EXPECT_EQ(engine(CImpulseLoader::kMidBoost), 0.0f);
    EXPECT_EQ(engine(CImpulseLoader::kHighBoost), 0.0f);

    // A state sets everything it lacks to default.
    impulse->setChunk(state.data(), int32_t(state.size()));
    EXPECT_FLOAT_EQ(impulse->getProperty(CFXImpulse::kInputGain)->getValue(), 0.7f);
    // Read as a state, the same bytes put the absent output gain back to its default of 1.
    EXPECT_FLOAT_EQ(impulse->getProperty(CFXImpulse::kOutputGain)->getValue(), 1.0f);
}

// The wet click of a spike at 100 ms follows that of a spike at 0 ms by 100 ms of host frames,
// whatever the host rate; at the engine's own rate the first one sits at the pre-delay.
TEST_F(CFXImpulseTest, WetClickFollowsTheSpikeAtEveryRate)
{
    const std::string early = spikeFile("early.wav", 0);
    const std::string late = spikeFile("late.wav", 4410);
    set(CFXImpulse::kDryWet, 1.0f);
    // Flat envelope, so that the spike at frame 0 is not faded in.
    set(CFXImpulse::kEnvStartLevel, 1.0f);
    set(CFXImpulse::kEnvReleaseLevel, 1.0f);

    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        impulse->setSampleRate(rate);
        // A quarter of a second holds the later click, which comes at about 150 ms: 50 ms of
        // pre-delay plus the spike's 100 ms.
        const size_t frames = size_t(rate * 0.25f);
        std::vector<float> input(frames, 0.0f);
        input[0] = 1.0f;
        size_t peaks[2] = {};
        int index = 0;
        for (const std::string& file : {early, late}) {
            impulse->loadImpulse(file.c_str());
            // Clears what the previous run left in the effect, so that a remainder of the first
            // file cannot be taken for the peak of the second.
            impulse->reset();
            const fxtest::HarnessRender out = harness.run(impulse.get(), input);
            EXPECT_EQ(out.allocations, 0);
            peaks[index] = peakIndex(out.left);
            EXPECT_GT(std::fabs(out.left[peaks[index]]), 0.005f);  // the convolver scales by about 0.05
            // The right channel's spike is half as loud.
            EXPECT_NEAR(out.right[peaks[index]] / out.left[peaks[index]], 0.5f, 0.02f);
            ++index;
        }
        const double apart = double(peaks[1]) - double(peaks[0]);
        // 100 ms are 4410, 4800 and 9600 frames at the three rates. Two frames of slack allow for
        // the rate conversion.
        EXPECT_NEAR(apart, 0.1 * double(rate), 2.0);
        if (rate == 44100.0f) {
            // The default pre-delay of 50 ms is 2205 frames. The position itself is checked only
            // here, at the rate where no conversion is needed.
            EXPECT_NEAR(double(peaks[0]), 0.05 * 44100.0, 2.0);
        }
    }
}

TEST_F(CFXImpulseTest, CopiesWhileBypassedOrWithoutWorkBuffers)
{
    impulse->loadImpulse(spikeFile("box.wav", 300).c_str());
    const std::vector<float> left = testsupport::noise(2048, 3, 0.5f);
    const std::vector<float> right = testsupport::noise(2048, 4, 0.5f);

    impulse->setBypass(true);
    fxtest::HarnessRender out = harness.run(impulse.get(), left, right);
    // Compared exactly, not within a tolerance: bypass has to copy the samples unchanged.
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
    impulse->setBypass(false);

    // A rate so low that one block would need more frames than any memory holds.
    impulse->setSampleRate(0.001f);
    EXPECT_FALSE(impulse->isReady());
    out = harness.run(impulse.get(), left, right);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);

    impulse->setSampleRate(48000.0f);
    // A usable rate makes the effect ready again, so the failed one leaves no lasting state. The
    // output must now differ from the input, as the default mix is half wet.
    EXPECT_TRUE(impulse->isReady());
    out = harness.run(impulse.get(), left, right);
    EXPECT_NE(out.left, left);
    for (float x : out.left)
        ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
