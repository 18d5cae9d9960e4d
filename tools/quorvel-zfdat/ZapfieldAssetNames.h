/*
 * Holds the asset paths as lists grouped by kind, and joins them into one table. Each list is a
 * static local of an inline function, so it is built on the first call and shared by every source
 * file that includes this header. The data file builder walks the joined table and picks the maker
 * of an asset from its path, so the spelling here decides both how an asset is made and the key it
 * is stored under.
 */
#pragma once

// Every asset path the mini game loads, relative to its data file: the names tools/quorvel-zfdat
// writes into "zf.dat" and the tests expect to find there.

#include <string>
#include <vector>

namespace zfdat {

// Entries need the "images/" prefix: makeAsset sends only those to the picture code, and anything
// else but the font to the sound code.
inline const std::vector<std::string>& pictureNames()
{
    static const std::vector<std::string> names = {
        "images/colormap.png",    "images/flags.png",       "images/pitchbend.png",
        "images/startscreen/ships.png", "images/Highscore.png", "images/Credits.png",
        "images/Instruction.png",
    };
    return names;
}

inline const char* fontName() { return "fonts/8-bit_pusab.ttf"; }

// Music tracks "audio/music/track1.wav" to "track20.wav", "Boss1.wav" to "Boss4.wav", the
// intro and the high-score tune; every one loops.
inline const std::vector<std::string>& musicNames()
{
    // The lambda runs once, when the static is initialised, so callers can keep the returned
    // reference. Numbers are not padded: the first track is "track1", not "track01".
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"audio/music/intro.wav", "audio/music/hiscore.wav"};
        for (int n = 1; n <= 20; ++n)
            list.push_back("audio/music/track" + std::to_string(n) + ".wav");
        for (int n = 1; n <= 4; ++n)
            list.push_back("audio/music/Boss" + std::to_string(n) + ".wav");
        return list;
    }();
    return names;
}

inline const std::vector<std::string>& effectNames()
{
    // Capitals and spaces are part of the key, as in "Menu Item1-2.wav". A name the synthesiser
    // does not know yields no bytes, which stops the whole build.
    static const std::vector<std::string> names = {
        "audio/sounds/AcceptEnd.wav",     "audio/sounds/AcceptLetter.wav",    "audio/sounds/Alarm2.wav",
        "audio/sounds/Block.wav",         "audio/sounds/BossHit.wav",         "audio/sounds/CollectEat.wav",
        "audio/sounds/CollectEat2.wav",   "audio/sounds/Delete.wav",          "audio/sounds/Explos1.wav",
        "audio/sounds/Explos2.wav",       "audio/sounds/Explos3.wav",         "audio/sounds/Fanfare.wav",
        "audio/sounds/GameOver.wav",      "audio/sounds/Lazer1.wav",          "audio/sounds/Lazer2.wav",
        "audio/sounds/LazerBeamEnd.wav",  "audio/sounds/LazerBeamLooped.wav", "audio/sounds/Menu Item1-2.wav",
        "audio/sounds/Menu Item1.wav",    "audio/sounds/Menu Select.wav",     "audio/sounds/NegSmart.wav",
        "audio/sounds/NewGame.wav",       "audio/sounds/Power1.wav",          "audio/sounds/Select.wav",
        "audio/sounds/ShieldHit.wav",     "audio/sounds/heroexplosion.wav",   "audio/sounds/pause.wav",
    };
    return names;
}

inline const std::vector<std::string>& speechNames()
{
    static const std::vector<std::string> names = {
        "audio/speech/Bomb.wav",          "audio/speech/Boss Alert.wav",  "audio/speech/Boss Defeated.wav",
        "audio/speech/Cooler.wav",        "audio/speech/Count 0.wav",     "audio/speech/Count 1.wav",
        "audio/speech/Count 2.wav",       "audio/speech/Count 3.wav",     "audio/speech/Danger.wav",
        "audio/speech/Double Points.wav", "audio/speech/Energy.wav",      "audio/speech/Jammed.wav",
        "audio/speech/LazerBeam.wav",     "audio/speech/Multiply.wav",    "audio/speech/Shield.wav",
        "audio/speech/Smartbomb.wav",     "audio/speech/SuperX.wav",      "audio/speech/Time.wav",
        "audio/speech/UniShot.wav",       "audio/speech/Xtra Life.wav",
    };
    return names;
}

// The whole table, pictures first.
inline std::vector<std::string> allNames()
{
    // A copy, so that the appends below leave the shared picture list alone.
    std::vector<std::string> names = pictureNames();
    names.push_back(fontName());
    // Pointers are listed because a braced list of the vectors themselves would copy them. The
    // result has 77 names: 7 pictures, the font, 22 music tracks, 27 effects and 20 spoken words.
    for (const auto* group : {&musicNames(), &effectNames(), &speechNames()})
        names.insert(names.end(), group->begin(), group->end());
    return names;
}

}  // namespace zfdat
