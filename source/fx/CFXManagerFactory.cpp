// The effect host's effect table copy and its effect factory.


#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXBVerb.h"
#include "source/fx/effects/CFXBitcrusher.h"
#include "source/fx/effects/CFXChorus.h"
#include "source/fx/effects/CFXDelay.h"
#include "source/fx/effects/CFXClipper.h"
#include "source/fx/effects/CFXCompressor.h"
#include "source/fx/effects/CFXDistortion.h"
#include "source/fx/effects/CFXFilter.h"
#include "source/fx/effects/CFXFlanger.h"
#include "source/fx/effects/CFXFuzzbox.h"
#include "source/fx/effects/CFXGatedReverb.h"
#include "source/fx/effects/CFXImpulse.h"
#include "source/fx/effects/CFXLimiter.h"
#include "source/fx/effects/CFXMBDistortion.h"
#include "source/fx/effects/CFXMBLimiter.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/fx/effects/CFXModMaster.h"
#include "source/fx/effects/CFXReverb.h"
#include "source/fx/effects/CFXStereoMatrix.h"
#include "source/fx/effects/CFXPhaser.h"
#include "source/fx/effects/CKDR_StereoExpander.h"
#include "source/fx/effects/CKDR_StereoShifter.h"
#include "source/fx/effects/CFXTapeStop.h"
#include "source/fx/effects/CFXTranceGate.h"
#include "source/fx/effects/CFXVinylSimulator.h"
#include "source/fx/effects/CFXWaveshaper.h"
#include "source/fx/effects/CFXYV_Reverb.h"
#include "source/fx/effects/CFXYV_Room.h"
#include "source/fx/vintage/VintageEffects.h"

namespace {

// At this rate a block of kBlockFrames, 512 frames, lasts about 11.6 ms.
constexpr float kEngineRate = 44100.0f;

}  // namespace

// Runs as the default initialiser of effectTable_, so the host has its own rows before the
// constructor body starts.
std::vector<EffectTableRow> CFXManager::copyEffectTable()
{
    int32_t count = 0;
    // This call fills count, so it has to come before the end pointer rows + count is formed.
    const EffectTableRow* rows = getEffectTable(&count);
    return std::vector<EffectTableRow>(rows, rows + count);
}

// Compares ids exactly: 19 and 16000 build the same class, yet 16000 gets a name only if a row
// carries that very id.
const char* CFXManager::getEffectNameById(int32_t id) const
{
    for (const EffectTableRow& row : effectTable_)
        if (row.id == id)
            return row.menuName;
    return "";
}

// Only allocates; createEffect does the setup afterwards. A new case is reached through
// createEffect only if the range check there admits its id as well.
CInsertFX* CFXManager::constructBuiltInEffect(uint32_t id, CQuorvel* owner)
{
    switch (id) {
    case 0:
        return new CFXDelay();
    case 1:
        return new CFXFlanger();
    case 2:
        return new CFXChorus();
    case 3:
        return new CFXPhaser();
    case 4:
        return new CFXModMaster();
    case 5:
        return new CFXYV_Reverb();
    case 6:
        return new CFXReverb();
    case 7:
        return new CFXBVerb();
    case 8:
        return new CFXYV_Room();
    case 9:
        return new CFXImpulse();
    case 10:
        return new CFXGatedReverb();
    case 11:
        return new CFXBitcrusher();
    case 12:
        return new CFXDistortion();
    case 13:
        return new CFXFuzzbox();
    case 14:
        return new CFXMBDistortion();
    case 15:
        return new CFXStereoMatrix();
    case 16:
        return new CFXLimiter();
    case 17:
        return new CFXCompressor();
    case 18:
        return new CFXMiniChain();
    case 19:
    case 16000:
        return new CFXMasterEQ();
    case 20:
        return new CFXVinylSimulator();
    case 21:
        return new CFXWaveshaper();
    case 22:
        return new CFXTapeStop();
    case 23:
        return new CFXFilter();
    case 24:
        // The one class here that takes the owner at construction; the others first get it from
        // setOwner in createEffect.
        return new CFXTranceGate(owner);
    case 25:
        return new CFXMBLimiter();
    case 26:
        return createVintageChorus();
    case 27:
        return createVintageFlanger();
    case 28:
        return createVintagePhaser();
    case 29:
        return createVintageEnsembleArp();
    case 30:
        return createVintageEnsemble330();
    case 31:
        return createVintageRotary();
    case 32:
        return new CFXClipper();
    case 33:
        return new CKDR_StereoExpander();
    case 34:
        return new CKDR_StereoShifter();
    default:
        break;
    }
    return nullptr;
}

void CFXManager::setEffectConstructor(EffectConstructor constructor)
{
    // An empty std::function throws when called, so it is never stored: createEffect can call the
    // member without testing it.
    effectConstructor_ = constructor ? std::move(constructor) : EffectConstructor(&CFXManager::constructBuiltInEffect);
}

CInsertFX* CFXManager::createEffect(uint32_t id)
{
    // Unsigned, so -1 ends here too.
    if (id > uint32_t(kEffectLastId) && id != uint32_t(kEffectEqualizerAlias))
        return nullptr;
    // A replacement constructor is asked only for ids that passed the check above, so it cannot
    // add numbers outside that range. Its null result ends the creation before anything is
    // registered.
    CInsertFX* effect = effectConstructor_(id, owner_);
    if (!effect)
        return nullptr;
    // The effect takes the lock and block size as they are now; a later setLock on the manager
    // does not pass the new lock on to it.
    effect->setOwner(owner_);
    effect->setLock(lock_);
    effect->setRenderLock(lock_);
    effect->setBlockSize(blockSize_);
    effect->setSampleRate(kEngineRate);
    // Comes after owner, locks, block size and rate, so the preset is loaded into an effect that
    // already has them.
    effect->loadDefaultPreset();
    if (effect->usesSideChain()) {
        // The audio thread walks the list under this lock.
        Core::Threads::ScopedLock guard(lock_);
        // The list holds a bare pointer and no reference, so the entry must be taken out through
        // removeSideChainUser before the effect is deleted.
        sideChainUsers_.push_back(effect);
    }
    return effect;
}

// Searches by address without touching the effect, so one that never joined, or null, leaves the
// list as it is.
void CFXManager::removeSideChainUser(CInsertFX* effect)
{
    Core::Threads::ScopedLock guard(lock_);
    for (auto at = sideChainUsers_.begin(); at != sideChainUsers_.end(); ++at)
        if (*at == effect) {
            // erase invalidates the iterator, so the loop must end here.
            sideChainUsers_.erase(at);
            return;
        }
}
