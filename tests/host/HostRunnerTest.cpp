/*
 * Runs the command-line host inside the test process through quorvelhost::runHost and judges it by
 * its exit code, the text on its two streams and the files it leaves behind. The fixture gives a
 * test its own temporary folder, turns an argument list into a HostRun and deletes the folder
 * afterwards. The render tests work out the WAV size from tempo, tail, rate and channel count, so
 * a frame too many or too few fails them. The later tests chain runs through saved state files and
 * go through a table of failing command lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "platform/midifile/MidiFile.h"
#include "platform/os/OsLoadedModule.h"
#include "platform/os/OsModule.h"
#include "support/TestSupport.h"
#include "tools/quorvel-host/HostRunner.h"

namespace {

namespace fs = std::filesystem;

using hosttest::contains;
using hosttest::HostRun;

struct HostRunnerTest : testing::Test {
    fs::path folder = testsupport::makeTemporaryFolder("host-runner");
    std::string module = hosttest::modulePath();

    void TearDown() override { fs::remove_all(folder); }

    // The list is taken by value, so the module option goes into a copy and the caller's table
    // rows stay as they are. Pass withModule as false when the arguments bring their own --module
    // or when the run has to work without one.
    HostRun run(std::vector<std::string> arguments, bool withModule = true)
    {
        if (withModule)
            arguments.insert(arguments.begin(), {"--module", module});
        std::ostringstream out, err;
        const int code = quorvelhost::runHost(arguments, out, err);
        return {code, out.str(), err.str()};
    }
    std::string path(const char* name) const { return (folder / name).string(); }
};

TEST_F(HostRunnerTest, DescribesThePluginAsAHostSeesIt)
{
    const HostRun result = run({"--describe"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    // The spacing inside these strings is part of the match, so realigning the report's columns
    // breaks the test. Values printed in two forms have to agree: 66562 is 0x10402, and 34 outputs
    // are 17 pairs.
    for (const char* line : {"Effect name:     KDR Quorvel", "Vendor:          Brennix",
                             "Product:         Brennix Tonewerk", "Unique id:       'Qrvl' (0x5172766C)",
                             "Category:        instrument (2)", "Inputs:          0",
                             "Outputs:         34 (17 stereo pairs)", "Vendor version:  66562 (0x10402)",
                             "receiveVstMidiEvent yes", "bypass yes", "Editor:          1743 x 1118", "Output pairs:", " 1  Qrvl Master",
                             "17  Qrvl CRSH"})
        EXPECT_TRUE(contains(result.out, line)) << line << "\n" << result.out;
}

TEST_F(HostRunnerTest, RendersTheDemoToAWavFileWithTheMainPairSounding)
{
    // The render is 88200 frames long, which blocks of 1000 do not divide: 88 full blocks leave
    // 200 frames. The file size checked at the end thus also shows that the last block is cut to
    // length.
    const HostRun result = run({"--out", path("demo.wav"), "--tempo", "480", "--tail", "0", "--block", "1000"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Rendering the built-in demo sequence")) << result.out;
    EXPECT_FALSE(contains(result.out, "The render is silent")) << result.out;
    const size_t mainPair = result.out.find(" 1  Qrvl Master");
    ASSERT_NE(mainPair, std::string::npos) << result.out;
    // Keeps just this pair's row, from its label to the line end, so that -inf in the row of
    // another pair cannot fail the check.
    const std::string main = result.out.substr(mainPair, result.out.find('\n', mainPair) - mainPair);
    EXPECT_FALSE(contains(main, "-inf")) << main;
    const size_t lastPair = result.out.find("17  Qrvl CRSH");
    ASSERT_NE(lastPair, std::string::npos) << result.out;
    const std::string line = result.out.substr(lastPair, result.out.find('\n', lastPair) - lastPair);
    // Two -inf columns with five spaces between them make 13 characters. The label found above is
    // 13 characters long too, so the row cannot be shorter and the subtraction cannot wrap.
    EXPECT_EQ(line.substr(line.size() - 13), "-inf     -inf") << "peak and RMS of a silent pair: " << line;
    // Four bars at 480 bpm are two seconds of stereo float frames behind a 58-byte header.
    EXPECT_EQ(fs::file_size(path("demo.wav")), 58u + 2u * 44100u * 2u * 4u);
}

TEST_F(HostRunnerTest, AllPairsGoIntoOneFileAtTheChosenRate)
{
    // Sixteen quarters at 960 bpm last 1 s and the tail adds 0.5 s, which is 72000 frames at 48000
    // Hz. The length must come out the same although the transport is stopped.
    const HostRun result = run({"--out", path("pairs.wav"), "--all-pairs", "--rate", "48000", "--tempo", "960",
                            "--tail", "0.5", "--block", "4096", "--stopped"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "34 channels, 32-bit float, 48000 Hz, 1.50 s")) << result.out;
    EXPECT_TRUE(contains(result.out, "transport stopped")) << result.out;
    // A frame is 34 floats of 4 bytes, or 136 bytes. The header is 80 bytes here, against 58 in
    // the stereo files.
    EXPECT_EQ(fs::file_size(path("pairs.wav")), 80u + 72000u * 34u * 4u);
}

TEST_F(HostRunnerTest, RendersAMidiFile)
{
    midifile::MidiFile file;
    file.setTicksPerQuarterNote(96);
    // At 60 bpm the note-off at tick 96, one quarter, falls at 1 s; the tail makes it 1.25 s, or
    // 55125 frames at the default 44100 Hz. The tempo event is not among the 2 events reported.
    file.addEvent(0, midifile::MidiEvent::tempoBpm(0, 60.0));
    file.addEvent(1, midifile::MidiEvent::noteOn(0, 0, 60, 100));
    file.addEvent(1, midifile::MidiEvent::noteOff(96, 0, 60));
    ASSERT_TRUE(file.write(path("one-note.mid")));
    const HostRun result = run({"--midi", path("one-note.mid"), "--out", path("note.wav"), "--tail", "0.25"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "2 MIDI events, 1.25 s")) << result.out;
    EXPECT_EQ(fs::file_size(path("note.wav")), 58u + 55125u * 8u);
}

TEST_F(HostRunnerTest, StateSavedByOneRunLoadsIntoTheNext)
{
    // This run only supplies a state to start from. The comparison is between the two later runs,
    // which both load a state before they save one, so it asks that load, render and save
    // reproduce the same bytes.
    const HostRun fresh = run({"--save-state", path("given.state"), "--out", path("f.wav"), "--tempo", "960", "--tail", "0"});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    const HostRun first = run({"--load-state", path("given.state"), "--save-state", path("first.state"), "--out",
                           path("a.wav"), "--tempo", "960", "--tail", "0"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(contains(first.out, "Loaded the state chunk from")) << first.out;
    const std::vector<uint8_t> state = hosttest::readFile(path("first.state"));
    // readFile gives an empty vector for a file it cannot open, so without this check two missing
    // state files would compare equal below.
    ASSERT_FALSE(state.empty());

    const HostRun second = run({"--load-state", path("first.state"), "--save-state", path("second.state"), "--out",
                            path("b.wav"), "--tempo", "960", "--tail", "0"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(contains(second.out, "(" + std::to_string(state.size()) + " bytes)")) << second.out;
    EXPECT_EQ(hosttest::readFile(path("second.state")), state);
}

TEST_F(HostRunnerTest, FailuresGiveAClearMessageAndANonZeroExit)
{
    // A shared object that is no plug-in: zlib, wherever this system keeps it.
    os::LoadedModule zlib;
    ASSERT_TRUE(zlib.load("libz.so.1")) << zlib.getError();
    const std::string zlibPath = os::modulePath(os::moduleContaining(zlib.findSymbol("zlibVersion")));
    ASSERT_FALSE(zlibPath.empty());
    // Six bytes that stop right after the start of a MIDI header. The table uses the file twice,
    // as a broken MIDI file and as a module that is no shared object.
    hosttest::writeFile(path("garbage.mid"), {'M', 'T', 'h', 'd', 0, 0});
    hosttest::writeFile(path("empty.state"), {});

    // In these rows exit code 2 stands for a command line that cannot be parsed and 1 for a file
    // or module that cannot be used. The message is only a part of the expected error text.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool withModule;
        int exitCode;
        std::string message;
    } cases[] = {
        {"unknown option", {"--loud"}, true, 2, "quorvel-host: unknown option '--loud'"},
        {"bad number", {"--rate", "lots"}, true, 2, "--rate takes a number"},
        {"missing module", {"--module", path("nothing.so")}, false, 1, "no module at '" + path("nothing.so") + "'"},
        {"not a plug-in", {"--module", zlibPath, "--describe"}, false, 1, "exports neither VSTPluginMain nor MAIN"},
        {"not a shared object", {"--module", path("garbage.mid")}, false, 1, "cannot load the module"},
        {"missing MIDI file", {"--midi", path("nothing.mid")}, true, 1, "cannot use the MIDI file: cannot open"},
        {"unreadable MIDI file", {"--midi", path("garbage.mid")}, true, 1, "no MThd header"},
        {"missing state", {"--load-state", path("nothing.state")}, true, 1, "no such file"},
        {"empty state", {"--load-state", path("empty.state")}, true, 1, "is empty"},
        {"unwritable WAV", {"--out", path("no/such/folder.wav"), "--tempo", "960", "--tail", "0"}, true, 1,
         "cannot create"},
    };
    // The checks are EXPECTs, so one failing row does not hide the rest, and the trace names the
    // row.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const HostRun result = run(row.arguments, row.withModule);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_TRUE(contains(result.err, row.message)) << result.err;
    }
}

TEST_F(HostRunnerTest, HelpDescribesTheOptions)
{
    const HostRun result = run({"--help"}, false);
    EXPECT_EQ(result.exitCode, 0);
    for (const char* option : {"--module", "--midi", "--out", "--all-pairs", "--rate", "--block", "--tempo",
                               "--stopped", "--load-state", "--save-state", "--describe"})
        EXPECT_TRUE(contains(result.out, option)) << option;
}

}  // namespace
