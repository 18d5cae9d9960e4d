// The FM/AM link: oscillator S modulates T when T's modSource is S and S's modTarget is T's
// index. Every link goes through setModulatorSource, which refuses a link that would close a
// loop: the voice start, end and render follow the chain of sources recursively.

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/CoreNotifications.h"

namespace {

constexpr int32_t kNumOscillators = 8;
// More steps than a walk over eight oscillators can take; reaching it counts as a loop.
constexpr int32_t kMaxWalkSteps = 4 * kNumOscillators;

bool namesOscillator(int32_t index) { return index >= 0 && index < kNumOscillators; }

}  // namespace

COscillator* COscillator::findOscillator(int32_t index) const
{
    return dispatcher && namesOscillator(index) ? dispatcher->getOscillator(index) : nullptr;
}

bool COscillator::setModulatorSource(COscillator* source)
{
    if (source == this)
        return false;
    int32_t steps = 0;
    for (COscillator* s = source; s; s = s->modSource)
        if (s->modSource == this || ++steps > kMaxWalkSteps)
            return false;

    COscillator* old = modSource;
    modSource = source;
    if (source)
        source->modTarget = getIndex();
    else
        modLinkCounters[0] = 0;
    if (old && old != source)
        old->modTarget = -1;
    postNotification(Notify::OSCExternalFMChanged);
    return true;
}

void COscillator::notifyExternalFMChanged()
{
    modTarget = -1;
    postNotification(Notify::OSCExternalFMChanged);
}

// A source that names no target any more is dropped from the candidate.
void COscillator::clearStaleLink(COscillator* candidate, COscillator* source)
{
    candidate->modSource = nullptr;
    candidate->modLinkCounters[0] = 0;
    source->modTarget = -1;
    postNotification(Notify::OSCExternalFMChanged);
}

bool COscillator::linkModulatorFromGui(COscillator* candidate)
{
    if (!candidate || candidate == this)
        return false;
    if (candidate->modTarget >= 0 && candidate->modTarget != getIndex())
        return false;
    if (modTarget == candidate->getIndex())
        return false;
    if (candidate->modTarget == getIndex())
        return true;

    int32_t counters[kNumOscillators] = {};
    if (COscillator* target = findOscillator(modTarget)) {
        if (++counters[target->getIndex()] >= 2)
            return false;
        return !hasModulatorLoop(target, candidate, counters);
    }
    COscillator* source = candidate->modSource;
    if (!source)
        return true;
    if (source->modTarget < 0) {
        clearStaleLink(candidate, source);
        return true;
    }
    return !hasModulatorLoop(source, candidate, counters);
}

bool COscillator::hasModulatorLoop(COscillator* start, COscillator* candidate, int32_t* counters)
{
    COscillator* x = start;
    for (int32_t step = 0; step < kMaxWalkSteps; ++step) {
        if (candidate->modTarget >= 0 && candidate->modTarget == x->getIndex())
            return false;
        if (COscillator* next = findOscillator(x->modTarget)) {
            x = next;
            if (++counters[x->getIndex()] >= 2)
                return true;
            continue;
        }
        COscillator* source = candidate->modSource;
        if (!source)
            return false;
        if (source->modTarget < 0) {
            clearStaleLink(candidate, source);
            return false;
        }
        x = source;
    }
    return true;
}
