#pragma once

// The factory's sampled instruments, "samples/Instruments/<group>/<name>.qvms" with their ".tune"
// side files: pianos, bells, mallets, plucked strings, pads, organs, basses and voices rendered by
// our own additive, modal and FM synthesis, a zone every four semitones, two velocity layers
// where the sound changes with velocity, and sustaining sounds looped over whole periods from a
// zero crossing.

#include <string>

namespace factory {

bool writeFactoryMultisamples(const std::string& root, std::string& error);

}  // namespace factory
