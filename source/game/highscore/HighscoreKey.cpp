#include "source/game/highscore/HighscoreKey.h"

namespace Zapfield {

const char highscorePlainAlphabet[kHighscoreAlphabetSize + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+_-. ";

// The URL-unreserved characters shuffled with seed 20261218, the first 41 kept; the shifts
// drawn from 1 to 40 with the same generator.
const char highscoreSubstitution[kHighscoreAlphabetSize + 1] = "5PVuFkWmjOH8-AgDEztbGlKnp~Xerov91h2NU30Z4";
const int highscoreShifts[kHighscoreShiftCount] = {38, 17, 31, 5, 17, 1, 9, 24, 40};

int highscoreCheckNumber(const int (&numbers)[kHighscoreRandomCount])
{
    constexpr int kWeights[kHighscoreRandomCount] = {3, 7, 11, 13, 17};
    constexpr int kModulus = 9973;
    int sum = 0;
    for (int i = 0; i < kHighscoreRandomCount; ++i)
        sum += numbers[i] * kWeights[i];
    return sum % kModulus;
}

}  // namespace Zapfield
