// A host's traffic beside a sixteen-voice render through a full effect bus. Besides the audio
// thread: a host thread sets random host parameters (every module kind, the effect slots'
// gains) and effect properties (every effect of the bus) a thousand times a second; an editor
// thread assigns, swaps and clears effect slots, edits arpeggiator and drum patterns and loads
// drum samples; a loader thread loads a preset file and the state chunk in turn. Every change
// reaches the render between two blocks, so the output stays finite and the sanitizers see no
// race; each load afterwards leaves the state as it loaded it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/files/WavWriter.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

using enginetest::TrafficRandom;

// The main bus full: delay, chorus, phaser, reverb, flanger, equaliser, modulation, room.
constexpr int32_t kBusEffects[CFXManager::kNumSlots] = {0, 2, 3, 6, 1, 19, 4, 8};

class HostTrafficStress : public ::testing::Test {
protected:
    void SetUp() override
    {
        core().setSampleRate(44100.0);
        core().setBlockSize(256);
        fx = engine.dispatcher().getFXManager();
        for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
            fx->assignEffect(0, slot, kBusEffects[slot]);
        for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
            ASSERT_NE(fx->getEffect(0, slot), nullptr) << slot;
        for (int32_t i = 0; i < core().getNumCreatedParameters(); ++i)
            if (CQuorvelParam* p = core().getCreatedParameter(i))
                hostParameters.push_back(p);
        ASSERT_FALSE(hostParameters.empty());
    }

    CQuorvel& core() { return engine.core(); }

    // Every host parameter's value as it stands.
    std::vector<double> parameterValues() const
    {
        std::vector<double> values;
        for (CQuorvelParam* p : hostParameters)
            values.push_back(p->getNormalized());
        return values;
    }

    // The parameters a load of the state sets: moved away from their values, a load brings
    // them back.
    std::vector<size_t> storedParameters(const std::vector<uint8_t>& state)
    {
        enginetest::restoreState(core(), state);
        const std::vector<double> loadedValues = parameterValues();
        for (CQuorvelParam* p : hostParameters)
            p->setNormalized(p->getNormalized() < 0.5 ? 0.75 : 0.25, 0);
        enginetest::restoreState(core(), state);
        const std::vector<double> restored = parameterValues();
        std::vector<size_t> stored;
        for (size_t i = 0; i < restored.size(); ++i)
            if (restored[i] == loadedValues[i])
                stored.push_back(i);
        return stored;
    }

    // Every property of the effects in the main bus as it stands.
    std::vector<Ostra::ParameterProperty*> busProperties() const
    {
        std::vector<Ostra::ParameterProperty*> properties;
        for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
            if (CInsertFX* effect = fx->getEffect(0, slot))
                for (int32_t id = 0; id < effect->getParameterCount(); ++id)
                    if (Ostra::ParameterProperty* property = effect->getProperty(id))
                        properties.push_back(property);
        return properties;
    }

    // What a load sets and the test can compare: every host parameter's value and the effect in
    // every slot of the first two buses. (Rendered notes leave traces in the chunk itself.)
    struct LoadedView {
        std::vector<double> parameters;
        std::vector<std::string> slots;
        bool operator==(const LoadedView&) const = default;
    };
    LoadedView loadedView(const std::vector<size_t>& stored) const
    {
        const std::vector<double> values = parameterValues();
        LoadedView view;
        for (size_t i : stored)
            view.parameters.push_back(values[i]);
        for (int32_t bus = 0; bus < 2; ++bus)
            for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot) {
                CInsertFX* effect = fx->getEffect(bus, slot);
                view.slots.push_back(effect ? effect->getName() : "");
            }
        return view;
    }

    enginetest::EngineTestHarness engine;
    CFXManager* fx = nullptr;
    std::vector<CQuorvelParam*> hostParameters;
};

