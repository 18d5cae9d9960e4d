#pragma once

namespace Core {
class CDataStore;
}
namespace libFX {
class CNPointEnvelope;
}

// The n-point envelope block of a module state, in the store's current folder: "num_points",
// "start_level", "env_identifier" ("dmy"), with mode keys "env_mode", "release_index",
// "loop_start", "loop_end", then "point_%i_time", "point_%i_curve", "point_%i_level" and
// "point_%i_flag" per point.
void saveNPointEnvelope(libFX::CNPointEnvelope* envelope, Core::CDataStore* store, bool modeKeys);

// Replaces the envelope's points and settings; false, with the envelope left without points,
// when the folder holds no usable envelope. A damaged count reads at most kMaxStoredPoints.
bool loadNPointEnvelope(libFX::CNPointEnvelope* envelope, Core::CDataStore* store, bool modeKeys);

constexpr int kMaxStoredEnvelopePoints = 4096;
