#pragma once

// The sound presets of the factory bank and "presets/DEFAULT.qrvl", written by the
// instrument's own preset writer, and "ratings.qvdb": the factory's rated picks in the rating
// database's form, which an installation adds to the user's ratings.

#include <string>

class CQuorvel;

namespace factory {

// The file beside the presets that holds the factory ratings, inside the expansion.
constexpr const char* kFactoryRatingsFile = "presets/ratings.qvdb";

bool writeFactorySoundPresets(CQuorvel& core, const std::string& root, std::string& error);

// After an installation: every preset of the installed factory expansion that its ratings file
// rates becomes rated in the user's rating database too; the user's other ratings stay.
void addFactoryRatings();

}  // namespace factory