TEST_F(HostTrafficStress, AutomationOfEveryHostParameterBesideASixteenVoiceRender)
{
    const std::vector<uint8_t> loaded = enginetest::stateOf(core());
    const std::vector<size_t> stored = storedParameters(loaded);
    const std::vector<double> loadedValues = parameterValues();
    ASSERT_GT(stored.size(), 500u) << "the modules' parameters are in the state";

    const std::vector<Ostra::ParameterProperty*> properties = busProperties();
    std::atomic<bool> done{false};
    std::atomic<int32_t> automated{0};
    std::thread automation([&] {
        TrafficRandom random{11};
        while (!done.load()) {
            hostParameters[random.next() % hostParameters.size()]->setNormalized(random.unit(), 0);
            properties[random.next() % properties.size()]->setNormalizedAndNotify(random.unit());
            ++automated;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Ostra::MidiList chord = enginetest::spreadChord(16);
    enginetest::TrafficBlocks blocks(256);
    int64_t notFinite = 0;
    // Three seconds of audio at least, and on until the host's thread has automated a hundred
    // times: on a loaded machine it may get few turns in those blocks (the far bound keeps a thread
    // that never runs a failure instead of a hang).
    for (int32_t block = 0; block < 520 || (automated.load() <= 100 && block < 520 * 200); ++block) {
        if (block % 64 == 0)
            core().processMidi(chord);
        notFinite += blocks.render(core());
    }
    done = true;
    automation.join();

    EXPECT_EQ(notFinite, 0);
    EXPECT_GT(automated.load(), 100);
    // A load after the traffic leaves every parameter it stores as the state has it.
    enginetest::restoreState(core(), loaded);
    const std::vector<double> after = parameterValues();
    size_t differing = 0;
    for (size_t i : stored)
        differing += after[i] == loadedValues[i] ? 0 : 1;
    EXPECT_EQ(differing, 0u);
}

TEST_F(HostTrafficStress, AutomationSlotAndPatternEditsAndLoadsBesideASixteenVoiceRender)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("host-traffic");
    const std::string wav = (folder / "kick.wav").string();
    std::vector<float> tone = testsupport::sine(110.0, 44100.0, 4000, 0.5f);
    float* channels[2] = {tone.data(), tone.data()};
    Core::writeWavStereo16(wav.c_str(), channels, 4000, 44100.0f, nullptr, 0);
    const std::string presetPath = (folder / "Traffic.qrvl").string();
    CQuorvelPreset& presets = *core().getPresetHolder();
    core().switchArpeggiator(0, 0, true);
    ASSERT_TRUE(presets.savePresetFile(presetPath.c_str(), false));
    // The state a quiet load of the chunk leaves, and the one a quiet load of the preset leaves.
    const std::vector<uint8_t> chunk = enginetest::stateOf(core());
    const std::vector<size_t> stored = storedParameters(chunk);
    ASSERT_GT(stored.size(), 500u);
    const LoadedView afterChunk = loadedView(stored);
    ASSERT_TRUE(presets.loadPresetFile(presetPath.c_str()));
    presets.waitForPendingLoad();
    const LoadedView afterPreset = loadedView(stored);

    CDrumKitModule* kit = core().getDrumKitModule();
    CDrumKitSequencer* drums = engine.dispatcher().getDrumKitSequencer();
    CPatternArpeggiator* arp = engine.dispatcher().getPatternArpeggiator(0);
    ASSERT_NE(kit, nullptr);
    ASSERT_NE(drums, nullptr);
    ASSERT_NE(arp, nullptr);
    CArpSequence& pattern = arp->getPattern();

    std::atomic<bool> done{false};
    std::atomic<int32_t> automated{0};
    std::atomic<int32_t> edits{0};
    std::atomic<int32_t> loads{0};
    std::thread automation([&] {
        TrafficRandom random{11};
        while (!done.load()) {
            hostParameters[random.next() % hostParameters.size()]->setNormalized(random.unit(), 0);
            ++automated;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread editor([&] {
        TrafficRandom random{17};
        const int32_t effects[] = {0, 2, 3, 6, 1, 19, 4, 8, 15, 26};
        while (!done.load()) {
            const int32_t a = int32_t(random.next() % CFXManager::kNumSlots);
            const int32_t b = int32_t(random.next() % CFXManager::kNumSlots);
            switch (random.next() % 6) {
            case 0: fx->assignEffect(int32_t(random.next() % 2), a, effects[random.next() % 10]); break;
            case 1: fx->swapSlots(0, a, b); break;
            case 2: fx->assignEffect(1, a, -1); break;
            case 3: {
                // A load may replace the patterns at any time: the editor keeps no event.
                const int32_t p = int32_t(random.next() % CArpSequence::kNumPatterns);
                if (random.next() % 8 == 0)
                    pattern.clearEvents(p);
                else
                    pattern.addEvent(p, 0.25 * (random.next() % 64), 0.5, 60 + int32_t(random.next() % 12), 1.0f);
                break;
            }
            case 4: drums->addEvent(0.25 * (random.next() % 64), a % 4, 0.8f); break;
            default: kit->loadDroppedFile(a % 4, wav.c_str()); break;
            }
            ++edits;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread loader([&] {
        while (!done.load()) {
            if (loads.load() % 2 == 0) {
                enginetest::restoreState(core(), chunk);
            } else if (presets.loadPresetFile(presetPath.c_str())) {
                presets.waitForPendingLoad();
            }
            ++loads;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    Ostra::MidiList chord = enginetest::spreadChord(16);
    enginetest::TrafficBlocks blocks(256);
    int64_t notFinite = 0;
    // On until every side thread has had its turns, as above.
    const auto sidesBehind = [&] { return loads.load() < 4 || automated.load() <= 100 || edits.load() <= 10; };
    for (int32_t block = 0; block < 520 || (sidesBehind() && block < 520 * 200); ++block) {
        if (block % 64 == 0)
            core().processMidi(chord);
        notFinite += blocks.render(core());
    }
    done = true;
    automation.join();
    editor.join();
    loader.join();

    EXPECT_EQ(notFinite, 0);
    EXPECT_GT(automated.load(), 100);
    EXPECT_GT(edits.load(), 10);
    // Each kind of load, after the traffic, leaves the state as it loaded it.
    enginetest::restoreState(core(), chunk);
    EXPECT_TRUE(loadedView(stored) == afterChunk) << "the state chunk";
    ASSERT_TRUE(presets.loadPresetFile(presetPath.c_str()));
    presets.waitForPendingLoad();
    EXPECT_TRUE(loadedView(stored) == afterPreset) << "the preset file";
    std::filesystem::remove_all(folder);
}

}  // namespace
