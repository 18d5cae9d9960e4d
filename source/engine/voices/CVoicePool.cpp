#include "source/engine/voices/CVoicePool.h"

#include <algorithm>
#include <new>

#include "CORE/Lock.h"
#include "CORE/SoundStartSignal.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"

namespace {

constexpr int32_t kDrumGenerator = 8;
constexpr int32_t kFirstArpeggiatorTag = 1000;
constexpr int32_t kNumArpeggiatorTags = 8;
constexpr float kFadeStep = 1.0f / CVoicePool::kStealFadeFrames;

// The low 32 bits of the serials as a signed difference, so that wrapping serials keep order.
bool serialBefore(const voice_t* a, const voice_t* b)
{
    const auto difference = static_cast<int32_t>(static_cast<uint32_t>(a->noteSerial) - static_cast<uint32_t>(b->noteSerial));
    return difference < 0;
}

int32_t clampKey(int32_t key) { return std::clamp(key, 0, 127); }

}  // namespace

CVoicePool::CVoicePool(CModuleDispatcher* dispatcher) : dispatcher_(dispatcher)
{
    void* records = os::reserveZeroPages(sizeof(voice_t) * kNumVoices);
    if (!records)
        throw std::bad_alloc();
    voices_ = static_cast<voice_t*>(records);
    for (int32_t i = 0; i < kNumVoices; ++i)
        new (&voices_[i]) voice_t(Core::onZeroBytes);
    for (int32_t i = 0; i < kNumVoices; ++i) {
        clearVoiceModulation(&voices_[i]);
        voices_[i].poolPosition = i;
    }
    reset();
    voiceLimit_ = 64;
}

CVoicePool::~CVoicePool()
{
    for (int32_t i = kNumVoices - 1; i >= 0; --i)
        voices_[i].~voice_t();
    os::releaseZeroPages(voices_, sizeof(voice_t) * kNumVoices);
}

void CVoicePool::reset()
{
    for (VoiceList& list : generatorLists_)
        list.clear();
    reserveList_.clear();
    activeList_.clear();
    freeList_.clear();
    for (int32_t i = 0; i < kNumVoices; ++i) {
        voices_[i].monoVoice = 0;
        (i < kNumFreeVoices ? freeList_ : reserveList_).append(&voices_[i]);
    }
    // No collection follows to count again: the displays would show the voices of before.
    countedVoices_ = 0;
}

int32_t CVoicePool::effectiveLimit() const { return std::clamp(voiceLimit_, 1, kMaxEffectiveLimit); }

void CVoicePool::setVoiceLimit(int32_t n) { voiceLimit_ = std::min(n, kNumVoices); }

voice_t* CVoicePool::getVoice(int32_t position)
{
    return (position >= 0 && position < kNumVoices) ? &voices_[position] : nullptr;
}

voice_t* CVoicePool::getActiveVoice(int32_t i)
{
    return (i >= 0 && static_cast<uint64_t>(i) < activeList_.count) ? activeList_.items[i] : nullptr;
}

void CVoicePool::prepare(voice_t* voice)
{
    const int32_t position = voice->poolPosition;
    clearVoiceModulation(voice);
    voice->poolPosition = position;
    voice->fresh = 1;
    voice->fadeCountdown = -1;
    voice->fadeStep = kFadeStep;
    voice->releaseFrame = -1;
    ++burst_.handedOut;
}

