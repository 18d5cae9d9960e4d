#pragma once

#include <cstdint>

// One line of an inversion table: five offsets for notes 1..5, then two values the arpeggiator
// reads.
using InversionLine = int32_t[7];
// Eight lines: 0 and 4 neutral, 1..3 the upward steps, 5..7 the downward steps.
using InversionTable = InversionLine[8];

class CChord;

// The notes of a chord with the inversion table of its type: what the arpeggiators shift,
// transpose and print.
class CChordNotes {
public:
    static constexpr int32_t kMaxNotes = 16;

    // The notes and, when asked, their count.
    const int32_t* getNotes(int32_t* count = nullptr) const;
    int32_t getNoteCount() const { return noteCount_; }
    int32_t getNote(int32_t i) const { return i >= 0 && i < noteCount_ ? notes_[i] : 0; }
    const InversionTable* getInversionTable() const { return inversions_; }

    // Adds k to every note, then sorts them ascending.
    void transpose(int32_t k);
    void sortNotes();
    // s (clamped to -3..3) picks line s upwards or line 4 + |s| downwards, whose offsets go to
    // notes 1..5; returns the line applied (a neutral line for 0 or without a table).
    const int32_t* shiftOctave(int32_t s);
    // Note names separated by the separator byte (none when 0), zero-terminated, cut to capacity.
    void printNotes(char* buffer, int32_t capacity, char separator, const char* const* nameTable) const;

    // The chord of the named type on key (any int; its pitch class names the root); the empty
    // chord for a name not in the table.
    static CChord parseChordName(const char* typeName, int32_t key);

protected:
    int32_t notes_[kMaxNotes] = {};
    int32_t noteCount_ = 0;
    const InversionTable* inversions_ = nullptr;
};

// A recognised or named chord: names, notes, an id shared by every spelling of the same chord,
// its quality and how many keys the recognition looked at. Fixed storage: it is copied on the
// audio thread.
class CChord : public CChordNotes {
public:
    static constexpr int32_t kNameCapacity = 32;
    static constexpr int32_t kEmptyId = 5381;

    CChord();
    CChord(int32_t keysLookedAt, int32_t noteCount, const int32_t* notes, const char* fullName,
           const char* shortName, int32_t quality, const InversionTable* inversions);

    void assign(const CChord& other) { *this = other; }
    int32_t getChordId() const { return chordId_; }
    const char* getFullName() const { return fullName_; }
    const char* getShortName() const { return shortName_; }
    // 1 major, 2 minor, 0 for the empty chord.
    int32_t getQuality() const { return quality_; }
    int32_t getKeysLookedAt() const { return keysLookedAt_; }
    bool isEmpty() const { return noteCount_ == 0 && fullName_[0] == 0; }

    // djb2 over the lower-cased text, in 32-bit arithmetic.
    static int32_t computeId(const char* name);

private:
    char fullName_[kNameCapacity] = {};
    char shortName_[kNameCapacity] = {};
    int32_t chordId_ = kEmptyId;
    int32_t quality_ = 0;
    int32_t keysLookedAt_ = 0;
};
