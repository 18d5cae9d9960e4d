#pragma once

// The high-score server's table reply and the coding of a score submission. Stateless: the
// parser depends only on its input, the coder also on the game's random numbers.

#include <string>
#include <vector>

#include "source/game/highscore/HighscoreEntry.h"

namespace Zapfield {

class HighscoreCodec {
public:
    // The accepted entries of a getScore body of length bytes (no terminating zero), in reply
    // order; fewer or none for an unexpected body. Every read stays inside the bytes.
    std::vector<HighscoreEntry> parseScores(const char* data, int length) const;
    // The text with "_", five random numbers and their check number appended, every character
    // mapped through the key; characters outside the plain alphabet code as "A".
    std::string encodeSubmission(std::string text) const;
};

// The screens' name for the coder.
class ScoreCoder {
public:
    static std::string encode(std::string text) { return HighscoreCodec().encodeSubmission(std::move(text)); }
};

// The request paths, each "/" + the path prefix + the request's own part.
std::string highscoreGetScorePath();
std::string highscoreCheckScorePath(int score);
// The saveScore part adds no slash of its own.
std::string highscoreSaveScorePath(const std::string& coded);

}  // namespace Zapfield
