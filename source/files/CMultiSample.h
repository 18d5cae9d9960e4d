#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CORE/IStreamInterface.h"

class CMultiSample;
class CMultisample_ChordPack;

namespace Core {
class CResult;
}

// One stereo recording of a multisample with its root key, key and velocity ranges and loop.
// Channel buffers are padded: 32 zero samples before the first frame and at least 32 after the
// last.
struct sample_zone_t {
    CMultiSample* owner;
    int32_t rootKey;
    float* left;
    float* right;
    int16_t* left16;
    int16_t* right16;
    uint32_t numFrames;
    float sampleRate;
    int32_t loopEnabled;
    uint32_t loopStart;
    uint32_t loopEnd;  // the loop's last frame
    int32_t loopMode;
    float loopCrossfade;
    float loopCrossfadeCurve;
    uint8_t fromMultisampleFile;
    int32_t index;
    float peak;
    float peakGain;
    float velocityLow;
    float velocityHigh;
    int32_t keyLow;
    int32_t keyHigh;
    char chordName[36];
    uint8_t notOwned;
    float chordGain;
    char fileName[260];

    // Converts data, frame count and loop points from sampleRate to 44,100 Hz (windowed sinc,
    // up or down). The buffers must be padded ones; a rate below 1,000 Hz (no audio rate)
    // changes nothing.
    void resampleTo44100();
};

// A set of sample zones and the map from each MIDI key to the zones that may sound on it; read
// from and written to the ".qvms" multisample file, with a ".tune" side file for gain and
// transpose.
class CMultiSample {
public:
    static constexpr int kNumKeys = 128;

    CMultiSample();
    virtual ~CMultiSample();
    CMultiSample(const CMultiSample&) = delete;
    CMultiSample& operator=(const CMultiSample&) = delete;

    virtual bool isChordPack() { return false; }
    virtual void setGain(float linearGain) { gain = linearGain; }
    // The zone to play, or null; reads only, allocates nothing.
    virtual sample_zone_t* getZone(int key, float velocity, float position);
    virtual CMultisample_ChordPack* asChordPack() { return nullptr; }

    // A new multisample for the file, chosen by extension, or null for an unknown one; the
    // caller owns it. A single sample file that cannot be read, and a chord pack that does not
    // load, give null with the reason in the result; a multisample or SFZ file that cannot be
    // read gives an object without data and a success result.
    static CMultiSample* createFromFile(const char* path, Core::CResult* result);
    // Appends one zone from a WAV, AIFF, granular or resampler file, at the file's own rate; a
    // file that cannot be read gives an empty zone and false.
    bool loadSampleFile(const char* path);
    // Makes the object a single sample from a decoded zone-shaped record (padded buffers), whose
    // buffers are freed when ownership is handed over.
    void initFromSample(const sample_zone_t& record, const char* path, bool takeOwnership);
    // Cuts the single zone of a non-multisample object to frames start..end-1; ranges outside
    // the zone change nothing.
    void trimSample(int start, int end);

    // The file's version, or 0 when it cannot be opened or its header or info chunk is wrong.
    int load(const char* path, bool async);
    void load_qrvl_multi_v1(int count, int& remaining, Core::IStreamInterface* stream, bool async);
    void load_qrvl_multi_v2(int count, int& remaining, Core::IStreamInterface* stream, bool async);
    // Writes a version-2 file; nothing is reported.
    void save(const char* path);

    // The key lists from the root keys (roots outside 0..127 are mapped at the nearest key).
    void buildKeyMap();
    // The key lists from the key ranges, the outermost keys extended.
    void mapKeyRanges();
    void extendOutermostKeys();

    int positionToIndex(float position) const;

    // What a ".tune" side file beside the path sets; its absence gives the neutral values.
    struct TuneValues {
        float gain = 1.0f;
        float transpose = 0.0f;
        float sense = -1.0f;
        float lockTime = -1.0f;
    };
    static TuneValues readTuneValues(const char* path);
    void applyTune(const TuneValues& tune);
    // The tune values, and every zone at 44,100 Hz: the rate of the formats that call it.
    void readTuneFile(const char* path);
    void writeTuneFile(float gainDb, float transposeSemitones);
    // The tune values again; the zones keep the rate their file gave them.
    void reloadTuneFile() { applyTune(readTuneValues(path.c_str())); }
    bool hasUntrimmedZones() const;

    std::vector<sample_zone_t*> keyZones[kNumKeys];
    std::vector<sample_zone_t*> zones;
    bool isMultisample = true;
    std::string path;
    float gain = 1.0f;
    float transpose = 0.0f;
    // Set: taking this multisample into a sample stack keeps the stack's root key.
    uint8_t skipRootKey = 0;
    float tempo = -1.0f;
    float sense = -1.0f;
    float lockTime = -1.0f;

private:
    // Reads one sample chunk and its block; null when the tag, size or data do not fit.
    sample_zone_t* readZone(Core::IStreamInterface& stream, int version, int& remaining, std::vector<uint8_t>& block);
    void normalise();
};

// A zeroed channel buffer for n frames with the 32-sample pads; freed with freePaddedBuffer.
float* allocPaddedFloatBuffer(unsigned n);
void freePaddedBuffer(void* buffer, size_t elementBytes);
