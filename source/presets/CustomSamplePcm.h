#pragma once

#include <cstdint>
#include <string>

class CMultiSample;
struct sample_zone_t;
namespace Core {
class CDataStore;
}

// A user sample that no content reference can name travels inside the preset: its audio as
// 16-bit PCM with its loop settings, in a folder beside the store's current folder F
// ("<F>_custom_sample_<layer>"), marked in F by the key "custom_sample_<layer>". The current
// folder is F again when each call returns.

// Writes the mark and the record of the sample's zone for key 36; a zone without both channels
// writes nothing.
void saveCustomSamplePcm(int32_t layer, Core::CDataStore* store, CMultiSample* sample);
// Reads the layer's record into the zone and the path. The zone gets channel buffers (padded,
// for its new owner to free) only when both stored channels hold samples; its length is then at
// most what the longer channel holds, otherwise 0, and its loop lies within that length. The
// zone's own buffers, if any, are left to the caller. Without the record's PCM part only the
// loop flag and type, crossfade, root key and path are set.
void loadCustomSamplePcm(int32_t layer, Core::CDataStore* store, sample_zone_t* zone, std::string* path);
// Whether the current folder marks the layer as a custom sample.
bool findCustomSample(int32_t layer, Core::CDataStore* store);
