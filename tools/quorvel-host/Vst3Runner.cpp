/*
 * Renders a MIDI sequence through a VST3 plug-in into a WAV file, in one straight run from loading
 * the module to printing the levels. The host gets the state before it is started; a loop then
 * hands it transport and events block by block and passes its output channels to both the level
 * meter and the WAV writer. The state to be saved is read last, so it reflects what the render
 * did. A step that fails leaves its message in error and ends the run with false.
 */
#include "tools/quorvel-host/Vst3Runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/quorvel-host/HostReport.h"
#include "tools/quorvel-host/HostSequence.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/WavWriter.h"

namespace quorvelhost {

namespace {

void printVst3Description(const Vst3Host& host, bool listOutputs, std::ostream& out)
{
    const Vst3Host::Description& d = host.description();
    char line[512];
    out << "Module:          " << host.modulePath() << " (VST3)\n";
    out << "Class name:      " << d.name << "\n";
    out << "Vendor:          " << d.vendor << "\n";
    out << "Factory vendor:  " << d.factoryVendor << "\n";
    out << "Version:         " << d.version << "\n";
    out << "Category:        " << d.category << "\n";
    out << "Sub-categories:  " << d.subCategories << "\n";
    out << "SDK version:     " << d.sdkVersion << "\n";
    out << "Class id:        " << d.classId << "\n";
    // Sums the channels over the output buses, so buses of 2, 2 and 1 channels print as 3 out (5
    // channels).
    int32_t channels = 0;
    for (int32_t count : d.outputBusChannels)
        channels += count;
    std::snprintf(line, sizeof line, "Audio buses:     %d in, %zu out (%d channels)\n", d.audioInputs,
                  d.outputBusChannels.size(), channels);
    out << line;
    std::snprintf(line, sizeof line, "Event buses:     %d in, %d out\n", d.eventInputs, d.eventOutputs);
    out << line;
    std::snprintf(line, sizeof line, "Parameters:      %d\n", d.parameterCount);
    out << line;
    if (listOutputs) {
        out << "Output buses:\n";
        for (size_t bus = 0; bus < d.outputBusNames.size(); ++bus) {
            std::snprintf(line, sizeof line, "  %2zu  %s (%d channels)\n", bus + 1, d.outputBusNames[bus].c_str(),
                          d.outputBusChannels[bus]);
            out << line;
        }
    }
}

// One name per output pair: a bus's name for each pair of its channels.
std::vector<std::string> pairNames(const Vst3Host::Description& d)
{
    std::vector<std::string> names;
    // Channels are rounded up to pairs and a bus gets at least one name: 6 channels give its name
    // three times, 3 give it twice, and 1 or 0 once.
    for (size_t bus = 0; bus < d.outputBusNames.size(); ++bus)
        for (int32_t pair = 0; pair < std::max(1, (d.outputBusChannels[bus] + 1) / 2); ++pair)
            names.push_back(d.outputBusNames[bus]);
    return names;
}

}  // namespace

bool runVst3Render(const HostOptions& options, const Vst3RenderInputs& inputs, std::vector<uint8_t>& savedState,
                   std::ostream& out, std::string& error)
{
    Vst3Host host;
    if (!host.load(inputs.modulePath)) {
        error = host.getError();
        return false;
    }
    printVst3Description(host, options.describeOnly, out);
    // A mere description ends in success here, before the plug-in is started or the output file
    // created.
    if (options.describeOnly)
        return true;

    if (!inputs.state.empty()) {
        if (!host.loadState(inputs.state)) {
            error = host.getError();
            return false;
        }
        out << "Loaded the state from " << options.loadStatePath << " (" << inputs.state.size() << " bytes)\n";
    }

    const HostSequence sequence(*inputs.sequence, options.sampleRate, options.tailSeconds, options.tempo);
    char line[256];
    std::snprintf(line, sizeof(line),
                  "\nRendering %s through VST3: %zu MIDI events, %.2f s at %d Hz in blocks of %d frames%s\n",
                  inputs.sequenceName.c_str(), sequence.events().size(), sequence.lengthSeconds(),
                  static_cast<int>(std::lround(options.sampleRate)), options.blockSize,
                  options.playing ? "" : ", transport stopped");
    out << line;

    if (!host.start(options.sampleRate, options.blockSize)) {
        error = host.getError();
        return false;
    }
    // The file takes at most two channels unless all pairs are asked for, while the levels cover
    // the outputs in full: with 8 outputs the default writes 2 and measures 8.
    const int32_t written = options.allPairs ? host.outputCount() : std::min(host.outputCount(), 2);
    if (written <= 0) {
        error = "the plug-in has no outputs to render";
        return false;
    }
    // Checked before the file is opened, so a render that is too long leaves an existing file as
    // it was. A stereo frame takes 8 bytes, which allows 536870901 frames.
    if (WavWriter::dataBytesFor(sequence.lengthFrames(), written) > WavWriter::kLargestDataBytes) {
        error = "the render would not fit into a WAV file (more than 4 GiB)";
        return false;
    }
    WavWriter wav;
    if (!wav.open(options.outputPath, written, static_cast<int32_t>(std::lround(options.sampleRate)))) {
        error = wav.getError();
        return false;
    }
    PairLevels levels;
    levels.reset(host.outputCount());
    std::vector<BlockMidiEvent> events;
    for (int64_t start = 0; start < sequence.lengthFrames(); start += options.blockSize) {
        // The last block takes what is left: 1000 frames in blocks of 512 are rendered as 512 and
        // 488. The block size must be above zero, or start would not advance.
        const auto frames = static_cast<int32_t>(std::min<int64_t>(options.blockSize, sequence.lengthFrames() - start));
        sequence.eventsInBlock(start, frames, events);
        host.setTransport(sequence.transportAt(start, options.playing));
        host.processBlock(events, frames);
        levels.add(host.outputs(), frames);
        if (!wav.write(host.outputs(), frames)) {
            error = wav.getError();
            return false;
        }
    }
    // Closed here rather than by the destructor, because the final sizes are written now and a
    // failure must reach the caller.
    if (!wav.close()) {
        error = wav.getError();
        return false;
    }
    host.stop();
    std::snprintf(line, sizeof(line), "Wrote %s (%d channel%s, 32-bit float, %d Hz, %.2f s)\n",
                  options.outputPath.c_str(), written, written == 1 ? "" : "s",
                  static_cast<int>(std::lround(options.sampleRate)), sequence.lengthSeconds());
    out << line;
    printLevels(pairNames(host.description()), levels, out);
    const size_t sent = host.eventsReceived().events.size();
    const size_t edits = host.componentHandler().edits.size();
    if (sent || edits)
        out << "The plug-in sent " << sent << " events and " << edits << " parameter edits to the host.\n";

    // Only fills savedState; storing the bytes under the path is left to the caller.
    if (!options.saveStatePath.empty() && !host.saveState(savedState)) {
        error = host.getError();
        return false;
    }
    return true;
}

}  // namespace quorvelhost
