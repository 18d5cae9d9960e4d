#pragma once

// One row of a high-score table as the server sends it.

#include <cstdint>
#include <string>

namespace Zapfield {

struct HighscoreEntry {
    std::string name;
    // Matched against the country list for the flag.
    std::string country;
    // "alltime" for the reply's first list, "weekly" for every later one.
    std::string list;
    int64_t score = 0;
    // The entry's fourth number: kept, not shown.
    int64_t extraValue = 0;
};

}  // namespace Zapfield
