#pragma once

// The factory drum kits: every sound as a WAV file below "samples/Drums/<kit>/", every kit as a
// kit file "drumkits/<kit>.qvdk" that holds its twelve samples with their levels and pans, and
// drum sequences below "drumsq/": a groove of each kit's own name that plays all twelve slots,
// and straight, broken, shuffled and fill patterns.

#include <string>

class CQuorvel;

namespace factory {

bool writeFactoryDrumKits(CQuorvel& core, const std::string& root, std::string& error);

}  // namespace factory
