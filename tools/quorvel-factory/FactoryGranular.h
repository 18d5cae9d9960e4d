#pragma once

// The factory's granular sources, "granular/<group>/<name>.grnlr": textures, breaths, bowed and
// struck sources and vowel-like voices, three seconds each, drawn by our own noise, modal and
// additive synthesis from fixed seeds. Pitched sources sound at C4, the key a single sample
// plays at its own pitch.

#include <string>

namespace factory {

bool writeFactoryGranular(const std::string& root, std::string& error);

}  // namespace factory
