/*
 * Saves arpeggiator patterns into a CDataStore, loads them back, and checks the stored keys, the
 * defaults, the merging of duplicates and the bounds put on damaged data. A base folder holds the
 * pattern count, a folder below it for each pattern holds the event count and mode, and one below
 * that holds each event. The store has a current folder that lookups, writers and readers start
 * from, so the helpers and tests select it before each use. Two readers are covered: readPatterns
 * replaces the events of a sequence and merges duplicates, while the static readArpPattern appends
 * one stored pattern to a vector as plain values.
 */
#include "source/engine/arpeggiator/CArpSequence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/presets/StoredValue.h"
#include "support/engine/ArpTestOwner.h"

using enginetest::ArpTestOwner;

namespace {

constexpr const char* kBase = "arp/arp3/sequences";

std::string folder(int32_t pattern, int32_t event = -1)
{
    // folder(1, 0) gives "arp/arp3/sequences/pattern1/note 0"; with a negative event the name
    // stops at the pattern's own folder.
    std::string name = std::string(kBase) + "/pattern" + std::to_string(pattern);
    if (event >= 0)
        name += "/note " + std::to_string(event);
    return name;
}

// Lookups search the current folder's entries.
int32_t storedSequenceInt(Core::CDataStore& store, const std::string& folderName, const char* key)
{
    store.set_folder("%s", folderName.c_str());
    // The 4 asks for an entry of exactly that size, so a value stored with another width counts as
    // missing.
    const Core::CDataStore::Entry* entry = store.find_entry_in(folderName.c_str(), key, 4);
    // A missing entry fails the test but does not stop it, so the function still has to return
    // something: the null check below makes that 0.
    EXPECT_NE(entry, nullptr) << folderName << " " << key;
    int32_t value = 0;
    if (entry)
        std::memcpy(&value, entry->data(), 4);
    return value;
}

std::string storedText(Core::CDataStore& store, const std::string& folderName, const char* key)
{
    store.set_folder("%s", folderName.c_str());
    // A size of -1 accepts a text of any length. strnlen stops at the entry's size, so a text
    // stored without its terminating zero is not read past its end. A missing entry comes back as
    // an empty string, the same as a stored empty text.
    const Core::CDataStore::Entry* entry = store.find_entry_in(folderName.c_str(), key, -1);
    return entry ? std::string(reinterpret_cast<const char*>(entry->data()), strnlen(reinterpret_cast<const char*>(entry->data()), entry->size)) : std::string();
}

void write(CArpSequence& pattern, Core::CDataStore& store)
{
    // The pattern folders are made below the current folder, so the base has to be selected here
    // whatever folder the test used last.
    store.set_folder("%s", kBase);
    pattern.writePatterns(&store);
}

Core::CResult read(CArpSequence& pattern, Core::CDataStore& store)
{
    store.set_folder("%s", kBase);
    return pattern.readPatterns(&store);
}

std::vector<uint8_t> savedForm(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied out, so two stores can be compared as whole vectors, which covers the
    // order of entries as well as their values.
    return std::vector<uint8_t>(bytes, bytes + size);
}

// One stored event with the keys the readers ask for.
void putEvent(Core::CDataStore& store, int32_t pattern, int32_t event, float ppq, int32_t arpNote, int32_t arpOctave,
              const char* chord, float strum)
{
    // Several keys, among them note, strum_dir and sub_note, are left out, so the reader has to
    // supply them. The store stays in this event's folder afterwards, and a test that needs
    // another folder must select it.
    store.set_folder("%s", folder(pattern, event).c_str());
    putStoredFloat(&store, "ppq", ppq);
    putStoredFloat(&store, "length", 1.0f);
    putStoredFloat(&store, "velocity", 0.8f);
    putStoredInt(&store, "arp_note", arpNote);
    putStoredInt(&store, "arp_octave", arpOctave);
    putStoredFloat(&store, "strum_amount", strum);
    // A null chord leaves the key out altogether, which is not the same as storing an empty name.
    if (chord)
        putStoredString(&store, "chord", chord);
}

void putPatternHead(Core::CDataStore& store, int32_t pattern, int32_t events, const char* mode)
{
    // The pattern count in the base folder is not written here; without it the reader assumes four
    // patterns.
    store.set_folder("%s", folder(pattern).c_str());
    putStoredInt(&store, "num_events", events);
    if (mode)
        putStoredString(&store, "mode", mode);
}

TEST(CArpSequenceStorage, EmptyPatternsWriteFourHeadsAndNoEvents)
{
    ArpTestOwner owner;
    Core::CDataStore store;
    write(owner.pattern, store);
    EXPECT_EQ(storedSequenceInt(store, kBase, "num_pattern"), 4);
    for (int32_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(storedSequenceInt(store, folder(p), "num_events"), 0);
        EXPECT_EQ(storedText(store, folder(p), "mode"), "arp");
        // The event folder is selected first because the entry count is that of the current
        // folder.
        store.set_folder("%s", folder(p, 0).c_str());
        EXPECT_EQ(store.folder_entry_count(), 0);
    }
}

TEST(CArpSequenceStorage, EventsAreWrittenInListOrderWithTheirKeys)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    pattern.setMode(CMultiModeArpPattern::kChord);
    pattern.addEvent(1, 4.0, 0.5, 64, 0.5f);
    // Added second but expected as "note 0": a new event goes to the front of the list, and the
    // writer follows the list, not the positions or the order of adding.
    ArpPatternEvent* first = pattern.addEvent(1, 6.0, 1.5, 60, 0.25f);
    first->arp_note = 7;
    first->arp_octave = -2;
    first->arp_mutemask = 0x5;
    first->strum_amount = -0.5f;
    first->strum_dir = -1;
    first->sub_note = 1;
    first->sub_note_offset = -5;
    first->setChordName("min7");

