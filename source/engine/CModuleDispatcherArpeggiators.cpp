// The dispatcher's side of the pattern arpeggiators: their place in the sub-block and the notes
// they send back.

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"

CPatternArpeggiator* CModuleDispatcher::getPatternArpeggiator(int32_t i)
{
    return validArp(i) ? arpeggiatorModules_[i].get() : nullptr;
}

void CModuleDispatcher::takePostedArpEdits()
{
    // Mostly nothing was posted. A post counted after this exchange is taken now or by the
    // next block; an edit whose take found no free slot is counted again for the next block.
    if (arpPosts_.load(std::memory_order_relaxed) == 0 || arpPosts_.exchange(0, std::memory_order_acquire) == 0)
        return;
    bool waiting = false;
    for (int32_t a = 0; a < kNumArpeggiators; ++a)
        if (CPatternArpeggiator* arp = getPatternArpeggiator(a))
            waiting = arp->takePostedEdits() || waiting;
    if (waiting)
        arpPosts_.fetch_add(1, std::memory_order_relaxed);
}

void CModuleDispatcher::processArpeggiators(int32_t frames)
{
    for (int32_t a = 0; a < kNumArpeggiators; ++a) {
        if (!arpeggiators_[a].active)
            continue;
        arpeggiatorModules_[a]->process(frames);
        arpFrameCounters_[a] += frames;
        arpBeatPositions_[a] += double(frames) * beatsPerSample_;
    }
}

void CModuleDispatcher::onArpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset, int32_t eventId,
                                    const CChord* chord)
{
    onArpNoteOn(arp, key, velocity, frameOffset, eventId, chord != nullptr);
}

void CModuleDispatcher::onArpNoteOff(int32_t arp, int32_t key, int32_t frameOffset, int32_t eventId,
                                     const CChord* /*chord*/)
{
    onArpNoteOff(arp, key, frameOffset, eventId);
}
