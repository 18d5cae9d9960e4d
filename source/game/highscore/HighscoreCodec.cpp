#include "source/game/highscore/HighscoreCodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "source/game/data/GameTexts.h"
#include "source/game/engine/GameRand.h"
#include "source/game/highscore/HighscoreKey.h"

namespace Zapfield {

namespace {

// The reply's fixed shape, written without white space:
// {"alltime":[{"name":"N","country":"C","score":"S","extra_val":"E"},{...}],"weekly":[{...}]}
// Offsets are from a value's closing quote (or, for the name, from its key's first character)
// to the next value's first character.
constexpr int kFirstEntry = 14;
// The first key of the second list when the first list is empty: {"alltime":[],"weekly":[{"
constexpr int kSecondListAfterEmptyFirst = 26;
constexpr int kToName = 7;
constexpr int kToCountry = 13;
constexpr int kToScore = 11;
constexpr int kToExtra = 15;
constexpr int kToNextEntry = 5;
constexpr int kToNextList = 16;
constexpr const char* kFirstListName = "alltime";
constexpr const char* kLaterListName = "weekly";

class ReplyReader {
public:
    ReplyReader(const char* data, int length) : data_(data), length_(length) {}

    bool inside(long at) const { return at >= 0 && at < length_; }
    char at(long position) const { return inside(position) ? data_[position] : '\0'; }
    // An entry's first key begins here: "{" and a quote just before it.
    bool opensEntry(long position) const { return at(position - 2) == '{' && at(position - 1) == '"'; }
    // From position (taken whatever it is) up to the next quote or the end; returns where it
    // stopped.
    long value(long position, std::string& out) const
    {
        long end = position + 1;
        while (end < length_ && data_[end] != '"')
            ++end;
        out.assign(data_ + position, size_t(end - position));
        return end;
    }

private:
    const char* data_;
    long length_;
};

// Leading blanks, a sign and digits; out-of-range values saturate.
int64_t scoreValue(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::string decimal(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return digits;
}

int plainIndex(char character)
{
    const char* found = std::strchr(highscorePlainAlphabet, character);
    return character != '\0' && found ? int(found - highscorePlainAlphabet) : 0;
}

}  // namespace

std::vector<HighscoreEntry> HighscoreCodec::parseScores(const char* data, int length) const
{
    std::vector<HighscoreEntry> result;
    if (!data || length <= kFirstEntry)
        return result;
    const ReplyReader reply(data, length);
    long p = kFirstEntry;
    int list = 0;
    if (!reply.opensEntry(p)) {
        if (!(reply.at(11) == '[' && reply.at(12) == ']'))
            return result;
        p = kSecondListAfterEmptyFirst;
        list = 1;
    }
    while (p < length && reply.opensEntry(p)) {
        HighscoreEntry entry;
        p += kToName;
        if (reply.inside(p))
            p = reply.value(p, entry.name);
        if (reply.inside(p + kToCountry))
            p = reply.value(p + kToCountry, entry.country);
        std::string number;
        if (reply.inside(p + kToScore)) {
            p = reply.value(p + kToScore, number);
            entry.score = scoreValue(number);
        }
        if (reply.inside(p + kToExtra)) {
            p = reply.value(p + kToExtra, number);
            entry.extraValue = scoreValue(number);
        }
        entry.list = list == 0 ? kFirstListName : kLaterListName;
        if (reply.inside(p + 2)) {
            if (reply.at(p + 2) == ']') {
                p += kToNextList;
                ++list;
            } else {
                p += kToNextEntry;
            }
        }
        if (!entry.name.empty() && !entry.country.empty() && entry.score > 0)
            result.push_back(std::move(entry));
    }
    return result;
}

std::string HighscoreCodec::encodeSubmission(std::string text) const
{
    int numbers[kHighscoreRandomCount];
    for (int& number : numbers)
        number = gameRand() % 1000 + 1000;
    text += "_";
    for (int number : numbers)
        text += decimal(number);
    text += decimal(highscoreCheckNumber(numbers));
    std::string coded(text.size(), ' ');
    for (size_t i = 0; i < text.size(); ++i) {
        const int shift = highscoreShifts[i % kHighscoreShiftCount];
        coded[i] = highscoreSubstitution[(plainIndex(text[i]) + shift) % kHighscoreAlphabetSize];
    }
    return coded;
}

std::string highscoreGetScorePath() { return "/" + highscorePathPrefix + "/getScore.php"; }

std::string highscoreCheckScorePath(int score)
{
    return "/" + highscorePathPrefix + "/checkScore.php?data=" + decimal(score);
}

std::string highscoreSaveScorePath(const std::string& coded)
{
    return "/" + highscorePathPrefix + "saveScore.php?data=" + coded;
}

}  // namespace Zapfield