    Core::CDataStore store;
    write(pattern, store);
    EXPECT_EQ(storedSequenceInt(store, folder(1), "num_events"), 2);
    // The mode belongs to the whole sequence, yet it is written into each pattern's head, also
    // where the pattern has no events.
    for (int32_t p = 0; p < 4; ++p)
        EXPECT_EQ(storedText(store, folder(p), "mode"), "sequence");

    const std::string e0 = folder(1, 0);
    store.set_folder("%s", e0.c_str());
    float value = 0.0f;
    std::memcpy(&value, store.find_entry_in(e0.c_str(), "ppq", 4)->data(), 4);
    // 6, 1.5 and -0.5 have exact binary forms, so the stored floats can be compared without a
    // tolerance.
    EXPECT_EQ(value, 6.0f);
    std::memcpy(&value, store.find_entry_in(e0.c_str(), "length", 4)->data(), 4);
    EXPECT_EQ(value, 1.5f);
    std::memcpy(&value, store.find_entry_in(e0.c_str(), "strum_amount", 4)->data(), 4);
    EXPECT_EQ(value, -0.5f);
    EXPECT_EQ(storedSequenceInt(store, e0, "note"), 60);
    EXPECT_EQ(storedSequenceInt(store, e0, "arp_note"), 7);
    EXPECT_EQ(storedSequenceInt(store, e0, "arp_octave"), -2);
    EXPECT_EQ(storedSequenceInt(store, e0, "arp_mutemask"), 5);
    EXPECT_EQ(storedSequenceInt(store, e0, "strum_dir"), -1);
    EXPECT_EQ(storedSequenceInt(store, e0, "sub_note"), 1);
    EXPECT_EQ(storedSequenceInt(store, e0, "sub_note_offset"), -5);
    EXPECT_EQ(storedText(store, e0, "chord"), "min7");
    EXPECT_EQ(storedSequenceInt(store, folder(1, 1), "note"), 64);
    // This event was given no chord name and is stored with the "maj" that a new event starts
    // with.
    EXPECT_EQ(storedText(store, folder(1, 1), "chord"), "maj");
}