int32_t CVoicePool::nextVoicesToHandOut(Burst last, int32_t* out) const
{
    // The fades end long before the next burst: those voices sound no more then, and the ones
    // not in the reserve are back in the free list.
    int32_t sounding = 0;
    int32_t released = 0;
    bool held = false;
    voice_t* freeAfterFades[kNumVoices];
    int32_t numFree = 0;
    for (uint64_t i = 0; i < freeList_.count; ++i)
        freeAfterFades[numFree++] = freeList_.items[i];
    for (uint64_t i = 0; i < activeList_.count; ++i) {
        voice_t* v = activeList_.items[i];
        // A fade that has run out ends at this sub-block's collection.
        if (v->fadeCountdown >= 0 || v->finished) {
            if (!reserveList_.containsPosition(v->poolPosition) && numFree < kNumVoices)
                freeAfterFades[numFree++] = v;
            continue;
        }
        ++sounding;
        if (!v->fresh && v->age > 0) {
            released += v->released;
            held = held || !v->released;
        }
    }
    const int32_t limit = effectiveLimit();
    const int32_t count = std::min(last.handedOut, std::max(last.newPositions, released));
    int32_t takenFree = 0;
    uint64_t takenReserve = 0;
    bool fresh = false;
    int32_t n = 0;
    for (int32_t k = 0; k < count; ++k) {
        const bool belowLimit = sounding < limit;
        // At the limit every allocation steals: a released voice first, else one of the burst's
        // own new voices in its place, else (the first steal) the oldest held one.
        if (!belowLimit && released == 0 && (fresh || !held))
            break;
        released = std::max(released - 1, 0);
        if (belowLimit && takenFree < numFree)
            out[n++] = freeAfterFades[takenFree++]->poolPosition;
        else if (takenReserve < reserveList_.count)
            out[n++] = reserveList_.items[takenReserve++]->poolPosition;
        else
            break;
        ++sounding;
        fresh = true;
    }
    return n;
}

void CVoicePool::recountVoices()
{
    int32_t counted = 0;
    for (uint64_t i = 0; i < activeList_.count; ++i)
        if (!activeList_.items[i]->pairSecond)
            ++counted;
    countedVoices_ = std::min(effectiveLimit(), counted);
}

// ---------------------------------------------------------------------------------------------
// Allocation

voice_t* CVoicePool::AllocateVoice(int32_t g, int32_t slotLimit, int32_t extra)
{
    voice_t* voice = takeVoice(g, slotLimit, extra);
    // Counted once the voice is in the active list: the displays that rest while none is active
    // find it when the count wakes them.
    if (voice)
        Core::countSoundStart();
    return voice;
}

voice_t* CVoicePool::takeVoice(int32_t g, int32_t slotLimit, int32_t extra)
{
    if (g < 0 || g >= kNumGeneratorLists)
        return nullptr;
    const int32_t limit = effectiveLimit();
    const int32_t e = extra ? std::min(limit + 1, kMaxEffectiveLimit) : limit;
    const auto L = static_cast<uint64_t>(std::max(slotLimit, 1));
    VoiceList& own = generatorLists_[g];

    if (activeList_.count == 0)
        for (VoiceList& list : generatorLists_)
            list.clear();

    const auto active = static_cast<int32_t>(activeList_.count);
    if (active < e && own.count < L && freeList_.count > 0) {
        voice_t* voice = freeList_.takeFront();
        prepare(voice);
        activeList_.append(voice);
        ++burst_.newPositions;
        recountVoices();
        return voice;
    }

    const bool generatorScope = L <= own.count && own.count < static_cast<uint64_t>(e);
    voice_t* victim = chooseVictim(generatorScope ? own : activeList_);
    leaveGeneratorList(victim, generatorScope, g);

    if (victim->fresh) {
        // Never rendered: reused at once, in its place in the active list.
        prepare(victim);
        return victim;
    }
    victim->fadeCountdown = kStealFadeFrames;
    victim->fadeStep = kFadeStep;

    if (static_cast<int32_t>(activeList_.count) < e)
        return takeFree(victim, static_cast<int32_t>(L));
    return takeReserve(victim);
}

