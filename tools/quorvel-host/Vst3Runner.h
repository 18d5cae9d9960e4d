#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/midifile/MidiFile.h"
#include "tools/quorvel-host/HostOptions.h"

namespace quorvelhost {

// What a VST3 run renders: the checked inputs of the command line.
struct Vst3RenderInputs {
    std::string modulePath;  // the bundle folder or its module
    const midifile::MidiFile* sequence = nullptr;
    std::string sequenceName;
    std::vector<uint8_t> state;  // loaded through the component's stream before rendering
};

// Loads the plug-in as a VST3 host does, prints its description and, unless only that is
// asked, renders the sequence to the WAV file and prints the levels. The state the component
// gave after the render goes to savedState when the options ask to save it. False with a
// message on failure.
bool runVst3Render(const HostOptions& options, const Vst3RenderInputs& inputs, std::vector<uint8_t>& savedState,
                   std::ostream& out, std::string& error);

}  // namespace quorvelhost