TEST(CArpSequenceStorage, WriteReadWriteGivesTheSameStore)
{
    ArpTestOwner source;
    CMultiModeArpPattern& pattern = source.pattern;
    pattern.setMode(CMultiModeArpPattern::kChord);
    // The patterns hold 3, 4, 5 and 6 events, so a mix-up between patterns would change the
    // counts. The positions within a pattern differ, which keeps the reader from merging events.
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t e = 0; e < 3 + p; ++e) {
            // The note is what its parts give, as the editor keeps it; "note" is not read back.
            const int32_t arpNote = (5 * e) % 12;
            const int32_t arpOctave = e % 3 - 1;
            // For e = 3 the parts are 15 % 12 = 3 and octave -1, so the note is 3 - 12 = -9. A
            // note that did not match its parts would come back changed and the second save would
            // differ.
            ArpPatternEvent* event = pattern.addEvent(p, 0.5 * e + p, 0.25 * (e + 1), arpNote + 12 * arpOctave, 0.1f * (e + 1));
            event->arp_note = arpNote;
            event->arp_octave = arpOctave;
            event->arp_mutemask = static_cast<uint32_t>(e);
            event->strum_amount = 0.125f * e - 0.25f;
            event->strum_dir = e % 2 ? -1 : 1;
            event->sub_note = e % 2;
            event->sub_note_offset = -e;
            // The event with e = 1 stores an empty name, which must come back empty and not turn
            // into the default "maj".
            event->setChordName(e == 1 ? "" : (e % 2 ? "dim" : "m7b5"));
        }
    Core::CDataStore first;
    write(pattern, first);

    ArpTestOwner target;
    Core::CDataStore again;
    ASSERT_EQ(read(target.pattern, first).code, 0);
    EXPECT_EQ(target.pattern.getMode(), CMultiModeArpPattern::kChord);
    write(target.pattern, again);
    // Equal bytes also need equal list order. New events go to the front, so a reader that just
    // added them in stored order would reverse each pattern.
    EXPECT_EQ(savedForm(again), savedForm(first));
}

TEST(CArpSequenceStorage, ReadTakesNoteFromItsPartsAndDefaultsWhatIsMissing)
{
    Core::CDataStore store;
    store.set_folder("%s", kBase);
    putPatternHead(store, 0, 2, "chord");
    putEvent(store, 0, 0, 2.0f, 4, -1, nullptr, 0.0f);
    store.set_folder("%s", folder(0, 0).c_str());
    putStoredInt(&store, "note", 99);      // ignored
    putStoredInt(&store, "strum_dir", 0);  // read as 1
    store.set_folder("%s", folder(0, 1).c_str());
    // The second event has this one key, so its other fields show what the reader fills in. Any
    // value but 0 counts as on: 7 is read as 1.
    putStoredInt(&store, "sub_note", 7);

    ArpTestOwner owner;
    ASSERT_EQ(read(owner.pattern, store).code, 0);
    EXPECT_EQ(owner.pattern.getMode(), CMultiModeArpPattern::kDirect);
    const CArpSequence::EventList& list = owner.pattern.getEvents(0);
    ASSERT_EQ(list.size(), 2u);
    const ArpPatternEvent& stored = *list[0];
    // 4 + 12 x -1 = -8; the stored 99 plays no part.
    EXPECT_EQ(stored.note, -8);
    EXPECT_EQ(stored.arp_note, 4);
    EXPECT_EQ(stored.arp_octave, -1);
    EXPECT_EQ(stored.strum_dir, 1);
    // An absent chord reads as an empty name, not as the new event's "maj".
    EXPECT_STREQ(stored.chord, "");
    EXPECT_EQ(stored.ppq, 2.0f);
    // The snapped position is not stored; it is worked out when the event is put into the
    // sequence.
    EXPECT_FLOAT_EQ(stored.snappedPpq, 2.0f);

    const ArpPatternEvent& bare = *list[1];
    EXPECT_EQ(bare.note, 0);
    EXPECT_EQ(bare.ppq, 0.0f);
    // The fallbacks for missing numbers are zeros, so a damaged event loads with no length and no
    // velocity instead of being dropped.
    EXPECT_EQ(bare.length, 0.0f);
    EXPECT_EQ(bare.velocity, 0.0f);
    EXPECT_EQ(bare.sub_note, 1);
    EXPECT_EQ(bare.strum_dir, 1);
}

