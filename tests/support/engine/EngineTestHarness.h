#pragma once

// The engine as its tests drive it: a plug-in core with its dispatcher, keeper, voice pool and
// oscillators, and stand-ins for the note starter and the voice renderer.

#include <cstdint>
#include <memory>
#include <string>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"

namespace enginetest {

class EngineTestHarness {
public:
    EngineTestHarness();
    ~EngineTestHarness();

    EngineTestHarness(const EngineTestHarness&) = delete;
    EngineTestHarness& operator=(const EngineTestHarness&) = delete;

    CQuorvel& core() { return *core_; }
    CModuleDispatcher& dispatcher() { return *core_->getDispatcher(); }
    CVoicePool& pool() { return *dispatcher().getVoicePool(); }
    CModuleKeeper& keeper() { return *core_->getModuleKeeper(); }
    CUndoManager& undo() { return *core_->getUndoManager(); }
    CQuorvelPreset& presets() { return *core_->getPresetHolder(); }
    COscillator& oscillator(int32_t i) { return *dispatcher().getOscillator(i); }
    CModHandler& matrix() { return *dispatcher().getModHandler(); }

    // A note start as the dispatcher makes it: allocation, the fields the starter fills, the
    // voice's start on its oscillator and in the matrix, the sort, the generator list and the
    // play index.
    voice_t* startNote(int32_t generator, int32_t key, int32_t slotLimit, int32_t sourceTag = 0,
                       int32_t extra = 0, int32_t frameOffset = 0);
    void releaseNote(voice_t* voice, int32_t frameOffset = 0);
    // One sub-block of the render step as far as the pool sees it: the matrix block, each active
    // voice rendered (fresh cleared, age grown, a running fade counted down and ended), then
    // the collection.
    void renderSubBlock(int32_t frames = 64);

private:
    std::unique_ptr<CQuorvel> core_;
    uint64_t noteSerial_ = 0;
};

// Empty when the pool's lists hold together, else what is wrong. Always checked: no voice twice
// in the active or the free list, none in the free list and another list at once, 16 reserve
// entries, every voice in some list, the generator lists within the active list, and the
// counted voices within the limit. Strict adds the reserve's 16 distinct voices, a voice in both
// the active and the reserve list only while it fades, and every active voice that does not
// fade in its generator's list.
std::string checkPoolInvariants(const CVoicePool& pool, bool strict = true);

}  // namespace enginetest
