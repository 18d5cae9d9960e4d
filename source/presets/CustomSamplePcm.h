#pragma once

#include <cstdint>
#include <string>

class CMultiSample;
struct sample_zone_t;
namespace Core {
class CDataStore;
}

// A user sample that no content library holds travels inside the state: for layer i the current
// folder F holds the mark "custom_sample_<i>" (int32 1) and the folder "F_custom_sample_<i>" the
// audio as 16-bit PCM with its loop settings, root key and source path.

// True when the current folder holds the layer's mark.
bool findCustomSample(int32_t layer, Core::CDataStore* store);
// Writes the mark and the record from the sample's zone for key 36; nothing when the zone lacks
// a channel. The current folder is unchanged afterwards.
void saveCustomSamplePcm(int32_t layer, Core::CDataStore* store, CMultiSample* sample);
// Fills the zone (channel buffers padded, owned by the caller) and the path from the layer's
// record; a record without its version key leaves the zone's audio alone. The current folder is
// unchanged afterwards.
void loadCustomSamplePcm(int32_t layer, Core::CDataStore* store, sample_zone_t* zone, std::string* path);
