#pragma once

// The vinyl effect's noise recordings, generated procedurally: mains hum, low rumble, crackle and
// scratches as 16-bit stereo WAVs at 44,100 Hz. Each is periodic over its length and carries a
// "smpl" loop over all of its frames, so it loops without a seam.

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// kind: "hum50", "hum60", "rumble1", "rumble2", "crackle1" to "crackle4", "scratch1" to
// "scratch4". Empty for an unknown kind.
std::vector<uint8_t> makeVinylNoise(const std::string& kind);

}  // namespace pack
