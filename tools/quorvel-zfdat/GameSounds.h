#pragma once

// The mini game's sounds, synthesised: looping music tracks, short effects and spoken-word
// stand-ins (a buzzing voice through vowel resonances, one syllable per vowel group of the word).
// Each is a 16-bit mono WAV file at 22,050 Hz; music and looped effects carry a "smpl" loop.

#include <string>

namespace zfdat {

constexpr int kSoundRate = 22050;

// The WAV file stored under that name ("audio/..."); empty for a name it does not know.
std::string synthesiseSound(const std::string& name);

}  // namespace zfdat
