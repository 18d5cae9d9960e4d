#include "source/presets/CQuorvelPreset.h"

#include <cstring>

namespace {

const char kBlobTag[] = "QuorvelPresetData";

}  // namespace

CQuorvelPreset::CQuorvelPreset(CQuorvel* owner) : owner_(owner) {}

void CQuorvelPreset::writePresetData(void** data, uint32_t* size)
{
    ++writeCount_;
    written_.assign(kBlobTag, kBlobTag + sizeof(kBlobTag));
    for (int shift = 0; shift < 32; shift += 8)
        written_.push_back(static_cast<uint8_t>(writeCount_ >> shift));
    if (data)
        *data = written_.data();
    if (size)
        *size = static_cast<uint32_t>(written_.size());
}

int32_t CQuorvelPreset::setDataChunk(const void* data, int32_t length, bool asynchronous)
{
    ++setDataChunkCalls;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes && length > 0)
        lastChunk.assign(bytes, bytes + length);
    else
        lastChunk.clear();
    lastChunkAsynchronous = asynchronous;
    return 1;
}
