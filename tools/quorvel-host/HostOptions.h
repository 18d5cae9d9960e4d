#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvelhost {

// The plug-in interface the host loads the module through.
enum class PluginFormat { kVst2, kVst3 };

// A left click on the open editor, in its window's pixels.
struct EditorClick {
    int x = 0, y = 0;
};

// What one run of the test host does, from its command line.
struct HostOptions {
    PluginFormat format = PluginFormat::kVst2;
    std::string modulePath;     // empty: quorvel.so (VST3: the quorvel.vst3 bundle) beside the host program
    std::string midiPath;       // empty: the built-in demo sequence
    std::string tourFolder;     // set: the factory tour of the presets below this folder instead
    std::string outputPath = "quorvel-render.wav";
    std::string loadStatePath;  // state chunk loaded before rendering
    std::string saveStatePath;  // state chunk saved after rendering
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    std::optional<double> tempo;  // overrides the sequence's own tempo
    bool playing = true;
    double tailSeconds = 2.0;
    bool allPairs = false;
    bool describeOnly = false;
    std::string editorScreenshotPath;  // set: a PNG of the open editor instead of a render
    std::vector<EditorClick> editorClicks;  // made in turn, each once the picture holds still
    bool help = false;
};

// Parses the arguments after the program name. False with a message on bad input.
bool parseHostOptions(const std::vector<std::string>& arguments, HostOptions& options, std::string& error);

const char* hostUsage();

}  // namespace quorvelhost
