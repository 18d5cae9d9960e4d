#include "source/game/objects/ChordDetection.h"

#include <algorithm>

#include "source/game/data/GameState.h"
#include "source/game/data/NoteNames.h"
#include "source/game/engine/WallClock.h"

namespace Zapfield {

namespace {

constexpr int kPatternCount = 4;
constexpr int kNever = -1;

// Semitones above the root, ascending, for three notes (rows 0 to 3) and four (rows 4 to 7);
// the row's index is also its entry in chordTypeNames.
constexpr int kChordPatterns[2 * kPatternCount][4] = {
    {0, 3, 7, kNever},        {0, 4, 7, kNever},        {kNever, kNever, kNever, kNever},
    {kNever, kNever, kNever, kNever}, {0, 4, 7, 10},    {0, 3, 7, 10},
    {0, 4, 7, 11},            {0, 3, 7, 11},
};

// Chosen per record: the layout may change between evaluations.
const std::string* noteNames()
{
    return GameState::getInstance().keyLayout == "US" ? noteNamesUS : noteNamesEU;
}

ChordPtr makeChord(std::string name, int root, int noteCount)
{
    auto chord = std::make_shared<Chord>();
    chord->name = std::move(name);
    chord->root = root;
    chord->noteCount = noteCount;
    return chord;
}

}  // namespace

ChordDetection::ChordDetection()
    : notes(kSlotCount, kEmptySlot), keyCount(0), windowStart(0), intervals{}, roots{}, matchedPattern{},
      matchCount{}, windowOpen(false), holdMode(false)
{
}

void ChordDetection::noteOn(unsigned char note)
{
    if (!holdMode && keyCount == 0) {
        windowStart = wallClockMs();
        windowOpen = true;
    }
    // A late key of a closed timed window is only counted: stored, it would be named with the
    // next group.
    const bool stores = holdMode || windowOpen;
    if (keyCount < kSlotCount && stores) {
        const auto pitchClass = static_cast<unsigned char>(note % 12);
        if (findSlot(pitchClass, keyCount) >= 0)
            return;
        notes[size_t(keyCount)] = pitchClass;
    }
    ++keyCount;
    if (holdMode)
        evaluate();
}

void ChordDetection::noteOff(unsigned char note)
{
    if (!holdMode) {
        if (windowOpen && wallClockMs() - windowStart < kWindowMs)
            evaluate();
        keyCount = 0;
        return;
    }
    const int slot = findSlot(static_cast<unsigned char>(note % 12), std::min(keyCount, kSlotCount));
    if (slot >= 0)
        notes[size_t(slot)] = kEmptySlot;
    sortNotes();
    const bool allUp = keyCount - 1 <= 0;
    keyCount = allUp ? 0 : keyCount - 1;
    if (onRelease)
        onRelease(allUp);
    evaluate();
}

void ChordDetection::onTimer(int ms)
{
    if (!holdMode && windowOpen && wallClockMs() - windowStart >= kWindowMs)
        evaluate();
    core2D::Object2D::onTimer(ms);
}

void ChordDetection::draw(IDrawCallback* callback, int ms) { core2D::Object2D::draw(callback, ms); }

int ChordDetection::getKeyCount() const { return keyCount; }

void ChordDetection::reset()
{
    keyCount = 0;
    windowOpen = false;
    windowStart = 0;
    clearNotes();
}

void ChordDetection::setHoldMode(bool on)
{
    holdMode = on;
    reset();
}

void ChordDetection::resetAll() { setHoldMode(false); }

void ChordDetection::clearNotes() { std::fill(notes.begin(), notes.end(), kEmptySlot); }

void ChordDetection::evaluate()
{
    windowOpen = false;
    sortNotes();
    results.clear();
    switch (keyCount) {
    case 1: appendNote(notes[0]); break;
    case 2: detectInterval(); break;
    case 3:
    case 4: detectChord(keyCount); break;
    default: break;
    }
    if (!holdMode)
        clearNotes();
    if (onChords)
        onChords(results);
}

void ChordDetection::sortNotes() { std::sort(notes.begin(), notes.end()); }

void ChordDetection::appendNote(unsigned char pitchClass)
{
    if (pitchClass == kEmptySlot)
        return;
    results.push_back(makeChord(noteNames()[pitchClass], pitchClass, 1));
}

void ChordDetection::detectInterval()
{
    const unsigned char low = notes[0];
    const unsigned char high = notes[1];
    if (low == kEmptySlot || high == kEmptySlot)
        return;
    const std::string* names = noteNames();
    results.push_back(makeChord(names[low] + "+" + names[high], low, 2));
    results.push_back(makeChord(names[high] + "+" + names[low], low, 2));
}

void ChordDetection::detectChord(int noteCount)
{
    // A row over an empty slot names nothing.
    const bool complete = std::none_of(notes.begin(), notes.begin() + noteCount,
                                       [](unsigned char slot) { return slot == kEmptySlot; });
    for (int r = 0; r < noteCount; ++r) {
        roots[r] = notes[size_t(r)];
        for (int k = 0; k < noteCount; ++k) {
            const int difference = int(notes[size_t(k)]) - int(notes[size_t(r)]);
            intervals[r][k] = difference < 0 ? difference + 12 : difference;
        }
        for (int turn = 0; turn < r; ++turn)
            rotateLeft(intervals[r], noteCount);
        matchedPattern[r] = kNever;
    }
    const int firstPattern = kPatternCount * (noteCount - 3);
    for (int p = 0; p < kPatternCount && complete; ++p) {
        const int* pattern = kChordPatterns[firstPattern + p];
        for (int r = 0; r < noteCount; ++r) {
            matchCount[r] = 0;
            for (int k = 0; k < noteCount; ++k)
                matchCount[r] += intervals[r][k] == pattern[k] ? 1 : 0;
            if (matchCount[r] == noteCount)
                matchedPattern[r] = p;
        }
    }
    const std::string* names = noteNames();
    bool named = false;
    for (int r = 0; r < noteCount; ++r) {
        if (matchedPattern[r] == kNever)
            continue;
        results.push_back(makeChord(names[roots[r]] + chordTypeNames[firstPattern + matchedPattern[r]], roots[r],
                                    noteCount));
        named = true;
    }
    if (!named)
        appendNote(notes[0]);
}

void ChordDetection::rotateLeft(int* values, int count)
{
    if (count < 2)
        return;
    std::rotate(values, values + 1, values + count);
}

int ChordDetection::findSlot(unsigned char pitchClass, int count) const
{
    for (int slot = 0; slot < count && slot < kSlotCount; ++slot)
        if (notes[size_t(slot)] == pitchClass)
            return slot;
    return -1;
}

}  // namespace Zapfield
