/*
 * Runs a single arpeggiator under a lock the rig owns, while the rig's listeners record its calls
 * for the tests to query.
 */
#include "support/engine/PatternArpeggiatorRig.h"

#include <algorithm>

#include "source/engine/arpeggiator/ArpTrace.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"

namespace enginetest {

ArpTraceCapture::ArpTraceCapture()
{
    // A lambda without captures fits a plain function pointer, so the capture object travels as
    // the context.
    setArpTraceSink([](void* context, const char* line) { static_cast<ArpTraceCapture*>(context)->lines.emplace_back(line); },
                    this);
}

ArpTraceCapture::~ArpTraceCapture() { setArpTraceSink(nullptr, nullptr); }

PatternArpeggiatorRig::PatternArpeggiatorRig(int32_t index)
{
    // Created first, because the arpeggiator is given its address.
    Core::Threads::create_lock(coreLock);
    arp = std::make_unique<CPatternArpeggiator>(nullptr, &listener, index, &coreLock, nullptr);
    arp->getPattern().setPlaybackListener(&playback);
    arp->setSpeedIndex(4);
}

PatternArpeggiatorRig::~PatternArpeggiatorRig()
{
    // Members outlive this body, so the arpeggiator is dropped by hand before its lock is
    // destroyed.
    arp.reset();
    Core::Threads::destroy_lock(coreLock);
}

void PatternArpeggiatorRig::run(int32_t frames)
{
    while (frames > 0) {
        // 150 frames run as 64, 64 and 22, the lock being released between them.
        const int32_t n = std::min(frames, 64);
        Core::Threads::ScopedLock guard(&coreLock);
        arp->process(n);
        frames -= n;
    }
}

void PatternArpeggiatorRig::setPlain(int32_t i, float plain)
{
    const param_descriptor_t& d = arpParameterTable()[i];
    // Linear: 5 in a range of 0 to 10 is stored as 0.5.
    arp->getParamValues()[i] = (plain - d.minValue) / (d.maxValue - d.minValue);
    arp->applyModulatedParameter(i);
}

int32_t PatternArpeggiatorRig::playbackCount(const char* operation) const
{
    return playback.record.count(operation);
}

int32_t PatternArpeggiatorRig::lastPlaybackArgument(const char* operation) const
{
    return playback.record.lastArgument(operation);
}

}  // namespace enginetest
