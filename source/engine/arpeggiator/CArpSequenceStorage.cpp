/*
 * Saves an arpeggiator's patterns to a CDataStore and reads them back. Saving first copies the
 * events into one flat array, then writes that copy folder by folder, so no store call falls
 * within the locked copying. Loading builds a whole set of lists aside and hands it over in one
 * exchange, while the single-pattern reader appends plain event values to the caller's vector.
 * Both readers share the same helpers for defaults and limits. The caller must have set the
 * store's base folder beforehand, and the store is left in the last folder visited.
 */
#include "source/engine/arpeggiator/CArpSequence.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "CORE/CDataStore.h"
#include "source/presets/StoredValue.h"

// Layout under the store's current folder B: B holds "num_pattern"; B/pattern<p> holds
// "num_events" and "mode"; B/pattern<p>/note <e> holds one event. Every reader starts from a
// default, and stored data is outside input: counts are bounded, floats that are not finite
// count as missing, texts are read within their entries.

namespace {

const char* const kModeTexts[] = {"arp", "chord", "sequence"};
constexpr int32_t kNumModeTexts = 3;

// One stored event as the readers see it.
struct StoredEvent {
    float ppq = 0.0f;
    float length = 0.0f;
    float velocity = 0.0f;
    int32_t arpNote = 0;
    int32_t arpOctave = 0;
    uint32_t muteMask = 0;
    float strumAmount = 0.0f;
    int32_t strumDir = 1;
    char chord[ArpPatternEvent::kChordNameCapacity] = {};
    int32_t subNote = 0;
    int32_t subNoteOffset = 0;

    // The sum is taken in unsigned arithmetic because both numbers come from the store: a huge
    // octave wraps around instead of overflowing a signed integer. An arpNote of 4 with octave -1
    // gives 4 - 12 = -8.
    int32_t note() const { return static_cast<int32_t>(static_cast<uint32_t>(arpNote) + 12u * static_cast<uint32_t>(arpOctave)); }
};

// Leaves *value alone when the entry is missing or not finite, so the caller's default stands.
void readFiniteFloat(Core::CDataStore* store, const char* key, float* value)
{
    float stored;
    if (getStoredFloat(store, key, &stored) && std::isfinite(stored))
        *value = stored;
}

// The current folder must be the event's folder.
StoredEvent readStoredEvent(Core::CDataStore* store)
{
    StoredEvent e;
    readFiniteFloat(store, "ppq", &e.ppq);
    readFiniteFloat(store, "length", &e.length);
    readFiniteFloat(store, "velocity", &e.velocity);
    getStoredInt(store, "arp_note", &e.arpNote);
    getStoredInt(store, "arp_octave", &e.arpOctave);
    getStoredWord(store, "arp_mutemask", &e.muteMask);
    readFiniteFloat(store, "strum_amount", &e.strumAmount);
    getStoredInt(store, "strum_dir", &e.strumDir);
    readStoredText(store, "chord", e.chord, sizeof e.chord);
    getStoredInt(store, "sub_note", &e.subNote);
    getStoredInt(store, "sub_note_offset", &e.subNoteOffset);
    // A stored direction of 0 names neither way, so it is read as the default 1.
    if (e.strumDir == 0)
        e.strumDir = 1;
    return e;
}

// Sets only the fields that creating an event does not cover. Position, length, velocity and note
// must be supplied by the caller, through addPreparedEvent or by direct assignment.
void applyStoredFields(ArpPatternEvent& event, const StoredEvent& e)
{
    event.setChordName(e.chord);
    event.arp_note = e.arpNote;
    event.strum_amount = e.strumAmount;
    event.sub_note = e.subNote != 0 ? 1 : 0;
    event.strum_dir = e.strumDir;
    event.arp_octave = e.arpOctave;
    event.arp_mutemask = e.muteMask;
    event.sub_note_offset = e.subNoteOffset;
}

// The current folder must be the pattern's folder. A missing or negative count gives 0, and one
// above kMaxStoredEvents is cut to it, so a damaged entry cannot make the readers loop without
// bound.
int32_t storedEventCount(Core::CDataStore* store)
{
    int32_t n = 0;
    getStoredInt(store, "num_events", &n);
    return std::clamp(n, 0, CArpSequence::kMaxStoredEvents);
}

}  // namespace

// Fills events with the patterns one after another and counts with the size of each, so pattern p
// begins at the sum of the counts before it. With counts 3, 0, 2 the third pattern begins at index
// 3. The result is the list version those copies belong to.
uint32_t CArpSequence::snapshotPatterns(std::vector<ArpPatternEvent>& events,
                                        std::array<size_t, kNumPatterns>& counts) const
{
    events.clear();
    uint32_t version = 0;
    // The edits posted for the next block count already: a save or an undo step made now
    // holds them.
    const std::lock_guard<std::mutex> posters(stage_.mutex());
    // An editor may remove and free an event as soon as the lock is let go: values are copied.
    underLockWithRoom(
        [&] {
            size_t total = 0;
            for (int32_t p = 0; p < kNumPatterns; ++p)
                total += listAsItWillBe(p).size();
            return total;
        },
        [&](size_t n) { events.reserve(n); },
        [&] {
            // The version is read in the same step as the copying, so it describes just these
            // events.
            version = getListVersion();
            for (int32_t p = 0; p < kNumPatterns; ++p) {
                const EventList& list = listAsItWillBe(p);
                counts[p] = list.size();
                for (const ArpPatternEvent* event : list)
                    events.push_back(*event);
            }
        });
    return version;
}

