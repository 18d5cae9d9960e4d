#pragma once

#include <cstdint>
#include <string>

#include "CORE/CResult.h"
#include "source/files/CMultiSample.h"

struct guitar_sample_set_t;

// A multisample whose zones are whole strummed chords, each named ("cmaj", "f#min"), loaded
// from a guitar sample set and its chord map (the set's path + ".map"). Chord packs are not
// played through the key map: every key gets the first chord, and the chord tracker picks
// others by name.
class CMultisample_ChordPack : public CMultiSample {
public:
    CMultisample_ChordPack() = default;
    ~CMultisample_ChordPack() override;

    bool isChordPack() override { return true; }
    // The first chord, or null without chords.
    sample_zone_t* getZone(int key, float velocity, float position) override;
    CMultisample_ChordPack* asChordPack() override { return this; }

    // Opens and reads the set and its chord map and builds the chord zones.
    void loadChordPack(Core::CResult& result, const char* setPath);
    // One zone per item, taking over the items' 16-bit data: the set must not own it.
    void buildFromChordSet(Core::CResult& result, const guitar_sample_set_t& set, const char* setPath);

    // The zone of the named chord (any letter case); a name of 3 or more characters falls back
    // to its root ("f#min" to "f#"). Null when neither is there.
    sample_zone_t* findChord(const char* name);

    char chordSetType[128] = {};
    char chordSetChords[128] = {};
    char tempoText[24] = {};
    char beatsText[24] = {};
    int32_t beats = 0;
    std::string chordMapPath;
};

// The chord name at the end of a sample's file name ("Strum Amaj.wav" gives "amaj",
// "Strum C#7.wav" gives "c#"), or an empty text.
std::string chordNameFromFileName(std::string fileName);
