/*
 * Turns live parameter movements into envelope points. record paces the values and hands them to
 * upsert, which files each in a 10-ms slot of a list sorted by key and clears what an earlier pass
 * left on the way. toEnvelope thins that list and rebuilds the envelope from it.
 * setLengthFromEnvelope has to come first, since record folds positions by that length and both
 * place the end point with it.
 */
#include "libFX/CValueRecorder.h"

#include <algorithm>
#include <cmath>

#include "CORE/TickCount.h"
#include "libFX/CNPointEnvelope.h"

namespace libFX {

namespace {

constexpr uint64_t kPaceMs = 10;
constexpr uint64_t kBridgePauseMs = 19;
constexpr double kSlotMs = 10.0;
// In value per millisecond, so over one 10-ms slot it amounts to 0.0021.
constexpr float kSlopeTolerance = 0.00021f;
// Room for a recording of about 40 s of envelope time before the list has to grow.
constexpr size_t kReservedEntries = 4096;

using Core::Threads::ScopedLock;

}  // namespace

CValueRecorder::CValueRecorder()
{
    Core::Threads::create_lock(lock);
    entries.reserve(kReservedEntries);
}

CValueRecorder::~CValueRecorder() { Core::Threads::destroy_lock(lock); }

// Negative or undefined times fall into the first slot.
uint64_t CValueRecorder::keyFor(double timeMs)
{
    const double slot = std::trunc(timeMs / kSlotMs);
    return slot > 0.0 ? static_cast<uint64_t>(slot) : 0;
}

// The lengths and the list's capacity survive, so recording can start again without another
// setLengthFromEnvelope. The emptied list makes the next accepted record call set both ends anew.
void CValueRecorder::clear()
{
    ScopedLock guard(&lock);
    entries.clear();
    lastTick = 0;
    lastKey = 0;
    lastValue = 0.0f;
}

bool CValueRecorder::isEmpty()
{
    ScopedLock guard(&lock);
    return entries.empty();
}

std::vector<TimedValue> CValueRecorder::copyEntries()
{
    ScopedLock guard(&lock);
    return std::vector<TimedValue>(entries.begin(), entries.end());
}

void CValueRecorder::setLengthFromEnvelope(float value, CNPointEnvelope& envelope)
{
    lastValue = value;
    lengthSamples = envelope.getLengthSamples();
    lengthMs = std::trunc(std::trunc(lengthSamples) / kEngineRate * 1000.0);
    // One entry per 10-ms slot: reserve here so that recording does not allocate.
    const size_t needed = static_cast<size_t>(std::max(0.0, lengthMs) / kSlotMs) + 16;
    ScopedLock guard(&lock);
    if (entries.capacity() < needed)
        entries.reserve(needed);
}

void CValueRecorder::record(int32_t voice, CNPointEnvelope& envelope, float value)
{
    // A voice the envelope does not have gives no position to record at.
    if (voice < 0 || voice >= envelope.getNumVoiceStates())
        return;
    const uint64_t now = Merra::getTickCount();
    const uint64_t elapsed = now - lastTick;  // a wrapped tick gives a huge value: accepted
    if (elapsed < kPaceMs) {
        pendingValue = value;
        return;
    }
    lastTick = now;
    const double speed = envelope.speed;

    // The first accepted call gives the list a start and an end at its value. Setting pendingValue
    // as well keeps a value offered before a clear out of the bridge point below.
    if (isEmpty()) {
        upsert(0.0, value);
        upsert(lengthMs * speed, value);
        pendingValue = lastValue = value;
    }

    const double position = envelope.getVoiceState(voice)->samplePosition;
    // A position past the length is folded back: 110250 samples in a length of 88200 become 22050,
    // which at speed 1 is 500 ms.
    const double p = lengthSamples > 0.0 ? std::fmod(position, lengthSamples) : position;
    const double t = speed * p / kEngineRate * 1000.0;
    // A bridge point carries the last value offered during a pause.
    if (elapsed > kBridgePauseMs && t > kSlotMs)
        upsert(t - kSlotMs, pendingValue);
    upsert(t, value);
    pendingValue = value;
}

void CValueRecorder::upsert(double timeMs, float value)
{
    const uint64_t key = keyFor(timeMs);
    ScopedLock guard(&lock);
    auto it = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const TimedValue& entry, uint64_t k) { return entry.key < k; });
    // An entry already in the slot is overwritten, time included, which keeps keys unique and the
    // order intact.
    if (it != entries.end() && it->key == key) {
        it->timeMs = timeMs;
        it->value = value;
    } else {
        entries.insert(it, TimedValue{key, timeMs, value});
    }
    eraseBetween(lastKey, key);
    lastKey = key;
}