TEST(CArpSequenceStorage, ModeTextsMatchExactly)
{
    struct Row {
        const char* text;
        int32_t mode;
    };
    // The match covers case and the whole text: "Chord" and "chords" both fall back to mode 0,
    // just like a missing text.
    const Row rows[] = {{"arp", 0}, {"chord", 1}, {"sequence", 2}, {"Chord", 0}, {"chords", 0}, {nullptr, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "missing");
        Core::CDataStore store;
        putPatternHead(store, 0, 0, row.text);
        ArpTestOwner owner;
        owner.pattern.setMode(2);
        // Starting from a different mode shows that the read set it. Had the pattern already been
        // in the expected mode, a read that left it alone would pass too.
        owner.pattern.setMode(row.mode == 2 ? 1 : 2);  // anything but the expected mode
        ASSERT_EQ(read(owner.pattern, store).code, 0);
        EXPECT_EQ(owner.pattern.getMode(), row.mode);
    }
}

TEST(CArpSequenceStorage, PatternCountAndEmptyFolders)
{
    struct Row {
        const char* name;
        bool storeCount;
        int32_t count;
        std::vector<size_t> sizes;
    };
    const Row rows[] = {
        {"two patterns", true, 2, {1, 1, 0, 0}},
        {"missing count reads four", false, 0, {1, 1, 1, 1}},
        {"nine read as four", true, 9, {1, 1, 1, 1}},
        {"zero", true, 0, {0, 0, 0, 0}},
        {"negative", true, -3, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        if (row.storeCount) {
            store.set_folder("%s", kBase);
            putStoredInt(&store, "num_pattern", row.count);
        }
        // All four pattern folders are filled in each row, so the sizes afterwards show which of
        // them the count let through.
        for (int32_t p = 0; p < 4; ++p) {
            putPatternHead(store, p, 1, "arp");
            putEvent(store, p, 0, 1.0f, p, 0, "maj", 0.0f);
        }
        ArpTestOwner owner;
        // In the rows with a count of 2, 0 or -3 pattern 3 is not read from the store, and it
        // still ends up empty: the read clears patterns beyond the count as well.
        owner.pattern.addEvent(3, 5.0, 1.0, 70, 1.0f);  // replaced by the read
        ASSERT_EQ(read(owner.pattern, store).code, 0);
        for (int32_t p = 0; p < 4; ++p)
            EXPECT_EQ(owner.pattern.getEvents(p).size(), row.sizes[p]) << p;
    }

    // A pattern folder without entries is skipped and leaves the mode alone.
    Core::CDataStore store;
    putPatternHead(store, 1, 0, "sequence");
    ArpTestOwner owner;
    ASSERT_EQ(read(owner.pattern, store).code, 0);
    // Patterns 2 and 3 come after pattern 1 and have no entries. Had they been read as patterns
    // without a mode text, they would have set the mode back to 0.
    EXPECT_EQ(owner.pattern.getMode(), 2);
    for (int32_t p = 0; p < 4; ++p)
        EXPECT_TRUE(owner.pattern.getEvents(p).empty());
}

TEST(CArpSequenceStorage, StoredDuplicatesBecomeOneEventButTwoValues)
{
    Core::CDataStore store;
    putPatternHead(store, 0, 2, "arp");
    // Both events sit at 3.0 with note 2 + 12 = 14. Position and note are equal, while chord,
    // strum and sub note differ.
    putEvent(store, 0, 0, 3.0f, 2, 1, "maj", 0.25f);
    putEvent(store, 0, 1, 3.0f, 2, 1, "dim", -0.5f);
    store.set_folder("%s", folder(0, 1).c_str());
    putStoredInt(&store, "sub_note", 1);
    putStoredInt(&store, "sub_note_offset", -12);

    ArpTestOwner owner;
    ASSERT_EQ(read(owner.pattern, store).code, 0);
    ASSERT_EQ(owner.pattern.getEvents(0).size(), 1u);
    const ArpPatternEvent& merged = *owner.pattern.getEvents(0)[0];
    EXPECT_EQ(merged.note, 14);
    // The later of the two stored events wins for the fields that differ.
    EXPECT_STREQ(merged.chord, "dim");
    EXPECT_EQ(merged.strum_amount, -0.5f);
    EXPECT_EQ(merged.sub_note, 1);
    EXPECT_EQ(merged.sub_note_offset, -12);

    std::vector<ArpPatternEvent> values;
    store.set_folder("%s", kBase);
    // This reader hands out plain values and adds nothing to a sequence, so nothing is merged.
    ASSERT_EQ(CArpSequence::readArpPattern(&store, 0, values).code, 0);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_STREQ(values[0].chord, "maj");
    EXPECT_STREQ(values[1].chord, "dim");
    EXPECT_EQ(values[1].note, 14);
    // These positions are filled in on adding to a sequence, which has not happened here. The ids
    // do differ, so the values can be told apart.
    EXPECT_EQ(values[1].snappedPpq, 0.0f);
    EXPECT_EQ(values[1].givenPpq, 0.0f);
    EXPECT_NE(values[0].id, values[1].id);
}

TEST(CArpSequenceStorage, ReadArpPatternOfAMissingFolderIsAnEmptyPattern)
{
    Core::CDataStore store;
    putPatternHead(store, 0, 1, "arp");
    putEvent(store, 0, 0, 1.0f, 0, 0, "maj", 0.0f);
    // One element is in the vector beforehand, so the checks can tell appending and leaving alone
    // from replacing.
    std::vector<ArpPatternEvent> values(1);
    store.set_folder("%s", kBase);
    const Core::CResult result = CArpSequence::readArpPattern(&store, 2, values);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.message, "empty pattern");
    // A failed read leaves the vector as it was; the good read below adds one event to it and
    // makes two.
    EXPECT_EQ(values.size(), 1u);

    store.set_folder("%s", kBase);
    EXPECT_EQ(CArpSequence::readArpPattern(&store, 0, values).code, 0);
    EXPECT_EQ(values.size(), 2u);
}

