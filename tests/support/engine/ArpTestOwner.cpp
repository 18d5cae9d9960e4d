#include "support/engine/ArpTestOwner.h"

#include <algorithm>

namespace enginetest {

void TestHeldKeys::setKeys(std::initializer_list<int32_t> notes)
{
    count_ = 0;
    for (int32_t note : notes)
        if (count_ < kMaxSnapshotKeys)
            held_[count_++] = {note, static_cast<float>(note) / 127.0f};
}

void TestHeldKeys::rebuildSnapshots()
{
    std::copy(held_, held_ + count_, pressOrder_);
    std::copy(held_, held_ + count_, sorted_);
    std::sort(sorted_, sorted_ + count_, [](const ArpHeldKey& a, const ArpHeldKey& b) { return a.note < b.note; });
}

ArpTestOwner::ArpTestOwner(bool withLock) : hasLock_(withLock)
{
    Core::Threads::create_lock(lock);
    modeState.reset();
}

ArpTestOwner::~ArpTestOwner() { Core::Threads::destroy_lock(lock); }

int32_t ArpTestOwner::computeNoteNumber(int32_t note, float* velocityOut)
{
    if (fixedNote != 0)
        return modeState.stepOctave() + static_cast<int8_t>(note) + fixedNote;
    return modeState.nextNote(velocityOut, true) + static_cast<int8_t>(note);
}

void ArpTestOwner::selectPatternBank()
{
    ++bankSelections;
    int32_t enabled[CArpSequence::kNumPatterns];
    int32_t count = 0;
    for (int32_t bank = 0; bank < CArpSequence::kNumPatterns; ++bank)
        if (pattern.isPatternEnabled(bank))
            enabled[count++] = bank;
    currentBank = count ? enabled[chainCounter % count] : 0;
    pattern.selectPattern(currentBank);
}

}  // namespace enginetest
