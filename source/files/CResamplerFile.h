#pragma once

#include "source/files/CSampleFileBase.h"

// The resampler file (".rsmpl"): a data store whose folder "resampler" holds the wave layout,
// the transpose and one sample, read by the wavetable processor as a sequence of waves.
class CResamplerFile : public CSampleFileBase {
public:
    explicit CResamplerFile(int ownsChannelData) : CSampleFileBase(ownsChannelData) {}
    ~CResamplerFile() override = default;

    // Always true: a stream that holds no resampler sample leaves 0 frames and the defaults.
    bool loadFromStream(Core::IStreamInterface* stream) override;
    // Takes the wave settings from a WAV source's information text.
    void onImported(Core::IAudioSample* source, const char* path) override;
    void saveToFile(const char* path) override;

    int numWaves = 256;
    int waveSize = 2048;
    int transpose = -12;
};
