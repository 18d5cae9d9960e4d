/*
 * Carries one command line from its arguments to an exit code: the options are parsed, the module
 * path is settled, and the MIDI file and state a render needs are read before its plug-in is
 * loaded. VST3 renders and both kinds of screenshot branch off to helpers, while a VST2 module is
 * loaded, described, given an optional state chunk and played block by block. HostSequence says
 * what falls into each block, VstHost processes it, and PairLevels and WavWriter then take the
 * same output buffers. The helpers report failure as false plus an error text, which becomes a
 * message and exit code 1.
 */
#include "tools/quorvel-host/HostRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/midifile/MidiFile.h"
#include "platform/os/OsModule.h"
#include "tools/quorvel-host/DemoSequence.h"
#include "tools/quorvel-host/EditorScreenshot.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/HostOptions.h"
#include "tools/quorvel-host/HostReport.h"
#include "tools/quorvel-host/HostSequence.h"
#include "tools/quorvel-host/PresetTour.h"
#include "tools/quorvel-host/Vst3Runner.h"
#include "tools/quorvel-host/VstHost.h"
#include "tools/quorvel-host/WavWriter.h"

namespace quorvelhost {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// No chunk of ours comes near this; it keeps a wrong path from filling the memory.
constexpr std::uintmax_t kLargestStateBytes = 256u * 1024 * 1024;

namespace fs = std::filesystem;

// Without a module argument the plug-in is looked for beside the host program: for
// /opt/q/quorvel-host and VST2 the answer is /opt/q/quorvel.so. When the program's own path is
// unknown the bare name is returned, and absoluteModulePath() then resolves it against the current
// directory.
std::string defaultModulePath(PluginFormat format)
{
    const char* name = format == PluginFormat::kVst3 ? "quorvel.vst3" : "quorvel.so";
    const std::string program = os::executablePath();
    if (program.empty())
        return name;
    return (fs::path(program).parent_path() / name).string();
}

// dlopen searches the library path for a name without a slash; a host means the file.
std::string absoluteModulePath(const std::string& path)
{
    // The error_code overload keeps fs::absolute from throwing; on failure its result is empty and
    // the path is used as it was given.
    std::error_code ignored;
    const fs::path absolute = fs::absolute(path, ignored);
    return absolute.empty() ? path : absolute.string();
}

// An empty file counts as a failure here, which lets runHost() take an empty state vector to mean
// that no state was asked for.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::error_code code;
    // Symbolic links are followed, so a link to a state file passes, while a directory gets the
    // same answer as a missing file.
    if (!fs::is_regular_file(path, code)) {
        error = "cannot read the state file '" + path + "': no such file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, code);
    if (code || size > kLargestStateBytes) {
        error = "cannot read the state file '" + path + "': " +
                (code ? code.message() : std::string("larger than 256 MiB"));
        return false;
    }
    std::ifstream stream(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    if (!stream.good() && !stream.eof()) {
        error = "cannot read the state file '" + path + "'";
        return false;
    }
    if (bytes.empty()) {
        error = "the state file '" + path + "' is empty";
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show in the stream only after
    // this step. A failed open is caught by the same test below, since the fail bit stays set
    // through the write.
    stream.close();
    if (!stream) {
        error = "cannot write the state file '" + path + "'";
        return false;
    }
    return true;
}

// Everything one render needs, checked before the module is touched.
struct RenderInputs {
    midifile::MidiFile sequence;
    std::string sequenceName;
    std::vector<uint8_t> state;
};

// The demo sequence is built at the requested tempo, or at 120 BPM without one. A MIDI file is
// read as it stands; a tempo option is applied to it later, by HostSequence.
bool gatherInputs(const HostOptions& options, RenderInputs& inputs, std::string& error)
{
    if (options.midiPath.empty()) {
        inputs.sequence = buildDemoSequence(options.tempo.value_or(120.0));
        inputs.sequenceName = "the built-in demo sequence";
    } else {
        if (!inputs.sequence.read(options.midiPath)) {
            error = "cannot use the MIDI file: " + inputs.sequence.getError();
            return false;
        }
        inputs.sequenceName = "'" + options.midiPath + "'";
    }
    if (!options.loadStatePath.empty() && !readFile(options.loadStatePath, inputs.state, error))
        return false;
    return true;
}

// Keeps references only, so the host, the options and the sequence must outlive it. The levels are
// filled by run() and read afterwards.
class Render {
public:
    Render(VstHost& host, const HostOptions& options, const HostSequence& sequence)
        : host_(host), options_(options), sequence_(sequence)
    {
    }

    bool run(std::ostream& out, std::string& error)
    {
        AEffect* effect = host_.getEffect();
        // The file gets the first pair unless all are asked for: 16 outputs give 2 channels, a
        // single output gives 1. The levels still cover every output, since they are reset for
        // numOutputs.
        const int32_t written = options_.allPairs ? effect->numOutputs : std::min(effect->numOutputs, 2);
        if (written <= 0) {
            error = "the plug-in has no outputs to render";
            return false;
        }
        // Tested before the file is opened, so an oversized render fails without touching the
        // output path.
        if (WavWriter::dataBytesFor(sequence_.lengthFrames(), written) > WavWriter::kLargestDataBytes) {
            error = "the render would not fit into a WAV file (more than 4 GiB)";
            return false;
        }
        WavWriter wav;
        if (!wav.open(options_.outputPath, written, static_cast<int32_t>(std::lround(options_.sampleRate)))) {
            error = wav.getError();
            return false;
        }

        levels_.reset(effect->numOutputs);
        std::vector<BlockMidiEvent> events;
        // The last block is cut to what remains: 1300 frames in blocks of 512 run as 512, 512 and
        // 276. The loop relies on a positive block size to advance.
        for (int64_t start = 0; start < sequence_.lengthFrames(); start += options_.blockSize) {
            const int32_t frames =
                static_cast<int32_t>(std::min<int64_t>(options_.blockSize, sequence_.lengthFrames() - start));
            sequence_.eventsInBlock(start, frames, events);
            // The transport describes the block's first frame, the same frame from which the event
            // offsets count, so it has to be set before the block is processed.
            host_.setTransport(sequence_.transportAt(start, options_.playing));
            host_.processBlock(events, frames);
            levels_.add(host_.outputs(), frames);
            if (!wav.write(host_.outputs(), frames)) {
                error = wav.getError();
                return false;
            }
        }
        // Closing can fail too, so the success line is printed only after it.
        if (!wav.close()) {
            error = wav.getError();
            return false;
        }
        char line[256];
        std::snprintf(line, sizeof(line), "Wrote %s (%d channel%s, 32-bit float, %d Hz, %.2f s)\n",
                      options_.outputPath.c_str(), written, written == 1 ? "" : "s",
                      static_cast<int>(std::lround(options_.sampleRate)), sequence_.lengthSeconds());
        out << line;
        return true;
    }

    const PairLevels& levels() const { return levels_; }

private:
    VstHost& host_;
    const HostOptions& options_;
    const HostSequence& sequence_;
    PairLevels levels_;
};

// Returning the exit code lets a caller print the reason and leave in one statement.
int failWith(std::ostream& err, const std::string& message)
{
    err << "quorvel-host: " << message << "\n";
    return kExitFailure;
}

// The sequence is passed by pointer and has to stay alive in the caller's inputs for the whole
// call. The state is moved out instead, so inputs.state is not to be read after this.
int runVst3(const HostOptions& options, const std::string& modulePath, RenderInputs& inputs, std::ostream& out,
            std::ostream& err)
{
    Vst3RenderInputs vst3Inputs;
    vst3Inputs.modulePath = modulePath;
    vst3Inputs.sequence = &inputs.sequence;
    vst3Inputs.sequenceName = inputs.sequenceName;
    vst3Inputs.state = std::move(inputs.state);
    std::vector<uint8_t> saved;
    std::string error;
    if (!runVst3Render(options, vst3Inputs, saved, out, error))
        return failWith(err, error);
    if (!options.saveStatePath.empty()) {
        if (!writeFile(options.saveStatePath, saved, error))
            return failWith(err, error);
        out << "Saved the state to " << options.saveStatePath << " (" << saved.size() << " bytes)\n";
    }
    return 0;
}

}  // namespace

int runHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    HostOptions options;
    std::string error;
    if (!parseHostOptions(arguments, options, error)) {
        err << "quorvel-host: " << error << "\n" << "Try 'quorvel-host --help'.\n";
        return kExitUsage;
    }
    if (options.help) {
        out << hostUsage();
        return 0;
    }

    const std::string modulePath =
        absoluteModulePath(options.modulePath.empty() ? defaultModulePath(options.format) : options.modulePath);
    std::error_code code;
    // Existence is enough at this point, because a VST3 module may be a bundle, a directory whose
    // inner file Vst3Host::load() finds.
    if (!fs::exists(modulePath, code))
        return failWith(err, "no module at '" + modulePath + "'");

    if (!options.tourFolder.empty() && options.format == PluginFormat::kVst3)
        return failWith(err, "the tour loads its presets as VST2 chunks: use --format vst2");
    const bool screenshot = !options.editorScreenshotPath.empty();
    // A VST3 screenshot needs neither sequence nor state and ends here. The VST2 one waits until
    // VstHost has loaded and described the module.
    if (screenshot && options.format == PluginFormat::kVst3) {
        Vst3Host host;
        if (!host.load(modulePath))
            return failWith(err, host.getError());
        if (!takeVst3EditorScreenshot(host, options.editorScreenshotPath, options.editorClicks, out, error))
            return failWith(err, error);
        return 0;
    }
    RenderInputs inputs;
    if (!options.describeOnly && !screenshot && !gatherInputs(options, inputs, error))
        return failWith(err, error);

    if (options.format == PluginFormat::kVst3)
        return runVst3(options, modulePath, inputs, out, err);

    VstHost host;
    if (!host.load(modulePath))
        return failWith(err, host.getError());
    printDescription(host, modulePath, options.describeOnly, out);
    if (options.describeOnly)
        return 0;
    if (screenshot) {
        if (!takeEditorScreenshot(host, options.editorScreenshotPath, options.editorClicks, out, error))
            return failWith(err, error);
        return 0;
    }

    // renderPresetTour() expects a started host and loads its chunks while it runs; stop() follows
    // whether or not the tour succeeded.
    if (!options.tourFolder.empty()) {
        host.start(options.sampleRate, options.blockSize);
        const bool toured = renderPresetTour(host, options, out, error);
        host.stop();
        return toured ? 0 : failWith(err, error);
    }

    // The chunk goes in before start(), so the first block already plays with the loaded state.
    if (!inputs.state.empty()) {
        if (!host.loadChunk(inputs.state))
            return failWith(err, host.getError());
        out << "Loaded the state chunk from " << options.loadStatePath << " (" << inputs.state.size()
            << " bytes)\n";
    }

    const HostSequence sequence(inputs.sequence, options.sampleRate, options.tailSeconds, options.tempo);
    char line[256];
    std::snprintf(line, sizeof(line), "\nRendering %s: %zu MIDI events, %.2f s at %d Hz in blocks of %d frames%s\n",
                  inputs.sequenceName.c_str(), sequence.events().size(), sequence.lengthSeconds(),
                  static_cast<int>(std::lround(options.sampleRate)), options.blockSize,
                  options.playing ? "" : ", transport stopped");
    out << line;

    host.start(options.sampleRate, options.blockSize);
    Render render(host, options, sequence);
    if (!render.run(out, error))
        return failWith(err, error);
    host.stop();

    printLevels(host, render.levels(), out);
    if (!host.midiReceived().empty() || !host.automation().empty())
        out << "The plug-in sent " << host.midiReceived().size() << " MIDI events and "
            << host.automation().size() << " automation values to the host.\n";

    // Taken after the render, so the file holds the state as the plug-in has it after playing, not
    // the one loaded before.
    if (!options.saveStatePath.empty()) {
        std::vector<uint8_t> chunk;
        if (!host.saveChunk(chunk))
            return failWith(err, host.getError());
        if (!writeFile(options.saveStatePath, chunk, error))
            return failWith(err, error);
        out << "Saved the state chunk to " << options.saveStatePath << " (" << chunk.size() << " bytes)\n";
    }
    return 0;
}

}  // namespace quorvelhost