void CArpSequence::writePatterns(Core::CDataStore* store)
{
    std::vector<ArpPatternEvent> events;
    std::array<size_t, kNumPatterns> counts{};
    snapshotPatterns(events, counts);

    // The folder is taken before the first set_folder, since each later path is built from it.
    const std::string base = store->get_folder();
    putStoredInt(store, "num_pattern", kNumPatterns);
    const int32_t mode = getPlayMode();
    // A mode outside the table is stored as its first text, which keeps the index within the
    // array.
    const char* modeText = kModeTexts[mode >= 0 && mode < kNumModeTexts ? mode : 0];
    size_t first = 0;
    for (int32_t p = 0; p < kNumPatterns; ++p) {
        store->set_folder("%s/pattern%d", base.c_str(), p);
        putStoredInt(store, "num_events", static_cast<int32_t>(counts[p]));
        putStoredString(store, "mode", modeText);
        for (size_t e = 0; e < counts[p]; ++e) {
            const ArpPatternEvent& event = events[first + e];
            store->set_folder("%s/pattern%d/note %d", base.c_str(), p, static_cast<int32_t>(e));
            putStoredFloat(store, "ppq", event.ppq);
            putStoredFloat(store, "length", event.length);
            putStoredFloat(store, "velocity", event.velocity);
            // The readers here do not use this entry: they rebuild the note from arp_note and
            // arp_octave.
            putStoredInt(store, "note", event.note);
            putStoredInt(store, "arp_note", event.arp_note);
            putStoredInt(store, "arp_octave", event.arp_octave);
            putStoredWord(store, "arp_mutemask", event.arp_mutemask);
            putStoredFloat(store, "strum_amount", event.strum_amount);
            putStoredInt(store, "strum_dir", event.strum_dir);
            putStoredInt(store, "sub_note", event.sub_note ? 1 : 0);
            putStoredInt(store, "sub_note_offset", event.sub_note_offset);
            // The length is bounded by the array, so a name that fills it without a terminator is
            // still written correctly. A name of length 0 gets no entry, and the reader then keeps
            // its zeroed buffer.
            const size_t chordLength = strnlen(event.chord, sizeof event.chord);
            if (chordLength)
                putStoredString(store, "chord", std::string(event.chord, chordLength));
        }
        first += counts[p];
    }
}

Core::CResult CArpSequence::readPatterns(Core::CDataStore* store)
{
    // Read aside and exchanged at once: the audio thread never plays a half-read pattern set.
    PatternLists loaded;
    const std::string base = store->get_folder();
    int32_t count = kNumPatterns;
    getStoredInt(store, "num_pattern", &count);
    // Only the upper end needs a limit: with a negative count the loop does not run and each list
    // stays empty.
    count = std::min(count, kNumPatterns);
    for (int32_t p = 0; p < count; ++p) {
        store->set_folder("%s/pattern%d", base.c_str(), p);
        if (store->folder_entry_count() == 0)
            continue;
        const int32_t n = storedEventCount(store);
        const std::string modeText = getStoredText(store, "mode");
        int32_t mode = 0;
        for (int32_t m = 0; m < kNumModeTexts; ++m)
            if (modeText == kModeTexts[m]) {
                mode = m;
                break;
            }
        // There is one mode for all patterns, so the last pattern folder with entries decides it.
        // An unknown text counts as 0.
        mode_.store(mode, std::memory_order_relaxed);

        for (int32_t e = 0; e < n; ++e) {
            store->set_folder("%s/pattern%d/note %d", base.c_str(), p, e);
            const StoredEvent stored = readStoredEvent(store);
            applyStoredFields(*addPreparedEvent(loaded[p], stored.ppq, stored.length, stored.note(), stored.velocity),
                              stored);
        }
    }
    // The mask has one bit set for each pattern, including those without a stored folder, whose
    // lists in loaded are still empty.
    replacePatterns(loaded, (1u << kNumPatterns) - 1u);
    return Core::CResult::ok_result;
}

// Appends to out without clearing it, and leaves the live patterns and the play mode alone. A
// folder without entries is reported as an error before out is touched.
Core::CResult CArpSequence::readArpPattern(Core::CDataStore* store, int32_t pattern, std::vector<ArpPatternEvent>& out)
{
    const std::string base = store->get_folder();
    store->set_folder("%s/pattern%d", base.c_str(), pattern);
    if (store->folder_entry_count() == 0)
        return Core::CResult(1, 0, "empty pattern");
    const int32_t n = storedEventCount(store);
    for (int32_t e = 0; e < n; ++e) {
        store->set_folder("%s/pattern%d/note %d", base.c_str(), pattern, e);
        const StoredEvent stored = readStoredEvent(store);
        ArpPatternEvent event;
        event.init();
        event.ppq = stored.ppq;
        event.length = stored.length;
        event.velocity = stored.velocity;
        event.note = stored.note();
        applyStoredFields(event, stored);
        out.push_back(event);
    }
    return Core::CResult::ok_result;
}
