/*
 * Builds and edits a breakpoint envelope: a doubly linked list of segments, each storing its
 * duration from the point before it, plus the loop links and per-voice cursors that refer into
 * that list. Structural edits hold the attached lock and run in a fixed order: change the links,
 * refresh the loop references, renumber and recompute segment rates, place play states again, then
 * choose the sustain point. Cursors hold raw node pointers, so a node is freed only together with
 * repairing or clearing whatever refers to it. Passes over the voice states stop at the highest
 * state ever handed out, which leaves reserved zero pages unwritten.
 */
#include "libFX/CNPointEnvelope.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <new>

#include "CORE/Lock.h"

// The shape and its editing. Playback is in CNPointEnvelopePlayback.cpp.

namespace libFX {

namespace {

// Below the minimum, or not a number, gives the minimum.
inline float clampLow(float value, float low, float high)
{
    // The negated test catches NaN: with value < low, a NaN would fail both comparisons and be
    // returned unchanged.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

inline double clampTime(double value, double low, double high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

}  // namespace

CNPointEnvelope::CNPointEnvelope(int32_t voiceCount)
{
    if (voiceCount > 0)
        allocVoiceStates(voiceCount);
    // Runs after the allocation because zeroed states have direction 0 and countdown 0; setMode
    // gives them direction 1 and countdown -1.
    setMode(kModeOneShot);
}

CNPointEnvelope::CNPointEnvelope(float minLevelIn, float maxLevelIn, float minTimeIn, float maxTimeIn,
                                 float minCurveIn, float maxCurveIn, uint32_t flagsIn, int32_t voiceCount)
    : flags(flagsIn),
      minLevel(minLevelIn),
      maxLevel(maxLevelIn),
      minTime(minTimeIn),
      maxTime(maxTimeIn),
      minCurve(minCurveIn),
      maxCurve(maxCurveIn)
{
    if (voiceCount > 0)
        allocVoiceStates(voiceCount);
    setMode(kModeOneShot);
}

CNPointEnvelope::~CNPointEnvelope()
{
    {
        Core::Threads::ScopedLock guard(lock);
        freeNodes();
        // The states must still exist here, since this writes to them; the array itself is
        // released last.
        zeroVoiceStates();
        m_BuiltInState.segment = nullptr;
        m_BuiltInState.releaseSegment = NPointNode{};
        changed = true;
    }
    releaseVoiceStates();
}

void CNPointEnvelope::setRanges(float minLevelIn, float maxLevelIn, float minTimeIn, float maxTimeIn,
                                float minCurveIn, float maxCurveIn)
{
    minLevel = minLevelIn;
    maxLevel = maxLevelIn;
    minTime = minTimeIn;
    maxTime = maxTimeIn;
    minCurve = minCurveIn;
    maxCurve = maxCurveIn;
}

void CNPointEnvelope::setSampleRate(float rate)
{
    Core::Threads::ScopedLock guard(lock);
    sampleRate = rate;
    // updateAllPoints takes the lock again on the same thread, so an attached lock has to be
    // re-entrant. Every rate depends on the sample rate, hence the full pass.
    updateAllPoints();
}

float CNPointEnvelope::getSampleRate()
{
    return sampleRate;
}

void CNPointEnvelope::updatePoint(NPointNode* node)
{
    // A time that is not a number is taken as the minimum, as insertPoint does.
    double time = node->point.timeMs;
    if (!(time > minTime))
        time = minTime;
    else if (time > maxTime)
        time = maxTime;
    // Durations below minSegmentTime snap to exactly 0, even if minTime would admit them: with the
    // default 0.01, a time of 0.005 ms is stored as 0.
    if (time < minSegmentTime)
        time = 0.0;
    node->point.timeMs = time;
    // The rate is the inverse of the duration in samples: 10 ms at 44100 Hz is 441 samples, so
    // 1/441 per step. A zero duration gets a rate slightly above 1, so that at speed 1 a single
    // step passes the end of the segment.
    node->rate = time > 0.0 ? 1.0 / (double(sampleRate) * 0.001 * time) : 1.0 + 1.0 / double(sampleRate);
    // Depends on the level of the point before, so after a level change the following node needs
    // this update as well, and after a change of the start level the first one does.
    node->startLevel = node->prev ? node->prev->point.level : startLevel;
    node->levelChange = node->point.level - node->startLevel;
    node->curve = node->point.curve;
}

void CNPointEnvelope::updateAllPoints()
{
    Core::Threads::ScopedLock guard(lock);
    renumberAndUpdate();
    resyncStates();
}

void CNPointEnvelope::formatPointLevel(const NPoint* point, char* text)
{
    // A null point stands for the start of the shape, which has no node of its own.
    formatLevel(point ? point->level : startLevel, text);
}

void CNPointEnvelope::formatLevel(float level, char* text)
{
    std::snprintf(text, kFormatTextCapacity, "%.2f%%", double(level) * 100.0);
}

void CNPointEnvelope::formatCurve(const NPoint* point, char* text)
{
    const float curve = point ? point->curve : 0.0f;
    // Each sign is scaled by its own limit, so both ends read 100% even when the range is
    // lopsided. With -10 to 10, a curve of 5 gives 50% and -5 gives -50%; the minus restores the
    // sign lost in dividing two negatives.
    const double percent = curve >= 0.0f ? double(curve / maxCurve) * 100.0 : -double(curve / minCurve) * 100.0;
    std::snprintf(text, kFormatTextCapacity, "%.2f%%", percent);
}

void CNPointEnvelope::formatTime(const NPoint* point, float baseMs, char* text)
{
    const double time = double(baseMs) + (point ? point->timeMs : 0.0);
    std::snprintf(text, kFormatTextCapacity, "%.2f ms", time);
}

double CNPointEnvelope::getPointTime(NPointNode* node)
{
    return node->point.timeMs;
}

bool CNPointEnvelope::isLoopingMode(int32_t value)
{
    // Without the timed-release bit, 0x1003 becomes 3 and loops, while 0x1001 becomes 1 and does
    // not. The jump mode would leave 6 and pass the test, so it is excluded by name.
    return value != kModeSustainReleaseJump && (value & ~kTimedReleaseBit) > 1;
}

bool CNPointEnvelope::isTimedReleaseMode(int32_t value)
{
    return (value & kTimedReleaseBit) != 0;
}

void CNPointEnvelope::setMode(int32_t newMode)
{
    Core::Threads::ScopedLock guard(lock);
    mode = newMode;
    modeSlot = newMode & 7;
    // Seven modes use slots 0..6; a mode word whose slot bits read 7 names none and keeps its
    // option in the one-shot slot instead of past the table.
    if (modeSlot >= kNumModeSlots)
        modeSlot = 0;
    looping = isLoopingMode(newMode);
    timedRelease = isTimedReleaseMode(newMode);
    if (looping) {
        if (numPoints == 0) {
            loopStart = -1;
            loopEnd = -1;
        } else {
            const int32_t last = numPoints - 1;
            loopStart = loopStart < 0 ? -1 : (loopStart > last ? last : loopStart);
            loopEnd = loopEnd < 0 ? -1 : (loopEnd > last ? last : loopEnd);
            // An end at or before the start drops the start, so the loop returns to the first
            // point: start 3 with end 2 becomes -1 and 2. This runs before an unset end is filled
            // in, so start 3 with end -1 in five points becomes -1 and 4.
            if (loopEnd <= loopStart)
                loopStart = -1;
            if (loopEnd == -1)
                loopEnd = last;
        }
    }
    // Changing the mode stops the voices and puts them back at the first point; the built-in state
    // is left as it was.
    resetVoiceStatesToStart();
    relinkLoop();
    reseatSustain();
}

void CNPointEnvelope::setModeOption(int32_t value)
{
    Core::Threads::ScopedLock guard(lock);
    // Each mode slot keeps its own option, so the mode has to be set before the option meant for
    // it.
    modeOptions[modeSlot] = value;
    reseatSustain();
}

void CNPointEnvelope::setLoopStartPoint(int32_t index)
{
    Core::Threads::ScopedLock guard(lock);
    // Names the point before the loop: 2 in a list of five makes the loop return to point 3. The
    // value is stored unchecked because relinkLoop reads one without a following point as the
    // first point.
    loopStart = index;
    relinkLoop();
}

void CNPointEnvelope::setLoopEndPoint(int32_t index)
{
    Core::Threads::ScopedLock guard(lock);
    // Checked against the present count, so the points must be in place before the loop end is
    // set. The sustain point follows the loop end and is chosen again below.
    loopEnd = index < numPoints ? index : -1;
    relinkLoop();
    reseatSustain();
}

void CNPointEnvelope::insertPoint(int32_t index, const NPoint& source)
{
    Core::Threads::ScopedLock guard(lock);
    NPointNode* successor = (index >= 0 && index < numPoints) ? nodeAt(index) : nullptr;
    NPointNode* node = makeNode(source);
    // When memory runs out the list, the loop indices and the changed flag stay as they were.
    if (!node)
        return;

    if (successor) {
        node->prev = successor->prev;
        node->next = successor;
        if (successor->prev)
            successor->prev->next = node;
        else
            firstPoint = node;
        successor->prev = node;
        // Indices keep naming the same points, and the successor keeps its absolute time.
        if (loopStart >= index)
            ++loopStart;
        if (loopEnd != -1 && loopEnd >= index)
            ++loopEnd;
        // Durations 100 and 200 with a 50 inserted before the second become 100, 50 and 150. If
        // the new point is longer than its successor the result is negative, and updatePoint
        // raises it to the minimum, which moves the later points back in time.
        successor->point.timeMs -= node->point.timeMs;
    } else {
        linkAtEnd(node);
    }
    ++numPoints;
    // Linked before the play states are placed again: placement follows the loop references.
    relinkLoop();
    renumberAndUpdate();
    resyncStates();
    reseatSustain();
    changed = true;
}

void CNPointEnvelope::appendPoints(const NPoint* points, int32_t count)
{
    Core::Threads::ScopedLock guard(lock);
    // A play state placed again after each insert lands where every shorter list puts it.
    if (placesStatesAgain()) {
        for (int32_t i = 0; i < count; ++i)
            insertPoint(-1, points[i]);
        return;
    }
    bool appended = false;
    for (int32_t i = 0; i < count; ++i) {
        NPointNode* node = makeNode(points[i]);
        if (!node)
            continue;
        linkAtEnd(node);
        // With three points, a loop end of 5 and four points to append, the first append gives a
        // count of 4 and unsets the end. Checking only after the loop would see seven points and
        // keep 5.
        ++numPoints;
        // The first insert's relink unsets a loop end beyond the points; later ones keep it.
        if (!appended && loopEnd >= numPoints)
            loopEnd = -1;
        appended = true;
    }
    if (!appended)
        return;
    relinkLoop();
    renumberAndUpdate();
    resyncStates();
    reseatSustain();
    changed = true;
}

void CNPointEnvelope::removePoint(int32_t index)
{
    Core::Threads::ScopedLock guard(lock);
    if (index < 0 || index >= numPoints)
        return;
    // Removing the loop start point itself also steps the start back, which keeps the return
    // point: start 2 returns to point 3, and after removing point 2 a start of 1 returns to that
    // same point, now numbered 2.
    if (loopStart != -1 && loopStart >= index)
        --loopStart;
    // A loop end on the removed point keeps its number and so names the point that follows; if
    // there is none, relinkLoop unsets it.
    if (loopEnd > index)
        --loopEnd;

    NPointNode* node = nodeAt(index);
    NPointNode* prev = node->prev;
    NPointNode* next = node->next;
    if (prev)
        prev->next = next;
    else
        firstPoint = next;
    if (next) {
        next->prev = prev;
        // The next point absorbs the removed duration to hold its place in time: 100, 50, 150
        // without the middle point becomes 100, 200. updatePoint limits the sum to maxTime.
        next->point.timeMs += node->point.timeMs;
    } else {
        lastPoint = prev;
    }
    // Must come before the delete, because the repair reads the node's neighbours. The loop links
    // and the sustain point still name the freed node until the calls below replace them.
    detachFromNode(node);
    delete node;
    --numPoints;
    relinkLoop();
    renumberAndUpdate();
    resyncStates();
    reseatSustain();
    changed = true;
}

void CNPointEnvelope::clearPoints()
{
    Core::Threads::ScopedLock guard(lock);
    // The loop indices survive clearing, and the first point added afterwards unsets a loop end
    // above 0. Set the loop points after refilling the list.
    freeNodes();
    m_SustainPoint = nullptr;
    zeroVoiceStates();
    m_BuiltInState.segment = nullptr;
    // The release copy links into the list too; nothing may point at the freed nodes.
    m_BuiltInState.releaseSegment = NPointNode{};
    changed = true;
}

NPoint* CNPointEnvelope::getPoint(int32_t index)
{
    if (index < 0 || index >= numPoints)
        return nullptr;
    // The pointer leads into the live node and is valid only until that point is removed or the
    // list is cleared.
    return &nodeAt(index)->point;
}

void CNPointEnvelope::scaleTimes(float newScale, float oldScale)
{
    const float quotient = newScale / oldScale;
    for (NPointNode* node = firstPoint; node; node = node->next) {
        // Going from scale 1 to 2 turns 100 ms into 50 ms. updatePoint then applies the limits, so
        // scaling back may not restore a time: 0.016 ms halves to 0.008, snaps to 0 and stays
        // there.
        node->point.timeMs /= quotient;
        updatePoint(node);
    }
}

bool CNPointEnvelope::consumeChanged(bool clear)
{
    const bool was = changed;
    if (clear)
        changed = false;
    return was;
}

void CNPointEnvelope::releaseVoiceStates()
{
    // The states live either in the reserved pages or in a heap array, and only the latter is
    // deleted here. The test has to precede the next line, which empties the reservation.
    if (!m_ReservedStates.get())
        delete[] m_VoiceStates;
    m_ReservedStates = os::ZeroPageArray<NPointVoiceState>();
    m_VoiceStates = nullptr;
    m_NumVoiceStates = 0;
    m_WrittenStates.store(0, std::memory_order_relaxed);
}

NPointVoiceState* CNPointEnvelope::allocVoiceStates(int32_t count)
{
    releaseVoiceStates();
    if (count <= 0)
        return nullptr;
    m_VoiceStates = new (std::nothrow) NPointVoiceState[count]();
    if (m_VoiceStates) {
        m_NumVoiceStates = count;
        // Heap states all count as written from the start, so the reset and repair passes visit
        // each of them.
        m_WrittenStates.store(count, std::memory_order_relaxed);
    }
    return m_VoiceStates;
}

bool CNPointEnvelope::reserveVoiceStates(int32_t count)
{
    releaseVoiceStates();
    if (count <= 0)
        return false;
    try {
        m_ReservedStates = os::ZeroPageArray<NPointVoiceState>(size_t(count));
    } catch (const std::bad_alloc&) {
        // The release above already left no states and a count of 0, so a refusal leaves the
        // envelope consistent but without voices.
        return false;
    }
    m_VoiceStates = m_ReservedStates.get();
    m_NumVoiceStates = count;
    return true;
}

NPointVoiceState* CNPointEnvelope::getVoiceState(int32_t index)
{
    if (!m_VoiceStates)
        return nullptr;
    assert(index >= 0 && index < m_NumVoiceStates);
    // This is a high-water mark, not a count of states in use: handing out state 5 first makes it
    // 6, and later passes also visit 0 to 4. The separate load and store rely on one thread at a
    // time handing states out.
    if (index >= m_WrittenStates.load(std::memory_order_relaxed))
        m_WrittenStates.store(index + 1, std::memory_order_relaxed);
    return &m_VoiceStates[index];
}

double CNPointEnvelope::measureLength(int32_t part)
{
    if (numPoints == 0)
        return 0.0;
    // The same references the loop links use: the loop returns to the point after the loop
    // start and turns at the loop end point.
    const int32_t loopReturnIndex = (loopStart >= 0 && loopStart + 1 < numPoints) ? loopStart + 1 : 0;
    const int32_t loopEndIndex = (loopEnd >= 0 && loopEnd < numPoints) ? loopEnd : numPoints - 1;
    // With five points, loop start 1 and loop end 3, the lead-in is segments 0 to 1 and one pass
    // is segments 2 to 3. Without a loop start the lead-in range is 0 to -1, which sums to 0.
    if (part == 1)
        return sumSegments(0, loopReturnIndex - 1, false);
    if (part == 2)
        return sumSegments(loopReturnIndex, loopEndIndex, false);
    return sumSegments(0, numPoints - 1, false);
}

double CNPointEnvelope::getLengthSamples()
{
    return sumSegments(0, numPoints - 1, true);
}

double CNPointEnvelope::sumSegments(int32_t first, int32_t last, bool timedOnly) const
{
    double total = 0.0;
    for (NPointNode* node = firstPoint; node; node = node->next) {
        const int32_t i = node->point.index;
        if (i < first || i > last)
            continue;
        if (timedOnly && !(node->point.timeMs > 0.0))
            continue;
        // A 10 ms segment at 44100 Hz and speed 2 moves 2/441 per step and adds 220.5 samples. A
        // zero-time segment adds just under one sample at speed 1 unless timedOnly skips it; at
        // speed 0 nothing is added, which avoids dividing by zero.
        const double step = node->rate * double(speed);
        if (step != 0.0)
            total += 1.0 / step;
    }
    return total;
}

void CNPointEnvelope::renumberAndUpdate()
{
    int32_t index = 0;
    for (NPointNode* node = firstPoint; node; node = node->next) {
        node->point.index = index++;
        updatePoint(node);
    }
}

NPointNode* CNPointEnvelope::makeNode(const NPoint& source) const
{
    NPointNode* node = new (std::nothrow) NPointNode{};
    if (!node)
        return nullptr;
    // The copied index is provisional, and the rate and levels stay 0 until the caller links the
    // node and renumbers the list.
    node->point = source;
    node->point.timeMs = clampTime(source.timeMs, minTime, maxTime);
    node->point.level = clampLow(source.level, minLevel, maxLevel);
    node->point.curve = clampLow(source.curve, minCurve, maxCurve);
    return node;
}

void CNPointEnvelope::linkAtEnd(NPointNode* node)
{
    node->prev = lastPoint;
    if (lastPoint)
        lastPoint->next = node;
    else
        firstPoint = node;
    lastPoint = node;
}

NPointNode* CNPointEnvelope::nodeAt(int32_t index) const
{
    NPointNode* node = firstPoint;
    for (int32_t i = 0; node && i < index; ++i)
        node = node->next;
    return node;
}

void CNPointEnvelope::relinkLoop()
{
    // Only an end beyond the list is unset. A start beyond it is kept and read as the first point,
    // so it can take effect once more points follow it.
    if (loopEnd >= numPoints)
        loopEnd = -1;
    NPointNode* loopReturn = (loopStart >= 0 && loopStart + 1 < numPoints) ? nodeAt(loopStart + 1) : firstPoint;
    NPointNode* loopEndNode = (loopEnd >= 0 && loopEnd < numPoints) ? nodeAt(loopEnd) : lastPoint;
    for (NPointNode* node = firstPoint; node; node = node->next) {
        node->loopReturn = loopReturn;
        node->loopEnd = loopEndNode;
    }
}

void CNPointEnvelope::reseatSustain()
{
    const int32_t index = loopEnd < 0 ? numPoints - 1 : loopEnd;
    NPointNode* node = (index >= 0 && index < numPoints) ? nodeAt(index) : nullptr;
    // The sustain point is the loop end in every mode, or the last point when no end is set; on an
    // empty list it is null.
    m_SustainPoint = node ? node : lastPoint;
}

// A state never handed out stays zero: whoever takes it triggers it first, which sets what
// this would.
void CNPointEnvelope::resetVoiceStatesToStart()
{
    const int32_t written = getWrittenVoiceStates();
    for (int32_t i = 0; i < written; ++i) {
        NPointVoiceState& state = m_VoiceStates[i];
        state.direction = 1.0f;
        state.releaseCountdown = -1;
        state.released = false;
        state.samplePosition = 0;
        state.segment = firstPoint;
        state.phase = 0.0;
        state.active = false;
    }
}

void CNPointEnvelope::zeroVoiceStates()
{
    const int32_t written = getWrittenVoiceStates();
    // The written mark is not lowered, so these states are still visited by later passes.
    for (int32_t i = 0; i < written; ++i)
        m_VoiceStates[i] = NPointVoiceState{};
}

void CNPointEnvelope::freeNodes()
{
    NPointNode* node = firstPoint;
    while (node) {
        // Read before the delete, which destroys the link. References held by play states and the
        // sustain point are left for the caller to clear.
        NPointNode* next = node->next;
        delete node;
        node = next;
    }
    firstPoint = nullptr;
    lastPoint = nullptr;
    numPoints = 0;
}

// Every play state and every release copy lets go of a node that is about to be freed. A voice
// on it moves back to the previous point, the built-in state on to the following one, and a
// release copy that leads into it leads on to the following point instead.
void CNPointEnvelope::detachFromNode(NPointNode* removed)
{
    // A release copy is held by value outside the list, so relinkLoop never reaches it and its
    // links have to be repaired here.
    auto repairCopy = [removed](NPointNode& copy) {
        if (copy.next == removed)
            copy.next = removed->next;
        if (copy.prev == removed)
            copy.prev = removed->prev;
        if (copy.loopReturn == removed)
            copy.loopReturn = nullptr;
        if (copy.loopEnd == removed)
            copy.loopEnd = nullptr;
    };
    const int32_t written = getWrittenVoiceStates();
    for (int32_t i = 0; i < written; ++i) {
        NPointVoiceState& state = m_VoiceStates[i];
        // Removing the first point leaves a voice on it without a segment, as there is no previous
        // one; the same happens to the built-in state when the last point goes.
        if (state.segment == removed)
            state.segment = removed->prev;
        repairCopy(state.releaseSegment);
    }
    if (m_BuiltInState.segment == removed)
        m_BuiltInState.segment = removed->next;
    repairCopy(m_BuiltInState.releaseSegment);
}

}  // namespace libFX
