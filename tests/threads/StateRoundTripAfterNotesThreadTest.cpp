// The host's state after a phrase of notes with every module active: the audio thread plays the
// phrase (the arpeggiator, the drum sequencer and a full effect bus running), then the host's
// thread writes the state, loads it and writes it again. Both writes are the same, so a
// restored session keeps what was saved.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/fx/CFXManager.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

// The plain form of a state (neither compressed nor scrambled), so that a difference can be
// named by its entry.
std::vector<uint8_t> plainForm(const std::vector<uint8_t>& state)
{
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.load_from_memory(state.data(), uint32_t(state.size()));
    store.set_compress(false);
    store.set_scramble(false);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Empty when both forms are the same; else the folder and key of the first entry that differs.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size())
        return "";
    // An entry record starts with "subc", its folder's length and the folder, then its key's.
    const std::string text(a.begin(), a.begin() + std::ptrdiff_t(std::min(at, a.size())));
    const size_t record = text.rfind("subc");
    if (record == std::string::npos || record + 5 > a.size())
        return "the header";
    const size_t folderLength = a[record + 4];
    const std::string folder(text, record + 5, folderLength);
    const size_t keyAt = record + 5 + folderLength;
    const std::string key = keyAt < a.size() ? std::string(text, keyAt + 1, a[keyAt]) : "";
    return folder + " / " + key;
}

}  // namespace

TEST(StateRoundTripAfterNotes, WriteLoadWriteGivesTheSameStateAfterAPhraseWithEveryModuleActive)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    // Every kind of module with one more active than the first.
    for (int32_t type = 0; type < kNumModuleTypes; ++type)
        engine.keeper().activateFirstInactive(type);
    constexpr int32_t kBusEffects[CFXManager::kNumSlots] = {0, 2, 3, 6, 1, 19, 4, 8};
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
        engine.dispatcher().getFXManager()->assignEffect(0, slot, kBusEffects[slot]);
    core.switchArpeggiator(0, 0, true);
    for (int32_t step = 0; step < 4; ++step)
        core.getDrumKitSequencer()->addEvent(0.5 * step, step % 3, 0.8f);

    // The phrase: chords of four keys moving up, each held for a few blocks.
    std::atomic<int64_t> notFinite{0};
    std::thread audio([&] {
        enginetest::TrafficBlocks blocks(256);
        for (int32_t chord = 0; chord < 3; ++chord) {
            Ostra::MidiList on, off;
            for (int32_t k = 0; k < 4; ++k) {
                Ostra::MidiRecord key;
                key.bytes[0] = 0x90;
                key.bytes[1] = uint8_t(48 + 2 * chord + 4 * k);
                key.bytes[2] = uint8_t(70 + 10 * k);
                on.push_back(key);
                key.bytes[0] = 0x80;
                key.bytes[2] = 0;
                off.push_back(key);
            }
            core.processMidi(on);
            for (int32_t b = 0; b < 3; ++b)
                notFinite += blocks.render(core);
            core.processMidi(off);
            notFinite += blocks.render(core);
        }
    });
    audio.join();
    EXPECT_EQ(notFinite.load(), 0);

    const std::vector<uint8_t> written = enginetest::stateOf(core);
    enginetest::restoreState(core, written);
    const std::vector<uint8_t> again = enginetest::stateOf(core);
    EXPECT_EQ(firstDifference(plainForm(written), plainForm(again)), "");
    EXPECT_TRUE(written == again) << "the stored bytes";
}
