/*
 * Builds chord values in fixed arrays and changes their notes in place. A chord comes either from
 * given notes or from a type name and a key, where the type's intervals are first stored from 0
 * and then moved to the key. Transposing and inverting work on the stored notes, so repeated calls
 * add up, while the names and id stay as construction set them.
 */
#include "source/engine/chords/CChord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "source/engine/chords/ChordTypeTable.h"

namespace {

constexpr InversionLine kNeutralLine = {0, 0, 0, 0, 0, 0, 0};

void copyName(char* destination, const char* source)
{
    std::snprintf(destination, CChord::kNameCapacity, "%s", source ? source : "");
}

}  // namespace

const int32_t* CChordNotes::getNotes(int32_t* count) const
{
    if (count)
        *count = noteCount_;
    return notes_;
}

void CChordNotes::transpose(int32_t k)
{
    for (int32_t i = 0; i < noteCount_; ++i)
        notes_[i] += k;
    sortNotes();
}

void CChordNotes::sortNotes() { std::sort(notes_, notes_ + noteCount_); }

const int32_t* CChordNotes::shiftOctave(int32_t s)
{
    s = std::clamp(s, -3, 3);
    if (s == 0 || !inversions_)
        return kNeutralLine;
    const int32_t* line = (*inversions_)[s > 0 ? s : 4 - s];
    for (int32_t i = 0; i < 5 && i < noteCount_; ++i)
        notes_[i] += line[i];
    return line;
}

void CChordNotes::printNotes(char* buffer, int32_t capacity, char separator, const char* const* nameTable) const
{
    if (!buffer || capacity <= 0)
        return;
    int32_t at = 0;
    auto put = [&](char c) {
        // Keeps one byte free for the closing zero; characters that no longer fit are dropped.
        if (at < capacity - 1)
            buffer[at++] = c;
    };
    for (int32_t i = 0; i < noteCount_ && nameTable; ++i) {
        if (i > 0 && separator != 0)
            put(separator);
        // Adding 12 before the second remainder keeps negative notes inside the table: -1 gives
        // 11.
        const char* name = nameTable[((notes_[i] % 12) + 12) % 12];
        if (!name || !name[0])
            continue;
        put(name[0]);
        if (name[1] == '#')
            put('#');
    }
    buffer[at] = 0;
}

CChord CChordNotes::parseChordName(const char* typeName, int32_t key)
{
    const int32_t index = ChordTypes::find(typeName);
    if (index < 0)
        return CChord();
    const ChordType& type = ChordTypes::row(index);
    const int32_t pitchClass = ((key % 12) + 12) % 12;
    char fullName[CChord::kNameCapacity];
    std::snprintf(fullName, sizeof(fullName), "%s%s", ChordTypes::kLowerRootNames[pitchClass], type.name);
    CChord chord(0, type.intervalCount, type.intervals, fullName, ChordTypes::qualityText(type.quality), type.quality,
                 type.inversions);
    chord.transpose(key);
    return chord;
}

CChord::CChord() = default;

CChord::CChord(int32_t keysLookedAt, int32_t noteCount, const int32_t* notes, const char* fullName,
               const char* shortName, int32_t quality, const InversionTable* inversions)
    : chordId_(computeId(fullName)), quality_(quality), keysLookedAt_(keysLookedAt)
{
    // Null notes give a count of 0, so the copy below moves nothing; more than kMaxNotes are cut.
    noteCount_ = notes ? std::clamp(noteCount, 0, kMaxNotes) : 0;
    std::copy(notes, notes + noteCount_, notes_);
    inversions_ = inversions;
    copyName(fullName_, fullName);
    copyName(shortName_, shortName);
}

int32_t CChord::computeId(const char* name)
{
    // Unsigned arithmetic lets long names wrap without signed overflow. "A" and "a" both give 5381
    // * 33 + 97 = 177670; a null or empty name keeps kEmptyId.
    uint32_t id = uint32_t(kEmptyId);
    for (const char* c = name; c && *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        id = id * 33u + uint32_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    }
    return static_cast<int32_t>(id);
}
