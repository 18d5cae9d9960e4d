#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/engine/routing/RouteTable.h"

class CQuorvel;

// The key range an arpeggiator plays and its trigger settings.
struct ArpKeySetting {
    int32_t lowestKey = 0;
    int32_t highestKey = 128;
    int32_t playMode = 0;
    int32_t syncTrigger = 0x67626C;  // FirstNote
};

// The core's preset holder. This build has no preset tree yet: the writer hands out a small
// blob that names itself and counts the writes, and the chunk loader keeps what it was given,
// so that the engine's callers (undo steps above all) can be checked end to end. The fields the
// engine reads are here with their defaults: every module's value cells at its table's initial
// values (the oscillators' stay 0 until something writes them).
class CQuorvelPreset {
public:
    explicit CQuorvelPreset(CQuorvel* owner);

    // The whole current state as a blob; the buffer stays the holder's until the next write.
    void writePresetData(void** data, uint32_t* size);
    // Copies the blob; returns 1. Nothing is loaded yet: the copy and the request are kept.
    int32_t setDataChunk(const void* data, int32_t length, bool asynchronous);

    void setVoiceLimit(int32_t n) { voiceLimit = n; }
    void setMasterGainText(const char* text) { masterGainText = text ? text : ""; }
    // The editor names a shaper's curve here; the text is cut to 127 characters.
    void setShaperCurveName(int32_t shaper, const char* name);

    // Bit 2: the fields, with the default route tables; the modulation envelopes', trance
    // gates' and drum sequencer's cells are the init preset's and keep their values. Bit 4 (pitch envelopes) and bit 8 (the
    // matrix) wait for their modules.
    void reset(int32_t flags);
    void initRouteTable(int32_t oscillator);
    void resetDrumSlotRouteTable(int32_t slot);
    // Nothing to load yet; counted.
    void loadInitPreset() { ++initPresetLoads; }
    // No load runs in the background yet.
    void waitForPendingLoad() {}

    int32_t loadKind = 0;  // a chunk loads at once while it is 1
    int32_t voiceLimit = 64;
    float oscParams[8][161] = {};  // the oscillators' stored parameter values
    route_t oscRouteTable[8][kRouteTableCapacity] = {};
    route_t drumRouteTable[12][kRouteTableCapacity] = {};
    float ampParams[4][8] = {};
    int32_t ampEnvelopeSource[4] = {0, 1, 2, 3};
    float filterParams[4][12] = {};
    int32_t filterEnvelopeSource[4] = {4, 5, 6, 7};
    float masterFilterParams[8] = {};
    float analogEnvParams[8][8] = {};
    float arpParams[8][14] = {};
    ArpKeySetting arpKeySettings[8];
    float pitchParams[8][13] = {};
    float lfoParams[4][15] = {};
    float shaperParams[4][8] = {};
    // The waveshapers' model-name slots: the id text of each one's curve.
    char shaperModelNames[4][128] = {};
    float drumKitParams[12][10] = {};
    float mixerParams[3] = {0.5f, 0.5f, 0.5f};
    float globalParams[6] = {};
    float drumSeqParams[4] = {};
    float modEnvParams[8][5] = {};
    float tranceGateParams[8][11] = {};
    std::string masterGainText;
    uint8_t drumKitMidiOffStops = 0;
    int32_t initPresetLoads = 0;

    // What the chunk loader was last given, and how often it was called.
    std::vector<uint8_t> lastChunk;
    bool lastChunkAsynchronous = false;
    int32_t setDataChunkCalls = 0;

private:
    CQuorvel* owner_;
    uint32_t writeCount_ = 0;
    std::vector<uint8_t> written_;
};