voice_t* CVoicePool::chooseVictim(const VoiceList& scope) const
{
    // A voice still fading from an earlier steal is in the reserve already; stealing it again
    // would put it there twice and let two notes share it later. It is taken only when the
    // scope holds nothing else.
    const VoicePositionSet stolen(reserveList_);
    bool skipStolen = false;
    for (uint64_t i = 0; i < scope.count && !skipStolen; ++i)
        skipStolen = !stolen.contains(scope.items[i]->poolPosition);
    auto eligible = [&](const voice_t* v) { return !skipStolen || !stolen.contains(v->poolPosition); };

    voice_t* candidates[VoiceList::kCapacity];
    uint64_t numCandidates = 0;
    voice_t* choice = nullptr;
    int32_t bestAge = 0;

    // The oldest released voice that is not fading yet.
    for (uint64_t i = 0; i < scope.count; ++i) {
        voice_t* v = scope.items[i];
        if (!eligible(v))
            continue;
        if (!v->released || v->fresh || v->age <= 0)
            candidates[numCandidates++] = v;
        else if (v->age > bestAge && v->fadeCountdown <= 0) {
            choice = v;
            bestAge = v->age;
        }
    }
    if (choice)
        return choice;

    // A voice of this very sub-block, else the oldest that is not fading.
    for (uint64_t i = 0; i < scope.count; ++i) {
        voice_t* v = scope.items[i];
        if (!eligible(v))
            continue;
        if (v->fresh)
            choice = v;
        else if (v->age >= 1 && v->age > bestAge && v->fadeCountdown <= 0) {
            choice = v;
            bestAge = v->age;
        }
    }
    if (choice)
        return choice;
    if (numCandidates)
        return candidates[0];
    for (uint64_t i = 0; i < scope.count; ++i)
        if (eligible(scope.items[i]))
            return scope.items[i];
    return scope.items[0];
}

void CVoicePool::leaveGeneratorList(voice_t* victim, bool generatorScope, int32_t g)
{
    int32_t list = g;
    if (!generatorScope)
        list = victim->drumVoice ? kDrumGenerator : victim->generator;
    if (list < 0 || list >= kNumGeneratorLists)
        return;
    if (generatorLists_[list].remove(victim))
        finishVoice(dispatcher_, victim->poolPosition);
}

voice_t* CVoicePool::takeFree(voice_t* victim, int32_t slotLimit)
{
    voice_t* voice = freeList_.takeFront();
    if (!voice)
        return takeReserve(victim);
    prepare(voice);
    voice->replacesStolen = (slotLimit == 1 || (slotLimit == 2 && victim->pairPartner)) ? 1 : 0;
    activeList_.append(voice);
    ++burst_.newPositions;
    recountVoices();
    return voice;
}

voice_t* CVoicePool::takeReserve(voice_t* victim)
{
    voice_t* voice = reserveList_.takeFront();
    // Every active voice was a fading steal, so the victim is in the reserve already and the
    // free list is full: a free voice takes the place the victim would have taken.
    if (!reserveList_.containsPosition(victim->poolPosition) || freeList_.count == 0)
        reserveList_.append(victim);
    else
        reserveList_.append(freeList_.takeFront());
    const bool alreadyActive = activeList_.containsPosition(voice->poolPosition);
    prepare(voice);
    if (!alreadyActive) {
        // A reserve voice still fading from an earlier steal keeps its place.
        activeList_.append(voice);
        ++burst_.newPositions;
        recountVoices();
    }
    return voice;
}

void CVoicePool::sortActiveVoices()
{
    if (activeList_.count <= 2)
        return;
    // Insertion sort: stable, in place, and nearly free on a list that is almost in order.
    for (uint64_t i = 1; i < activeList_.count; ++i) {
        voice_t* v = activeList_.items[i];
        uint64_t j = i;
        while (j > 0 && serialBefore(v, activeList_.items[j - 1])) {
            activeList_.items[j] = activeList_.items[j - 1];
            --j;
        }
        activeList_.items[j] = v;
    }
}

void CVoicePool::addToGeneratorList(voice_t* voice, int32_t g)
{
    if (voice && g >= 0 && g < kNumGeneratorLists)
        generatorLists_[g].append(voice);
}

// ---------------------------------------------------------------------------------------------
// Ending voices

void CVoicePool::markVoiceFinished(int32_t position)
{
    if (voice_t* voice = getVoice(position))
        voice->finished = 1;
}