// Removes what the previous pass left between the last position (a) and the current one (b).
void CValueRecorder::eraseBetween(uint64_t a, uint64_t b)
{
    if (entries.size() < 4 || a == kNoKey)
        return;
    auto firstWithKey = [this](uint64_t key) {
        return std::find_if(entries.begin(), entries.end(), [key](const TimedValue& e) { return e.key == key; });
    };
    // In a list starting at slot 0, with a at 198 and b at 2, the first entry takes the value from
    // slot 198 and slot 1 is then erased. When b is itself the first entry, it keeps its new value
    // and nothing is erased.
    if (b < a) {
        // The position wrapped back to the start.
        const auto fromA = firstWithKey(a);
        const auto atB = firstWithKey(b);
        if (fromA == entries.end() || atB == entries.end())
            return;
        if (atB != entries.begin())
            entries.front().value = fromA->value;
        a = entries.front().key;
    }
    // Both ends stay and only entries strictly between them go: from 10 to 13, slots 11 and 12 are
    // erased.
    if (a < b) {
        const auto fromA = firstWithKey(a);
        if (fromA == entries.end())
            return;
        const auto atB = firstWithKey(b);
        if (atB > fromA + 1)
            entries.erase(fromA + 1, atB);
    }
}

// Signed, so that a turn of direction is never mistaken for a straight line.
float CValueRecorder::slope(const TimedValue& a, const TimedValue& b)
{
    const float dt = static_cast<float>(b.timeMs - a.timeMs);
    if (!(dt > 0.0f))
        return 0.0f;
    return (b.value - a.value) / dt;
}

// The slope from e1 to ek may exceed s1 by less than the tolerance but not fall below it: for s1 =
// 0.001, a slope of 0.0011 extends the run and 0.0009 ends it.
bool CValueRecorder::extendsRun(float s1, const TimedValue& e1, const TimedValue& ek)
{
    const float difference = s1 - slope(e1, ek);
    return std::fabs(difference) < kSlopeTolerance && difference <= 0.0f;
}

void CValueRecorder::thin()
{
    auto sameMillis = [](const TimedValue& a, const TimedValue& b) {
        return std::trunc(1000.0f * a.value) == std::trunc(1000.0f * b.value);
    };
    size_t i0 = 0;
    while (entries.size() > 2 && i0 + 2 < entries.size()) {
        const size_t i1 = i0 + 1;
        const size_t i2 = i0 + 2;
        const float s1 = slope(entries[i0], entries[i1]);
        const float s2 = slope(entries[i1], entries[i2]);
        size_t n = 0;
        if (std::fabs(s1 - s2) < kSlopeTolerance) {
            size_t stop = i2;
            while (stop < entries.size() && extendsRun(s1, entries[i1], entries[stop]))
                ++stop;
            // The run's last entry, stop - 1, survives: with i1 = 1 and stop = 5, n is 3 and
            // entries 1 to 3 go.
            n = stop - i1 - 1;
        }
        if (n >= 1) {
            entries.erase(entries.begin() + long(i1), entries.begin() + long(i1 + n));
            ++i0;
        } else if (sameMillis(entries[i0], entries[i1]) && sameMillis(entries[i1], entries[i2])) {
            // i0 stays put, so the rest of a plateau is measured against the same first entry.
            entries.erase(entries.begin() + long(i1));
        } else {
            ++i0;
        }
    }
}

void CValueRecorder::toEnvelope(CNPointEnvelope& envelope)
{
    std::vector<TimedValue> recording;
    {
        ScopedLock guard(&lock);
        // An empty recorder must return before clearPoints, or the envelope would lose its points.
        if (entries.empty())
            return;
    }
    envelope.clearPoints();

    const double end = lengthMs * envelope.speed;
    float lastEntryValue;
    double lastEntryTime;
    {
        ScopedLock guard(&lock);
        lastEntryValue = entries.back().value;
        lastEntryTime = entries.back().timeMs;
    }
    if (lastEntryTime < end) {
        // With no last key eraseBetween returns at once; otherwise adding the end point would
        // erase the entries between the last recorded position and the end.
        lastKey = kNoKey;
        upsert(end, lastEntryValue);
    }
    {
        ScopedLock guard(&lock);
        thin();
        recording.assign(entries.begin(), entries.end());
    }

    // The envelope's own lock (often the processing lock) is taken only after ours is released.
    double previous = 0.0;
    for (const TimedValue& entry : recording) {
        if (entry.timeMs == 0.0) {
            envelope.startLevel = entry.value;
            envelope.updateAllPoints();
            continue;
        }
        NPoint point;
        // A point holds the time since the previous one: entries at 500 and 800 ms give 500 and
        // 300.
        point.timeMs = static_cast<float>(entry.timeMs - previous);
        point.level = entry.value;
        envelope.insertPoint(-1, point);
        previous = entry.timeMs;
    }
    envelope.setLoopStartPoint(-1);
    envelope.setLoopEndPoint(-1);
    envelope.updateAllPoints();
}

}  // namespace libFX
