#pragma once

#include <cstdint>

// Hears the owner's calls into a pattern's playback ("process" with its frames, "releaseAll",
// "startEventsAtPosition", "addPolyKey" and "removePolyKey" with note and frame offset), on
// the audio thread: it must neither allocate nor wait.
class IArpPlaybackListener {
public:
    virtual void playbackCalled(const char* operation, int32_t a, int32_t b) = 0;

protected:
    ~IArpPlaybackListener() = default;
};
