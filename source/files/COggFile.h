#pragma once

#include "source/files/CSampleChannels.h"
#include "source/files/IAudioSample.h"

namespace Core {

// An Ogg Vorbis file decoded whole into two float channels (the first two of the stream); for a
// mono stream both channels are the same buffer.
class COggFile : public IAudioSample {
public:
    explicit COggFile(bool ownsBuffers);
    ~COggFile() override = default;

    bool loadFile(const char* path) override;
    // Reads the rest of the stream from its current position, then decodes it.
    bool loadFromStream(IStreamInterface* stream) override;

private:
    CSampleChannels channels;
};

}  // namespace Core
