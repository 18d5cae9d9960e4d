#include "libFX/CNPointEnvelope.h"

#include <climits>
#include <cmath>

#include "source/engine/dsp/PhaseRun.h"

// Playback of the envelope's play states, on the audio thread. Nothing here locks: the owner
// keeps edits out by holding the envelope's lock for the whole block.

namespace libFX {

namespace {

inline bool hasTime(const NPointNode* node)
{
    return node->point.timeMs > 0.0;
}

// Sample positions are 32-bit; a state that runs for days wraps instead of overflowing.
inline void advancePosition(NPointVoiceState& state, int32_t steps)
{
    state.samplePosition = int32_t(uint32_t(state.samplePosition) + uint32_t(steps));
}

inline int32_t toSamplePosition(double position)
{
    if (!(position > 0.0))
        return 0;
    return position >= double(INT32_MAX) ? INT32_MAX : int32_t(position);
}

inline float forwardPosition(const NPointVoiceState& state)
{
    return float(state.direction > 0.0f ? state.phase : 1.0 - state.phase);
}

inline float segmentLevel(const NPointNode& node, float w)
{
    return node.startLevel + CNPointEnvelope::curveShape(w, node.curve) * node.levelChange;
}

// A state parked at 1 on a last segment that ends the run: each step would overshoot, find no
// next point and park at 1 again. Moves such a state on by steps in one go.
inline bool skipParked(const CNPointEnvelope& envelope, NPointVoiceState& state, int32_t steps)
{
    const NPointNode* segment = state.segment;
    if (steps <= 0 || !segment || envelope.timedRelease || state.phase != 1.0 || segment->next)
        return false;
    const int32_t rule = state.released ? int32_t(CNPointEnvelope::kModeOneShot) : envelope.mode;
    const bool sustainRule = rule == CNPointEnvelope::kModeSustain || rule == CNPointEnvelope::kModeSustainReleaseJump;
    const bool oneShotEnd =
        rule == CNPointEnvelope::kModeOneShot || (sustainRule && segment != envelope.getSustainPoint());
    if (!oneShotEnd || !(double(envelope.speed) * segment->rate >= 0.0))
        return false;
    advancePosition(state, steps);
    state.direction = 1.0f;
    state.active = false;
    return true;
}

}  // namespace

float CNPointEnvelope::curveShape(float w, float curve)
{
    // Outside the segment the formula has a pole; positions there read the nearest end.
    if (!(w > 0.0f))
        w = 0.0f;
    else if (w > 1.0f)
        w = 1.0f;
    if (curve < 0.0f)
        return (1.0f - curve) * w / (1.0f - curve * w);
    return 1.0f - (1.0f - w) * (curve + 1.0f) / ((1.0f - w) * curve + 1.0f);
}

void CNPointEnvelope::trigger(double offset)
{
    triggerVoice(&m_BuiltInState, offset);
}

void CNPointEnvelope::triggerVoice(NPointVoiceState* voice, double offset)
{
    NPointVoiceState& state = *voice;
    state.direction = 1.0f;
    state.releaseCountdown = -1;
    state.released = false;
    state.active = true;
    state.samplePosition = toSamplePosition(offset);
    state.segment = firstPoint;
    state.phase = 0.0;
    if (offset > 0.0)
        placeState(state, offset, measureLength(1), foldLoopLength());
}

float CNPointEnvelope::tickVoice(NPointVoiceState* voice)
{
    NPointVoiceState& state = *voice;
    if (!state.segment)
        return restingLevel();
    // The step finds no next point and reports the last one's level.
    if (skipParked(*this, state, 1))
        return state.segment->point.level;
    const NPointNode* segment = state.segment;
    const float level = segmentLevel(*segment, forwardPosition(state));
    state.phase += double(speed) * segment->rate;
    advancePosition(state, 1);
    countDownTimedRelease(voice);
    if (state.phase < 1.0)
        return level;
    return finishSegment(state, level);
}

void CNPointEnvelope::countDownTimedRelease(NPointVoiceState* voice)
{
    if (!timedRelease)
        return;
    NPointVoiceState& state = *voice;
    if (state.releaseCountdown == 0) {
        state.releaseCountdown = -1;
        releaseVoice(voice);
    } else if (state.releaseCountdown > 0) {
        --state.releaseCountdown;
    }
}

void CNPointEnvelope::stepVoice(NPointVoiceState* voice)
{
    NPointVoiceState& state = *voice;
    if (!state.segment)
        return;
    state.phase += double(speed) * state.segment->rate;
    advancePosition(state, 1);
    countDownTimedRelease(voice);
    if (state.phase >= 1.0)
        finishSegment(state, 0.0f);
}

void CNPointEnvelope::stepVoiceRun(NPointVoiceState* voice, int32_t steps)
{
    NPointVoiceState& state = *voice;
    if (skipParked(*this, state, steps))
        return;
    if (timedRelease) {
        for (int32_t i = 0; i < steps; ++i)
            stepVoice(voice);
        return;
    }
    // stepVoice's steps with the phase in a register: one segment's run at a time, its end
    // handed over exactly where stepVoice hands it over.
    while (steps > 0 && state.segment) {
        const double increment = double(speed) * state.segment->rate;
        double phase = state.phase;
        int32_t left = steps;
        const bool ended = PhaseRun::advanceToOne<PhaseRun::End::kAtOne>(phase, increment, left);
        const int32_t taken = steps - left;
        state.phase = phase;
        advancePosition(state, taken);
        steps -= taken;
        if (ended)
            finishSegment(state, 0.0f);
    }
}

float CNPointEnvelope::tickVoiceTimed(NPointVoiceState* voice, int32_t steps)
{
    NPointVoiceState& state = *voice;
    const float first = tickVoice(voice);
    if (steps < 2 || !state.segment)
        return first;
    const double step = double(speed) * state.segment->rate;
    const double entered = state.phase;
    const int32_t middle = steps - 2;
    // A release is due inside the middle steps when the countdown runs out before their end.
    const bool releaseDue = timedRelease && state.releaseCountdown >= 0 && state.releaseCountdown < middle;
    float last = first;
    if (entered + double(steps - 1) * step <= 1.0 && !releaseDue) {
        state.phase += double(middle) * step;
        advancePosition(state, middle);
        if (timedRelease && state.releaseCountdown > 0)
            state.releaseCountdown -= middle;
        last = tickVoice(voice);
    } else {
        for (int32_t i = 1; i < steps; ++i)
            last = tickVoice(voice);
    }
    // A run whose first step started a segment reports that segment's entry.
    return entered <= step ? first : last;
}

void CNPointEnvelope::releaseVoice(NPointVoiceState* voice)
{
    NPointNode* sustain = m_SustainPoint;
    if (!sustain)
        return;
    NPointVoiceState& state = *voice;
    state.released = true;
    state.direction = 1.0f;
    const float current = state.segment ? segmentLevel(*state.segment, float(state.phase)) : 0.0f;

    NPointNode* source = sustain->next ? sustain->next : sustain;
    bool found = false;
    if (mode == kModeSustainReleaseJump) {
        for (NPointNode* node = source; node; node = node->next) {
            const float a = node->startLevel;
            const float b = node->startLevel + node->levelChange;
            const float low = a < b ? a : b;
            const float high = a < b ? b : a;
            if (current >= low && current <= high) {
                source = node;
                found = true;
                break;
            }
        }
    }

    NPointNode& copy = state.releaseSegment;
    copy = *source;
    NPoint& point = copy.point;
    if (!(point.timeMs >= minTime))
        point.timeMs = minTime;
    else if (point.timeMs > maxTime)
        point.timeMs = maxTime;
    point.level = point.level < minLevel ? minLevel : (point.level > maxLevel ? maxLevel : point.level);
    point.curve = point.curve < minCurve ? minCurve : (point.curve > maxCurve ? maxCurve : point.curve);
    copy.rate = (point.timeMs > 0.0 && source != sustain) ? 1.0 / (double(sampleRate) * 0.001 * point.timeMs) : 1.1;
    copy.curve = point.curve;
    state.segment = &copy;
    state.phase = 0.0;

    if (!found) {
        // Glide from wherever the state was to the source point's level.
        copy.startLevel = current;
        copy.levelChange = point.level - current;
        return;
    }
    // Continue inside the found segment exactly at the current level: invert the shape.
    const double s = copy.startLevel;
    const double d = copy.levelChange;
    const double v = copy.curve;
    const double e = double(current) - s;
    double r = 0.0;
    if (!(v == 0.0 && d == 0.0))
        r = v > 0.0 ? e * (1.0 + v) / (d + e * v) : e / (d - v * (d - e));
    // A flat segment gives 0 / 0; it is entered at its start.
    if (!(r > 0.0))
        r = 0.0;
    else if (r > 1.0)
        r = 1.0;
    state.phase = r;
}

void CNPointEnvelope::setVoiceReleaseCountdown(NPointVoiceState* voice, int32_t steps)
{
    if (timedRelease)
        voice->releaseCountdown = steps;
}

void CNPointEnvelope::seekVoice(double position, NPointVoiceState* voice)
{
    if (voice->released)
        return;
    placeState(*voice, position, measureLength(1), foldLoopLength());
}

void CNPointEnvelope::getVoicePosition(NPointVoiceState* voice, int32_t* index, float* position)
{
    if (!voice->segment) {
        *index = -1;
        *position = -1.0f;
        return;
    }
    *index = voice->segment->point.index;
    *position = forwardPosition(*voice);
}

void CNPointEnvelope::resyncStates()
{
    if (!looping)
        return;  // placement leaves non-looping states on their segment and phase
    const double leadIn = measureLength(1);
    const double loopLength = foldLoopLength();
    const int32_t written = getWrittenVoiceStates();
    for (int32_t i = 0; i < written; ++i) {
        NPointVoiceState& state = m_VoiceStates[i];
        if (state.active && !state.released)
            placeState(state, double(state.samplePosition), leadIn, loopLength);
    }
    if (!m_BuiltInState.released)
        placeState(m_BuiltInState, double(m_BuiltInState.samplePosition), leadIn, loopLength);
}

// placeState leaves a state at position 0 or below where it is.
bool CNPointEnvelope::placesStatesAgain() const
{
    if (!looping)
        return false;
    auto placed = [](const NPointVoiceState& state) { return !state.released && state.samplePosition > 0; };
    if (placed(m_BuiltInState))
        return true;
    const int32_t written = getWrittenVoiceStates();
    for (int32_t i = 0; i < written; ++i)
        if (m_VoiceStates[i].active && placed(m_VoiceStates[i]))
            return true;
    return false;
}

// The period with which positions fold: one pass through the loop, there and back in ping-pong.
double CNPointEnvelope::foldLoopLength()
{
    const double pass = measureLength(2);
    const int32_t rule = mode & ~kTimedReleaseBit;
    return rule == kModePingPong ? 2.0 * pass : pass;
}

void CNPointEnvelope::placeState(NPointVoiceState& state, double position, double leadIn, double loopLength)
{
    if (!(loopLength > 0.0))
        return;
    double f = position <= leadIn ? position : leadIn + std::fmod(position - leadIn, loopLength);
    if (!looping || !(std::trunc(position) > 0.0))
        return;
    state.samplePosition = toSamplePosition(f);
    state.segment = firstPoint;
    if (!state.segment)
        return;
    state.direction = 1.0f;
    double length = segmentSteps(*state.segment);
    while (f > length) {
        f -= length;
        if (moveOn(state) != SegmentEnd::kMoved)
            break;
        length = segmentSteps(*state.segment);
    }
    state.phase = f > length ? 1.0 : f / length;
}

double CNPointEnvelope::segmentSteps(const NPointNode& node) const
{
    const double length = std::trunc(1.0 / (double(speed) * node.rate));
    return length > 1.0 ? length : 1.0;
}

// The segment-end rule of the mode (one-shot once released). Moves the state to its next
// segment, or holds it, or stops it on the point where the run ends.
CNPointEnvelope::SegmentEnd CNPointEnvelope::moveOn(NPointVoiceState& state)
{
    NPointNode* x = state.segment;
    const int32_t rule = state.released ? int32_t(kModeOneShot) : mode;
    switch (rule) {
    case kModeSustain:
    case kModeSustainReleaseJump:
        if (x == m_SustainPoint)
            return SegmentEnd::kHold;
        [[fallthrough]];
    case kModeOneShot: {
        state.direction = 1.0f;
        if (!x->next) {
            state.active = false;
            return SegmentEnd::kStopped;
        }
        NPointNode* next = x->next;
        while (next && !hasTime(next))
            next = next->next;
        if (!next) {
            state.segment = x->next;
            state.active = false;
            return SegmentEnd::kStopped;
        }
        state.segment = next;
        return SegmentEnd::kMoved;
    }
    case kModeLoop:
    case kModeLoopRelease: {
        state.direction = 1.0f;
        if (x == x->loopEnd) {
            state.segment = x->loopReturn;
        } else if (!x->next) {
            state.segment = firstPoint;
        } else {
            NPointNode* next = x->next;
            while (next && !hasTime(next)) {
                if (next == next->loopEnd) {
                    next = next->loopReturn;
                    break;
                }
                next = next->next;
            }
            state.segment = next ? next : x->next;
        }
        return SegmentEnd::kMoved;
    }
    case kModePingPong:
    case kModePingPongRelease: {
        const bool forwards = state.direction > 0.0f;
        if ((forwards && x == x->loopEnd) || (!forwards && x == x->loopReturn)) {
            state.direction = -state.direction;
            return SegmentEnd::kMoved;
        }
        NPointNode* next = forwards ? x->next : x->prev;
        if (next)
            state.segment = next;
        return SegmentEnd::kMoved;
    }
    default:
        return SegmentEnd::kMoved;  // play the same segment again
    }
}

float CNPointEnvelope::finishSegment(NPointVoiceState& state, float level)
{
    const NPointNode* finished = state.segment;
    switch (moveOn(state)) {
    case SegmentEnd::kHold:
        state.phase = 1.0;
        return level;
    case SegmentEnd::kStopped:
        // Later steps keep returning this point's level.
        state.phase = 1.0;
        return state.segment->point.level;
    case SegmentEnd::kMoved:
        break;
    }
    // Carry the overshoot into the new segment, in its own time scale.
    state.phase -= std::floor(state.phase);
    const NPointNode* next = state.segment;
    if (hasTime(next))
        state.phase *= finished->point.timeMs / next->point.timeMs;
    return level;
}

float CNPointEnvelope::restingLevel() const
{
    return lastPoint ? lastPoint->point.level : startLevel;
}

}  // namespace libFX