TEST(CArpSequenceStorage, ReadEndsSoundingEventsFirst)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    ArpPatternEvent* sounding = pattern.addEvent(1, 0.0, 1.0, 60, 1.0f);
    sounding->noteOffCountdown = 200;
    // The event has to be on the playing list for the read to find and end it.
    pattern.linkPlayingEvent(sounding);
    Core::CDataStore store;
    ASSERT_EQ(read(pattern, store).code, 0);
    // The note-off must go out and the list be emptied before the events are replaced; otherwise
    // the playing list would still point at an event that is gone.
    EXPECT_EQ(int32_t(owner.listener.notes(false).size()), 1);
    EXPECT_EQ(pattern.getPlayingHead(), nullptr);
    EXPECT_TRUE(pattern.getEvents(1).empty());
}

// Stored data is outside input: damaged numbers and texts load, bounded and without reading
// past an entry.
TEST(CArpSequenceStorage, HostileStoresLoadSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Core::CDataStore store;
    store.set_folder("%s", kBase);
    // A count this large has to be cut to four before it is used for indexing the patterns.
    putStoredInt(&store, "num_pattern", std::numeric_limits<int32_t>::max());
    // Pattern 0: non-finite floats, extreme integers, texts without a terminator.
    putPatternHead(store, 0, 2, nullptr);
    // The size of 5 ends the entry after "chord", so the reader has to compare within the stored
    // size instead of looking for a zero.
    store.set_data("mode", "chordXYZ", 5);  // "chord" without its zero
    store.set_folder("%s", folder(0, 0).c_str());
    putStoredFloat(&store, "ppq", nan);
    putStoredFloat(&store, "length", inf);
    putStoredFloat(&store, "velocity", -inf);
    putStoredFloat(&store, "strum_amount", nan);
    putStoredInt(&store, "arp_note", std::numeric_limits<int32_t>::max());
    // The note is arp_note + 12 x arp_octave, and with both at the largest int32 that sum does not
    // fit in 32 bits. The parts have to be bounded before the arithmetic.
    putStoredInt(&store, "arp_octave", std::numeric_limits<int32_t>::max());
    const std::string longChord(200, 'A');
    store.set_data("chord", longChord.data(), static_cast<uint32_t>(longChord.size()));
    store.set_folder("%s", folder(0, 1).c_str());
    // The reader asks for 4 bytes and this entry has 8; taking the first four would give a
    // meaningless position.
    const uint8_t wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    store.set_data("ppq", wide, 8);  // another size: missing
    store.set_data("chord", "m", 1);
    putStoredFloat(&store, "length", 2.0f);
    // Pattern 1: a count far beyond its folders.
    putPatternHead(store, 1, std::numeric_limits<int32_t>::max(), "arp");
    // Pattern 2: a negative count.
    putPatternHead(store, 2, -7, "sequence");

    ArpTestOwner owner;
    ASSERT_EQ(read(owner.pattern, store).code, 0);
    // That is pattern 2 with "sequence"; pattern 3 has no folder and is skipped.
    EXPECT_EQ(owner.pattern.getMode(), 2);  // the last pattern folder read decides

    const CArpSequence::EventList& damaged = owner.pattern.getEvents(0);
    ASSERT_EQ(damaged.size(), 2u);
    for (const ArpPatternEvent* event : damaged) {
        EXPECT_TRUE(std::isfinite(event->ppq));
        EXPECT_TRUE(std::isfinite(event->length));
        EXPECT_TRUE(std::isfinite(event->velocity));
        EXPECT_TRUE(std::isfinite(event->strum_amount));
        // A chord name holds at most 15 characters and its zero, so the 200 stored ones have to be
        // cut.
        EXPECT_LT(std::strlen(event->chord), 16u);
    }
    // The missing folders of pattern 1 give events with every default, which merge into one.
    ASSERT_EQ(owner.pattern.getEvents(1).size(), 1u);
    // Each missing folder reads as position 0 and note 0, and equal events merge on adding, so
    // even a huge claimed count ends as one event.
    EXPECT_EQ(owner.pattern.getEvents(1)[0]->ppq, 0.0f);
    EXPECT_TRUE(owner.pattern.getEvents(2).empty());
    EXPECT_TRUE(owner.pattern.getEvents(3).empty());

    std::vector<ArpPatternEvent> values;
    store.set_folder("%s", kBase);
    ASSERT_EQ(CArpSequence::readArpPattern(&store, 0, values).code, 0);
    ASSERT_EQ(values.size(), 2u);
    // The stored NaN and infinity are both read as 0, the value a missing float gets.
    EXPECT_EQ(values[0].ppq, 0.0f);
    EXPECT_EQ(values[0].length, 0.0f);
    EXPECT_STREQ(values[0].chord, "AAAAAAAAAAAAAAA");
    EXPECT_STREQ(values[1].chord, "m");
    // The damaged entries beside it do not affect a sound one: the length of 2 is kept.
    EXPECT_EQ(values[1].length, 2.0f);
    // At most this many events are read from one stored pattern, however many it claims.
    values.clear();
    // The vector is emptied first because the reader appends, and the two values from pattern 0
    // would add to the count.
    store.set_folder("%s", kBase);
    ASSERT_EQ(CArpSequence::readArpPattern(&store, 1, values).code, 0);
    EXPECT_EQ(values.size(), static_cast<size_t>(CArpSequence::kMaxStoredEvents));
}

}  // namespace
