#pragma once

// The keys of the high-score name entry's on-screen keyboard and the countries to choose from;
// a country's index is its number everywhere in the game, the row of its flag included.

#include <string>

namespace Zapfield {

inline constexpr int kNameKeyCount = 40;
inline constexpr int kCountryCount = 89;

// Four rows of ten: key (row, column) is nameKeys[10 * row + column].
extern const std::string nameKeys[kNameKeyCount];
// Upper case, alphabetical; matched character for character, case included.
extern const std::string countryNames[kCountryCount];

}  // namespace Zapfield
