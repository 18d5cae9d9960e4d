#pragma once

// The power-up names, the only keys by which power-ups are chosen, created, reported and
// applied, with the weights of their random choice; the names released during boss waves; the
// countdown texts. Names are compared byte for byte; a name and its weight share an index.

#include <string>

namespace Zapfield {

inline constexpr int kPowerUpCount = 12;
inline constexpr int kBossPowerUpCount = 6;
inline constexpr int kCountdownTextCount = 4;

extern const std::string powerUpNames[kPowerUpCount];
inline constexpr int powerUpWeights[kPowerUpCount] = {1, 3, 4, 4, 5, 2, 2, 6, 3, 5, 1, 4};

extern const std::string bossPowerUpNames[kBossPowerUpCount];
inline constexpr int bossPowerUpWeights[kBossPowerUpCount] = {4, 5, 2, 5, 3, 5};

extern const std::string countdownTexts[kCountdownTextCount];

}  // namespace Zapfield
