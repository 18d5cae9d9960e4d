#pragma once

#include <cstdint>

#include "CORE/CDataStore.h"
#include "source/files/IAudioSample.h"

class IContentFile;

// Common base of the product's own sample files: channels it may own, import of WAV and AIFF
// files, and one sample stored as a "sample chunk" of data-store entries.
class CSampleFileBase : public Core::IAudioSample {
public:
    explicit CSampleFileBase(int ownsChannelData);
    ~CSampleFileBase() override;

    bool loadFile(const char* path) override;

    virtual bool ownsChannelData() const { return owns; }
    // Frees both buffers of the pair (Core vector free) and clears them.
    virtual void freeChannels(float** pair);
    // Takes over a WAV or AIFF file's channels and settings; meant for a fresh object.
    virtual void importAudioFile(const char* path);
    virtual void onImported(Core::IAudioSample* source, const char* path);
    virtual bool loadFromExpansionFile(IContentFile* file);
    virtual void saveToFile(const char* path);

    // Loop ends are the interface's first frame after the loop; the chunk stores the loop's last
    // frame, as existing files hold it.
    static void writeSampleChunk(Core::CDataStore& store, const char* chunk, float* const* pair, uint32_t length,
                                 float rate, bool loop, uint32_t loopStart, uint32_t loopEnd, uint8_t loopType);
    // False, outputs untouched, when the chunk's "version" entry is missing. The length never
    // exceeds the samples the data entries hold, and the loop end never exceeds the length.
    static bool readSampleChunk(Core::CDataStore& store, const char* chunk, float** pair, uint32_t& length, float& rate,
                                bool& loop, uint32_t& loopStart, uint32_t& loopEnd, uint8_t& loopType);

protected:
    // Reads the chunk "sample0" of the store's current folder into the own channels and fields.
    void readOwnSampleChunk(Core::CDataStore& store);
    // Writes the own channels as the chunk "sample0", loop off.
    void writeOwnSampleChunk(Core::CDataStore& store);

    float* left = nullptr;
    float* right = nullptr;
    float* pair[2] = {nullptr, nullptr};
    bool owns;
};
