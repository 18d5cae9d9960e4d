#include "support/engine/EngineTestHarness.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>


namespace enginetest {

namespace {

constexpr int32_t kDrumGenerator = 8;

// The pool positions a list holds. A table of the pool's positions: a tree set cost most of
// a long seeded run in the unoptimized test code. A position outside the pool, which only a
// broken record holds, is kept aside so that it still counts as a distinct voice.
class PositionSet {
public:
    bool insert(int32_t position)
    {
        if (contains(position))
            return false;
        if (inPool(position))
            held_[size_t(position)] = true;
        else
            outside_.push_back(position);
        ++size_;
        return true;
    }
    bool contains(int32_t position) const
    {
        if (inPool(position))
            return held_[size_t(position)];
        return std::find(outside_.begin(), outside_.end(), position) != outside_.end();
    }
    size_t size() const { return size_; }

private:
    static bool inPool(int32_t position) { return position >= 0 && position < CVoicePool::kNumVoices; }

    std::array<bool, CVoicePool::kNumVoices> held_{};
    std::vector<int32_t> outside_;
    size_t size_ = 0;
};

PositionSet positionsOf(const VoiceList& list, std::ostringstream& faults, const char* name, bool duplicatesAllowed)
{
    PositionSet positions;
    for (uint64_t i = 0; i < list.count; ++i) {
        const voice_t* v = list.items[i];
        if (!v) {
            faults << name << " holds a null at " << i << "; ";
            continue;
        }
        if (!positions.insert(v->poolPosition) && !duplicatesAllowed)
            faults << name << " holds voice " << v->poolPosition << " twice; ";
    }
    if (list.items[list.count] != nullptr)
        faults << name << " lacks its terminating null; ";
    return positions;
}

}  // namespace

EngineTestHarness::EngineTestHarness() : core_(std::make_unique<CQuorvel>(nullptr)) {}

EngineTestHarness::~EngineTestHarness() = default;

voice_t* EngineTestHarness::startNote(int32_t generator, int32_t key, int32_t slotLimit, int32_t sourceTag,
                                      int32_t extra, int32_t frameOffset)
{
    voice_t* v = pool().AllocateVoice(generator, slotLimit, extra);
    if (!v)
        return nullptr;
    v->key = key;
    v->playedKey = key;
    v->released = 0;
    v->finished = 0;
    v->drumVoice = generator == kDrumGenerator ? 1 : 0;
    v->drumSlot = v->drumVoice ? key % 12 : 0;
    v->releaseFrame = -1;
    v->velocity = 1.0f;
    v->generator = generator;
    v->age = -frameOffset;
    v->sourceTag = sourceTag;
    v->arpIndex = -1;
    v->noteSerial = ++noteSerial_;
    v->zoneGain = 1.0f;
    v->glideFromKey = v->glideToKey = static_cast<float>(key);
    v->pairGain[1] = v->pairGain[2] = 1.0f;
    v->pitchModule = -1;
    if (!v->drumVoice)
        if (COscillator* osc = dispatcher().getOscillator(generator))
            osc->addActiveVoice(v->poolPosition);
    dispatcher().getModHandler()->processVoice(v, frameOffset);
    pool().sortActiveVoices();
    pool().addToGeneratorList(v, generator);
    if (GeneratorSlot* slot = dispatcher().getGeneratorSlot(generator))
        slot->lastVoice = v->poolPosition;
    return v;
}

void EngineTestHarness::releaseNote(voice_t* voice, int32_t frameOffset)
{
    if (!voice)
        return;
    voice->released = 1;
    voice->releaseFrame = frameOffset;
}

void EngineTestHarness::renderSubBlock(int32_t frames)
{
    ++*core_->getSubBlockCounter();
    dispatcher().getModHandler()->processBlock(frames);
    for (int32_t i = 0; i < pool().getActiveCount(); ++i) {
        voice_t* v = pool().getActiveVoice(i);
        if (v->fadeCountdown >= 0) {
            v->fadeCountdown -= frames;
            if (v->fadeCountdown < 1)
                pool().markVoiceFinished(v->poolPosition);
        }
        v->fresh = 0;
        v->startedThisBlock = 0;
        v->age += frames;
    }
    pool().collectFinishedVoices(0, -1, nullptr);
}

std::string checkPoolInvariants(const CVoicePool& pool, bool strict)
{
    std::ostringstream faults;
    const PositionSet active = positionsOf(pool.getActiveList(), faults, "active list", false);
    const PositionSet free = positionsOf(pool.getFreeList(), faults, "free list", false);
    const PositionSet reserve = positionsOf(pool.getReserveList(), faults, "reserve list", !strict);

    if (pool.getReserveList().count != CVoicePool::kNumReserveVoices)
        faults << "reserve holds " << pool.getReserveList().count << " entries; ";
    if (strict && reserve.size() != CVoicePool::kNumReserveVoices)
        faults << "reserve holds " << reserve.size() << " distinct voices; ";
    for (int32_t p = 0; p < CVoicePool::kNumVoices; ++p) {
        const bool inActive = active.contains(p);
        const bool inFree = free.contains(p);
        const bool inReserve = reserve.contains(p);
        if (!inActive && !inFree && !inReserve)
            faults << "voice " << p << " is in no list; ";
        if (inFree && (inActive || inReserve))
            faults << "voice " << p << " is free and in use; ";
    }
    if (strict)
        for (uint64_t i = 0; i < pool.getActiveList().count; ++i) {
            const voice_t* v = pool.getActiveList().items[i];
            if (!v)
                continue;
            const bool stolen = reserve.contains(v->poolPosition);
            if (stolen && v->fadeCountdown < 0 && !v->finished)
                faults << "voice " << v->poolPosition << " is active and in reserve without fading; ";
            const int32_t g = v->drumVoice ? kDrumGenerator : v->generator;
            const bool listed = g >= 0 && g < CVoicePool::kNumGeneratorLists && pool.getGeneratorList(g).find(v) >= 0;
            const bool fading = v->fadeCountdown >= 0 || v->finished;
            if (!listed && !fading)
                faults << "active voice " << v->poolPosition << " is missing from generator list " << g << "; ";
        }
    for (int32_t g = 0; g < CVoicePool::kNumGeneratorLists; ++g) {
        const VoiceList& list = pool.getGeneratorList(g);
        for (uint64_t i = 0; i < list.count; ++i)
            if (!list.items[i] || !active.contains(list.items[i]->poolPosition))
                faults << "generator list " << g << " holds a voice that is not active; ";
    }
    const int32_t limit = std::clamp(pool.getVoiceLimit(), 1, CVoicePool::kMaxEffectiveLimit);
    if (pool.getCountedVoices() > limit)
        faults << "counted voices " << pool.getCountedVoices() << " exceed the limit " << limit << "; ";
    return faults.str();
}

}  // namespace enginetest
