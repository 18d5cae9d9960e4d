#pragma once

// The key of the score submission's coding, shared with our high-score server: a substitution
// alphabet of 41 characters that need no escaping in a URL, nine shifts used in turn, and the
// rule that forms the check number from the five random numbers. The coding hides the text from
// a casual look only; it is no protection, and no server may trust what it carries.

namespace Zapfield {

inline constexpr int kHighscoreAlphabetSize = 41;
inline constexpr int kHighscoreShiftCount = 9;
inline constexpr int kHighscoreRandomCount = 5;

// "A" to "Z", "0" to "9", "+", "_", "-", "." and the space.
extern const char highscorePlainAlphabet[kHighscoreAlphabetSize + 1];
extern const char highscoreSubstitution[kHighscoreAlphabetSize + 1];
extern const int highscoreShifts[kHighscoreShiftCount];

// From the five numbers, each 1000 to 1999: 0 to 9972.
int highscoreCheckNumber(const int (&numbers)[kHighscoreRandomCount]);

}  // namespace Zapfield
