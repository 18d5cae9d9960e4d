#pragma once

#include <cstdint>
#include <vector>

class CQuorvel;

// The core's preset holder. This build has no preset tree yet: the writer hands out a small
// blob that names itself and counts the writes, and the chunk loader keeps what it was given,
// so that the engine's callers (undo steps above all) can be checked end to end.
class CQuorvelPreset {
public:
    explicit CQuorvelPreset(CQuorvel* owner);

    // The whole current state as a blob; the buffer stays the holder's until the next write.
    void writePresetData(void** data, uint32_t* size);
    // Copies the blob; returns 1. Nothing is loaded yet: the copy and the request are kept.
    int32_t setDataChunk(const void* data, int32_t length, bool asynchronous);

    void setVoiceLimit(int32_t n) { voiceLimit = n; }

    int32_t voiceLimit = 64;
    float oscParams[8][161] = {};  // the oscillators' stored parameter values

    // What the chunk loader was last given, and how often it was called.
    std::vector<uint8_t> lastChunk;
    bool lastChunkAsynchronous = false;
    int32_t setDataChunkCalls = 0;

private:
    CQuorvel* owner_;
    uint32_t writeCount_ = 0;
    std::vector<uint8_t> written_;
};