void CVoicePool::endVoice(voice_t* voice)
{
    voice->fadeCountdown = -1;
    const int32_t g = voice->generator;
    if (g >= 0 && g < kNumGeneratorLists) {
        generatorLists_[g].remove(voice);
        if (GeneratorSlot* slot = dispatcher_ ? dispatcher_->getGeneratorSlot(g) : nullptr)
            if (slot->lastVoice == voice->poolPosition)
                slot->lastVoice = -1;
    }
    if (CModHandler* matrix = dispatcher_ ? dispatcher_->getModHandler() : nullptr)
        matrix->onVoiceEnd(voice);
    finishVoice(dispatcher_, voice->poolPosition);
    voice->age = -1;
    // A stolen voice that finishes its fade stays in the reserve only.
    if (!reserveList_.containsPosition(voice->poolPosition))
        freeList_.append(voice);
}

template <typename Selected>
void CVoicePool::endVoices(Selected selected)
{
    Core::Threads::Lock* parameterLock = nullptr;
    if (dispatcher_ && dispatcher_->getCore())
        parameterLock = dispatcher_->getCore()->getOscillatorParameterLock();
    bool locked = false;
    bool ended = false;
    for (uint64_t i = 0; i < activeList_.count;) {
        voice_t* voice = activeList_.items[i];
        if (!selected(voice)) {
            ++i;
            continue;
        }
        if (!locked && parameterLock) {
            locked = Core::Threads::try_lock(*parameterLock);
            if (!locked) {
                ++i;
                continue;
            }
        }
        endVoice(voice);
        activeList_.removeAt(i);  // the voice moving into this place is examined next
        ended = true;
    }
    if (ended)
        recountVoices();
    if (locked)
        Core::Threads::unlock(*parameterLock);
}

void CVoicePool::collectFinishedVoices(int32_t selection, int32_t /*key*/, const voice_t* /*except*/)
{
    if (selection != 0)
        return;
    endVoices([](const voice_t* v) { return v->finished != 0; });
}

void CVoicePool::endDrumVoicesSharingPlayerVoice(int32_t playerVoice, const voice_t* newVoice)
{
    endVoices([playerVoice, newVoice](const voice_t* v) {
        return v->drumVoice && v->playerVoice == playerVoice && v != newVoice;
    });
}

void CVoicePool::stopVoicesOfOwner(int32_t g)
{
    Core::Threads::ScopedLock guard(lock_);
    for (uint64_t i = 0; i < activeList_.count; ++i)
        if (activeList_.items[i]->generator == g)
            activeList_.items[i]->finished = 1;
}

void CVoicePool::finishVoicesOfPitchModule(int32_t p)
{
    for (int32_t i = 0; i < kNumVoices; ++i)
        if (!voices_[i].drumVoice && voices_[i].pitchModule == p)
            voices_[i].finished = 1;
}

void CVoicePool::fadeVoicesOfKey(int32_t g, int32_t key)
{
    const int32_t wanted = clampKey(key);
    for (uint64_t i = 0; i < activeList_.count; ++i) {
        voice_t* v = activeList_.items[i];
        if (v->drumVoice || v->generator != g || v->fadeCountdown >= 0 || clampKey(v->key) != wanted)
            continue;
        // 1 / (1/264 as a float) is just below 264, so this gives 263.
        v->fadeCountdown = static_cast<int32_t>(1.0 / static_cast<double>(v->fadeStep));
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

void CVoicePool::findHeldVoices(voice_t** out, int32_t playedKey, int32_t sourceTag)
{
    if (!out)
        return;
    int32_t n = 0;
    for (uint64_t i = 0; i < activeList_.count; ++i) {
        voice_t* v = activeList_.items[i];
        if (v->playedKey == playedKey && v->sourceTag == sourceTag && !v->released)
            out[n++] = v;
    }
    out[n] = nullptr;
}

void CVoicePool::findVoicesOfIdleArpeggiators(voice_t** out)
{
    if (!out)
        return;
    int32_t n = 0;
    for (uint64_t i = 0; i < activeList_.count; ++i) {
        voice_t* v = activeList_.items[i];
        const int32_t k = v->sourceTag - kFirstArpeggiatorTag;
        if (k < 0 || k >= kNumArpeggiatorTags)
            continue;
        if (dispatcher_ && !dispatcher_->isArpeggiatorActive(k))
            out[n++] = v;
    }
    out[n] = nullptr;
}
