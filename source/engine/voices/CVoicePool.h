#pragma once

#include <cstdint>

#include "CORE/RelaxedAtomic.h"
#include "source/engine/voices/VoiceList.h"
#include "source/engine/voices/voice_t.h"

class CModuleDispatcher;

namespace Core::Threads {
struct Lock;
}

// The dispatcher's pool of 80 voice records: hands out voices to the note starters, steals one
// when the polyphony limits are reached, keeps the active list in note order for rendering and
// one list per generator slot, and takes finished voices back at the end of every sub-block.
// Nothing is allocated after construction.
//
// Every voice is in exactly one of the free, reserve and active lists, except a stolen voice
// that fades out, which is in the active and the reserve list at once; the reserve holds 16
// voices for notes that arrive while stolen voices fade. Allocation uses the global limit
// clamped to 1..64 and slot limits of at least 1, which keeps these lists from running dry for
// any stored limit; the stored value itself is kept as set.
class CVoicePool {
public:
    static constexpr int32_t kNumVoices = 80;
    static constexpr int32_t kNumFreeVoices = 64;
    static constexpr int32_t kNumReserveVoices = 16;
    static constexpr int32_t kNumGeneratorLists = 9;  // 8 oscillators, 8 the drum kit
    static constexpr int32_t kMaxEffectiveLimit = 64;
    static constexpr int32_t kStealFadeFrames = 264;

    explicit CVoicePool(CModuleDispatcher* dispatcher);
    ~CVoicePool();

    CVoicePool(const CVoicePool&) = delete;
    CVoicePool& operator=(const CVoicePool&) = delete;

    // Empties every list and fills the free list with voices 0..63 and the reserve with 64..79.
    void reset();

    // A prepared voice for generator slot g, stealing one when the limits are reached; extra
    // lets the two voices of an endless-sub pair go one above the global limit (never above
    // 64). Never null for a g of 0..8.
    voice_t* AllocateVoice(int32_t g, int32_t slotLimit, int32_t extra);
    // By note serial, when more than two voices are active.
    void sortActiveVoices();
    void addToGeneratorList(voice_t* voice, int32_t g);
    void recountVoices();
    // Up to 80; what allocation uses is clamped to 1..64.
    void setVoiceLimit(int32_t n);
    int32_t getVoiceLimit() const { return voiceLimit_; }

    // Any thread: the editor's displays read it while the render and a load change the pool.
    int32_t getCountedVoices() const { return countedVoices_.load(); }
    int32_t getActiveCount() const { return static_cast<int32_t>(activeList_.count); }
    voice_t* getVoice(int32_t position);
    voice_t* getActiveVoice(int32_t i);

    void markVoiceFinished(int32_t position);
    // Ends the active voices the selection picks: selection 0 (the render step's) picks those
    // marked finished. Tries the core's oscillator-parameter lock and never waits for it:
    // with the lock busy, the voices stay for a later call.
    void collectFinishedVoices(int32_t selection, int32_t key, const voice_t* except);
    // Ends the active drum voices that share the player voice, except the new voice.
    void endDrumVoicesSharingPlayerVoice(int32_t playerVoice, const voice_t* newVoice);
    // Under the pool's lock: every active voice of generator g ends at the next collection.
    void stopVoicesOfOwner(int32_t g);
    void finishVoicesOfPitchModule(int32_t p);
    // Starts the fade of every active, not yet fading oscillator voice of g that sounds the key.
    void fadeVoicesOfKey(int32_t g, int32_t key);

    // What the allocations since the last call did: the voices handed out, and how many of
    // them took a position that was not sounding (the others reused one of their own sub-block
    // in its place). The render asks it after its voices.
    struct Burst {
        int32_t handedOut = 0;
        int32_t newPositions = 0;
    };
    Burst takeBurst()
    {
        const Burst burst = burst_;
        burst_ = {};
        return burst;
    }
    // The pool positions a burst like `last` would take next, in order, if nothing else
    // changed before it but the fades ending: as many new positions as it took, or as the
    // released voices a steal takes first; free voices while fewer than the limit sound (the
    // fading ones back in the free list), reserve voices for the steals past it. Writes at most
    // kNumVoices positions and returns how many.
    int32_t nextVoicesToHandOut(Burst last, int32_t* out) const;
    // Whether a burst of `count` would reach the limit.
    bool wouldSteal(int32_t count) const { return static_cast<int32_t>(activeList_.count) + count > effectiveLimit(); }

    // Each fills out (room for 81) and ends it with a null.
    void findHeldVoices(voice_t** out, int32_t playedKey, int32_t sourceTag);
    void findVoicesOfIdleArpeggiators(voice_t** out);

    // Takes a voice out of the modules it sounded through; the dispatcher's operation.
    static void finishVoice(CModuleDispatcher* dispatcher, int32_t position);

    // The core's processing lock, stored by the dispatcher.
    void setLock(Core::Threads::Lock* lock) { lock_ = lock; }

    const VoiceList& getFreeList() const { return freeList_; }
    const VoiceList& getReserveList() const { return reserveList_; }
    const VoiceList& getActiveList() const { return activeList_; }
    const VoiceList& getGeneratorList(int32_t g) const { return generatorLists_[g]; }

private:
    voice_t* takeVoice(int32_t g, int32_t slotLimit, int32_t extra);
    int32_t effectiveLimit() const;
    void prepare(voice_t* voice);
    voice_t* chooseVictim(const VoiceList& scope) const;
    void leaveGeneratorList(voice_t* victim, bool generatorScope, int32_t g);
    voice_t* takeFree(voice_t* victim, int32_t slotLimit);
    voice_t* takeReserve(voice_t* victim);
    template <typename Selected>
    void endVoices(Selected selected);
    void endVoice(voice_t* voice);

    CModuleDispatcher* dispatcher_;
    int32_t voiceLimit_ = 64;
    // The records live in fresh zeroed pages: a record's decimator banks are built as zero
    // bytes, so they take memory only once its voice plays.
    voice_t* voices_ = nullptr;
    VoiceList freeList_;
    VoiceList reserveList_;
    VoiceList activeList_;
    Core::RelaxedAtomic<int32_t> countedVoices_ = 0;
    VoiceList generatorLists_[kNumGeneratorLists];
    Core::Threads::Lock* lock_ = nullptr;
    Burst burst_;
};
