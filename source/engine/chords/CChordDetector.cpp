/*
 * Tracks which of the 128 MIDI keys are down and, when asked, names the chord they form. Presses
 * and releases only update the key table and its count; recognition reads that table, compares the
 * intervals above the bass with the rows of the type table, one inversion after another, and
 * passes the result to the chord function. The size of the last reported chord is kept between
 * calls and decides whether a lone key is reported; clearing resets it.
 */
#include "source/engine/chords/CChordDetector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "source/engine/chords/ChordTypeTable.h"

namespace {

// An insertion sort for the dozen intervals of a chord: no heap fallback, nothing to allocate.
// The intervals as bits: keys within an octave of the bass, the lowest moved up an octave per
// inversion, stay below 25 semitones, so one word holds them all.
uint64_t intervalSet(const int32_t* intervals, int32_t count)
{
    uint64_t set = 0;
    for (int32_t i = 0; i < count; ++i)
        set |= uint64_t(1) << intervals[i];
    return set;
}

// The range test comes first because shifting a 64-bit word by a negative count or by 64 and more
// is undefined.
bool inIntervalSet(uint64_t set, int32_t interval) { return interval >= 0 && interval < 64 && ((set >> interval) & 1u); }

void sortSmall(int32_t* values, int32_t count)
{
    for (int32_t i = 1; i < count; ++i) {
        const int32_t value = values[i];
        int32_t j = i;
        for (; j > 0 && values[j - 1] > value; --j)
            values[j] = values[j - 1];
        values[j] = value;
    }
}

}  // namespace

void CChordDetector::setFunctions(ChordFunction chordFunction, AllKeysUpFunction allKeysUp, void* context)
{
    chordFunction_ = chordFunction;
    allKeysUp_ = allKeysUp;
    context_ = context;
}

void CChordDetector::setDebugSink(DebugSink sink, void* context)
{
    debugSink_ = sink;
    debugContext_ = context;
}

void CChordDetector::pressKey(int32_t key)
{
    key &= 0x7F;
    // A repeated press must not count twice, or the count would never return to zero when the keys
    // go up.
    if (keys_[key])
        return;
    keys_[key] = 1;
    ++heldKeys_;
}

void CChordDetector::releaseKey(int32_t key)
{
    key &= 0x7F;
    if (!keys_[key])
        return;
    keys_[key] = 0;
    // Key and count are already updated when the callback runs, so it sees an empty keyboard.
    if (--heldKeys_ <= 0) {
        heldKeys_ = 0;
        if (allKeysUp_)
            allKeysUp_(context_);
    }
}

void CChordDetector::clear()
{
    // Drops the keys without calling allKeysUp_, unlike releasing the last one.
    std::memset(keys_, 0, sizeof(keys_));
    lastChordSize_ = 0;
    heldKeys_ = 0;
}

void CChordDetector::recognize(int32_t flags)
{
    int32_t collected[13];
    int32_t m = 0;
    for (int32_t k = 0; k < 128; ++k) {
        if (!keys_[k])
            continue;
        // A key a semitone above the bass or beyond its octave does not shape the chord.
        const int32_t above = m > 0 ? k - collected[0] : 0;
        if (m < 13 && (m == 0 || (above >= 2 && above <= 12)))
            collected[m++] = k;
        // Keys come in ascending order, so nothing after this one can lie within the bass's
        // octave.
        if (above > 12)
            break;
    }
    // Once a chord of two or more keys was reported, a lone key reports nothing. With no such
    // chord since clear(), it goes on and takes the major row set below.
    if (m < lastChordSize_ && m < 2) {
        if ((flags & kDebugFlag) && debugSink_) {
            char line[96];
            std::snprintf(line, sizeof(line), "num_nots: %i, num_firing: %i, 2-note exit check\n", int(m),
                          int(lastChordSize_));
            debugSink_(debugContext_, line);
        }
        return;
    }
    if (m == 0)
        return;

    int32_t rowIndex = ChordTypes::kMajorRow;
    int32_t inversion = 0;
    int32_t intervals[13] = {};
    if (m >= 2) {
        for (int32_t i = 0; i < m; ++i)
            intervals[i] = collected[i] - collected[0];
        int32_t bestScore = -1;
        int32_t bestRow = -1;
        bool exact = false;
        // Each pass treats the next collected key as the root. Keys 64, 67, 72 give 0 3 8, then 0
        // 5 9, then 0 4 7, so a row holding 0 4 7 matches at v = 2.
        for (int32_t v = 0; v < m && !exact; ++v) {
            const uint64_t present = intervalSet(intervals, m);
            for (int32_t r = 0; r < ChordTypes::kNumTypes; ++r) {
                const ChordType& type = ChordTypes::row(r);
                int32_t score = 0;
                for (int32_t j = 0; j < type.intervalCount; ++j)
                    score += inIntervalSet(present, type.intervals[j]) ? 1 : 0;
                // Exact means that the row and the keys hold the same intervals; the factor 10
                // lifts such a row above partial matches.
                if (score == m && score == type.intervalCount)
                    score *= 10;
                // Strictly greater, so among equal partial scores the earliest inversion and row
                // win.
                if (score > bestScore) {
                    bestScore = score;
                    bestRow = r;
                }
                if (score == 10 * m) {
                    exact = true;
                    inversion = v;
                    break;
                }
            }
            if (exact)
                break;
            // Moves the lowest key up an octave; sorting and subtracting the new lowest make the
            // intervals start at 0 again.
            intervals[0] += 12;
            sortSmall(intervals, m);
            const int32_t lowest = intervals[0];
            for (int32_t i = 0; i < m; ++i)
                intervals[i] -= lowest;
        }
        if (bestRow < 0)
            return;
        rowIndex = bestRow;
        // A partial match keeps its row but takes the bass as root, because the intervals have
        // been rotated past the pass that found it.
        if (!exact)
            inversion = 0;
    }
    if (!chordFunction_)
        return;
    const ChordType& type = ChordTypes::row(rowIndex);
    if (type.intervalCount <= 1)
        return;

    // After v steps the inversion's lowest interval belongs to collected key v; the last
    // inversion's root sits an octave above the bass.
    int32_t root = collected[inversion];
    // In the example above the root is 72 - 12 = 60, and the notes become 60, 64, 67.
    if (inversion > 0 && inversion == m - 1)
        root -= 12;
    int32_t notes[CChordNotes::kMaxNotes] = {};
    for (int32_t i = 0; i < type.intervalCount; ++i) {
        if (i >= m)
            notes[i] = root + type.intervals[i];  // a type with more intervals than keys collected
        else
            notes[i] = inversion == 0 ? collected[i] : root + intervals[i];
    }
    // The root can be negative here: keys 0, 4, 9 matched at the last inversion give 9 - 12 = -3,
    // which is pitch class 9.
    const int32_t pitchClass = ((root % 12) + 12) % 12;
    char fullName[CChord::kNameCapacity];
    char shortName[CChord::kNameCapacity];
    std::snprintf(fullName, sizeof(fullName), "%s%s", ChordTypes::kRootNames[pitchClass], type.name);
    std::snprintf(shortName, sizeof(shortName), "%s%s", ChordTypes::kRootNames[pitchClass],
                  ChordTypes::qualityText(type.quality));
    const CChord chord(m, type.intervalCount, notes, fullName, shortName, type.quality, type.inversions);
    // Stored before the call, so a clear() made inside the chord function is not overwritten.
    lastChordSize_ = uint8_t(std::min(type.intervalCount, m));
    chordFunction_(context_, chord);
}
