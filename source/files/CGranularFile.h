#pragma once

#include "source/files/CSampleFileBase.h"

// The granular sample file (".grnlr"): a data store whose folder "granular" holds one sample.
class CGranularFile : public CSampleFileBase {
public:
    explicit CGranularFile(int ownsChannelData) : CSampleFileBase(ownsChannelData) {}
    ~CGranularFile() override = default;

    // Always true: a stream that holds no granular sample leaves 0 frames.
    bool loadFromStream(Core::IStreamInterface* stream) override;
    void saveToFile(const char* path) override;
};
