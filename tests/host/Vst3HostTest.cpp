// The test host as a VST3 host: the bundle loaded through GetPluginFactory renders what the
// VST2 host renders, its state travels through the component's stream, and the host objects
// behave as the plug-in may expect of a host.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "platform/os/OsLoadedModule.h"
#include "platform/os/OsModule.h"
#include "support/TestSupport.h"
#include "tools/quorvel-host/HostRunner.h"
#include "tools/quorvel-host/Vst3Host.h"
#include "tools/quorvel-host/Vst3HostObjects.h"

namespace {

namespace fs = std::filesystem;

using hosttest::contains;
using hosttest::decibels;
using hosttest::HostRun;

// The two channels of one file, split apart. Both vectors have the same length, and both are empty
// when the file has no data chunk.
struct MainPair {
    std::vector<float> left, right;
};

// Walks the chunks after the 12-byte RIFF header until it meets "data", then splits the
// interleaved frames. The format chunk is not read, so the file must hold two channels of 32-bit
// floats.
MainPair readStereoMainPair(const fs::path& path)
{
    const std::vector<uint8_t> bytes = hosttest::readFile(path);
    MainPair pair;
    size_t at = 12;
    // An id and a size take 8 bytes, and both must fit before either is read.
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            // The declared size is capped by the bytes present, so a cut-off file cannot be read
            // past its end. A frame is 8 bytes: a size of 40 gives 5 frames, and an incomplete
            // last frame is dropped.
            const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / 8;
            pair.left.resize(frames);
            pair.right.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                std::memcpy(&pair.left[i], &bytes[at + 8 + 8 * i], 4);
                std::memcpy(&pair.right[i], &bytes[at + 12 + 8 * i], 4);
            }
            break;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a size of 5
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return pair;
}

// Gives each test a folder of its own and removes it afterwards, so no test finds the files of
// another.
struct Vst3HostTest : testing::Test {
    fs::path folder = testsupport::makeTemporaryFolder("vst3-host");
    void TearDown() override { fs::remove_all(folder); }

    // Calls the host's command-line entry inside the test process and captures both streams, so a
    // test can check the exit code, the output and the error text together.
    HostRun run(std::vector<std::string> arguments)
    {
        std::ostringstream out, err;
        const int code = quorvelhost::runHost(arguments, out, err);
        return {code, out.str(), err.str()};
    }
    HostRun runVst3(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--format", "vst3", "--module", hosttest::bundlePath()});
        return run(arguments);
    }
    std::string path(const char* name) const { return (folder / name).string(); }
};

TEST_F(Vst3HostTest, DescribesTheBundleAsAVst3HostSeesIt)
{
    const HostRun result = runVst3({"--describe"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Each text is searched for on its own, so their order in the output is not checked. The 34
    // channels are the 17 stereo buses times two.
    for (const char* line :
         {"quorvel.vst3/Contents/x86_64-linux/quorvel.so (VST3)", "Class name:      KDR Quorvel",
          "Vendor:          Brennix", "Category:        Audio Module Class", "Sub-categories:  Instrument|Synth",
          "Version:         1.4.2", "Class id:        647541745242584E575250525172766C",
          "Audio buses:     0 in, 17 out (34 channels)", "Event buses:     1 in, 1 out", " 1  Qrvl Master (2 channels)",
          "17  Qrvl CRSH (2 channels)"})
        EXPECT_TRUE(contains(result.out, line)) << line << "\n" << result.out;
}

// The demo at four times its tempo, in blocks that are no power of two, through both formats.
TEST_F(Vst3HostTest, RendersTheDemoAsTheVst2HostDoes)
{
    const std::vector<std::string> render = {"--tempo", "480", "--tail", "0", "--block", "1000"};
    std::vector<std::string> vst2 = {"--module", hosttest::modulePath(), "--out", path("vst2.wav")};
    vst2.insert(vst2.end(), render.begin(), render.end());
    std::vector<std::string> vst3 = {"--out", path("vst3.wav")};
    vst3.insert(vst3.end(), render.begin(), render.end());

    const HostRun second = run(vst2);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const HostRun third = runVst3(vst3);
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_TRUE(contains(third.out, "Rendering the built-in demo sequence through VST3")) << third.out;
    // Equal sizes show that both hosts wrote the same amount of audio before any sample is
    // compared.
    EXPECT_EQ(fs::file_size(path("vst3.wav")), fs::file_size(path("vst2.wav")));

    const MainPair a = readStereoMainPair(path("vst2.wav"));
    const MainPair b = readStereoMainPair(path("vst3.wav"));
    // At this tempo and without a tail the demo lasts two seconds, 88200 frames. A render cut
    // short or run on in both formats alike would pass the comparison of a with b, but not this
    // check.
    ASSERT_EQ(a.left.size(), size_t(2 * 44100));
    ASSERT_EQ(b.left.size(), a.left.size());
    for (const auto& [name, x, y] : {std::tuple{"left", &a.left, &b.left}, std::tuple{"right", &a.right, &b.right}}) {
        SCOPED_TRACE(name);
        // Two silent renders would agree with each other, and the ratios below divide by these
        // levels, so the reference has to sound first.
        ASSERT_GT(testsupport::peak(*x), 0.01f) << "the demo sounds";
        // Levels are compared, not samples: 0.1 dB allows a difference of about 1.2 % in
        // amplitude.
        EXPECT_NEAR(decibels(testsupport::peak(*y) / testsupport::peak(*x)), 0.0, 0.1);
        EXPECT_NEAR(decibels(testsupport::rms(*y) / testsupport::rms(*x)), 0.0, 0.1);
    }
}

TEST_F(Vst3HostTest, AStateSavedThroughTheStreamLoadsIntoANewInstanceAndSavesBackUnchanged)
{
    const HostRun first = runVst3({"--save-state", path("first.state"), "--out", path("a.wav"), "--tempo", "960",
                                   "--tail", "0"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(contains(first.out, "Saved the state to")) << first.out;
    const std::vector<uint8_t> saved = hosttest::readFile(path("first.state"));
    ASSERT_GT(saved.size(), 8u) << "a length, a reserved word and the blob";

    const HostRun second = runVst3({"--load-state", path("first.state"), "--save-state", path("second.state"),
                                    "--out", path("b.wav"), "--tempo", "960", "--tail", "0"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(contains(second.out, "Loaded the state from")) << second.out;
    // Compares the whole files, framing included, so a change in the length or the reserved word
    // would show as well.
    EXPECT_EQ(hosttest::readFile(path("second.state")), saved);

    // A stream whose framing promises more than it holds is refused, and nothing renders.
    hosttest::writeFile(path("short.state"), {200, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3});
    // The first four bytes announce 200 bytes of state, the next four are the reserved word, and
    // only 3 bytes follow.
    const HostRun refused = runVst3({"--load-state", path("short.state"), "--out", path("c.wav")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(contains(refused.err, "the component refused the state")) << refused.err;
    EXPECT_FALSE(fs::exists(path("c.wav")));
}

TEST_F(Vst3HostTest, FailuresGiveAClearMessage)
{
    os::LoadedModule zlib;
    // A shared object that loads but lacks the VST3 entry points. The bare library name is no
    // path, so the address of one of its symbols is used to find the file it was loaded from.
    ASSERT_TRUE(zlib.load("libz.so.1")) << zlib.getError();
    const std::string zlibPath = os::modulePath(os::moduleContaining(zlib.findSymbol("zlibVersion")));
    fs::create_directories(folder / "empty.vst3");
    const struct {
        const char* name;
        std::string module;
        std::string message;
    } cases[] = {
        {"no plug-in", zlibPath, "exports no ModuleEntry and ModuleExit"},
        {"a bundle without its module", path("empty.vst3"),
         "no VST3 module at '" + path("empty.vst3") + "/Contents/x86_64-linux/empty.so'"},
        {"nothing there", path("missing.vst3"), "no module at"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Uses run and not runVst3, which would put the real bundle in front as a module of its
        // own.
        const HostRun result = run({"--format", "vst3", "--module", row.module, "--describe"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(contains(result.err, row.message)) << result.err;
    }
}

// The loudest sample of the main pair 0.4 s after a key's release, the sustain pedal held
// through the release or not. The pedal reaches the plug-in as a parameter change through its
// MIDI mapping; the plug-in gives back every reference it took on the host's objects.
float loudestAfterRelease(bool pedal)
{
    quorvelhost::Vst3Host host;
    EXPECT_TRUE(host.load(hosttest::bundlePath())) << host.getError();
    EXPECT_GT(host.hostReferences(), 0u) << "the plug-in holds the context and the component handler";
    // At 44100 Hz a block of 441 frames lasts 10 ms, which makes the block counts below easy to
    // read as time.
    EXPECT_TRUE(host.start(44100.0, 441)) << host.getError();
    host.setTransport(quorvelhost::TransportState{});
    // The pedal is set at frame 0 and the note starts at frame 1, so the pedal's state is known
    // before the note. Without the pedal the controller is still sent, with value 0, so both runs
    // take the same path.
    host.processBlock({{0, {0xB0, 64, uint8_t(pedal ? 127 : 0)}}, {1, {0x90, 60, 100}}}, 441);
    // Holds the note for another 100 ms before the key is released.
    for (int32_t block = 0; block < 10; ++block)
        host.processBlock({}, 441);
    host.processBlock({{0, {0x80, 60, 0}}}, 441);
    float loudest = 0.0f;
    for (int32_t block = 0; block < 50; ++block) {
        host.processBlock({}, 441);
        // Only blocks 40 to 49 count. The release block itself lasts 10 ms, so they cover 0.41 s
        // to 0.51 s after the release.
        if (block >= 40)
            loudest = std::max({loudest, testsupport::peak(host.outputs()[0], 441),
                                testsupport::peak(host.outputs()[1], 441)});
    }
    // Must come before the last count, since the plug-in holds references while it is loaded. The
    // outputs have been read by now.
    host.unload();
    EXPECT_EQ(host.hostReferences(), 0u);
    return loudest;
}

TEST(Vst3HostDirectTest, MappedControllersReachThePluginAsParameterChanges)
{
    // The run without the pedal shows that the note dies away by itself within this time, so the
    // level in the second run can only come from the pedal. The two limits lie a factor of 1000
    // apart.
    EXPECT_LT(loudestAfterRelease(false), 1e-5f) << "the release has ended";
    EXPECT_GT(loudestAfterRelease(true), 0.01f) << "the pedal holds the note";
}

TEST(Vst3HostObjectsTest, TheMemoryStreamSeeksReadsAndWritesAsAHostStreamDoes)
{
    quorvelhost::Vst3MemoryStream stream;
    int32_t moved = -1;
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(stream.write(bytes, 5, &moved), vst3::kResultOk);
    EXPECT_EQ(moved, 5);
    int64_t where = -1;
    EXPECT_EQ(stream.tell(&where), vst3::kResultOk);
    EXPECT_EQ(where, 5);
    // Two bytes back from the end of 5 is position 3.
    EXPECT_EQ(stream.seek(-2, vst3::IBStream::kIBSeekEnd, &where), vst3::kResultOk);
    EXPECT_EQ(where, 3);
    uint8_t read[4] = {};
    // Four bytes are asked for and two remain. A short read still succeeds, and the caller learns
    // of it from the count alone.
    EXPECT_EQ(stream.read(read, 4, &moved), vst3::kResultOk);
    EXPECT_EQ(moved, 2) << "only what is left";
    EXPECT_EQ(read[0], 4);
    EXPECT_EQ(read[1], 5);
    // The read left the position at 5, so 6 back would be -1.
    EXPECT_EQ(stream.seek(-6, vst3::IBStream::kIBSeekCur, &where), vst3::kInvalidArgument) << "before the start";
    EXPECT_EQ(stream.seek(1, 7, &where), vst3::kInvalidArgument) << "no such mode";
    EXPECT_EQ(stream.read(nullptr, 1, &moved), vst3::kInvalidArgument);
    EXPECT_EQ(stream.tell(nullptr), vst3::kInvalidArgument);
    // Writing past the end after a seek grows the stream.
    EXPECT_EQ(stream.seek(7, vst3::IBStream::kIBSeekSet, nullptr), vst3::kResultOk);
    EXPECT_EQ(stream.write(bytes, 1, nullptr), vst3::kResultOk);
    // The stream held 5 bytes and the write went to position 7, so the gap at 5 and 6 is filled
    // with zeros.
    EXPECT_EQ(stream.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 1}));
}

TEST(Vst3HostObjectsTest, ParameterQueuesKeepOnePointPerOffsetInSampleOrder)
{
    quorvelhost::Vst3ParameterChanges changes;
    int32_t index = -1;
    vst3::IParamValueQueue* queue = changes.addParameterData(42, index);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes.addParameterData(42, index), queue) << "one queue per parameter";
    // The first queue is used again below, so adding a second parameter must leave the pointer to
    // it valid.
    EXPECT_EQ(changes.addParameterData(7, index)->getParameterId(), 7u);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(queue->addPoint(10, 0.25, index), vst3::kResultOk);
    EXPECT_EQ(queue->addPoint(10, 0.5, index), vst3::kResultOk);
    EXPECT_EQ(index, 0) << "the same offset replaces the value";
    EXPECT_EQ(queue->addPoint(5, 0.75, index), vst3::kInvalidArgument) << "points stay in sample order";
    int32_t offset = 0;
    double value = 0.0;
    // Three calls leave one point: the second replaced the first, and the refused one added
    // nothing.
    ASSERT_EQ(queue->getPointCount(), 1);
    ASSERT_EQ(queue->getPoint(0, offset, value), vst3::kResultOk);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(queue->getPoint(1, offset, value), vst3::kInvalidArgument);
    // Two queues exist, at 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
}

}  // namespace

// From start-up to close, none of what a host does alone (automation of every parameter,
// controllers, notes, saving, loading a state) is an edit of the user's: the plug-in sends no
// performEdit outside a begin/end pair, and asks the host to read the values again instead.
TEST(Vst3HostDirectTest, NoPerformEditOutsideAGestureFromStartUpToClose)
{
    quorvelhost::Vst3Host host;
    ASSERT_TRUE(host.load(hosttest::bundlePath())) << host.getError();
    // The handler is read again after unload, so this reference has to outlive the plug-in.
    const quorvelhost::Vst3ComponentHandler& handler = host.componentHandler();
    ASSERT_TRUE(host.start(48000.0, 256)) << host.getError();
    const int32_t count = host.parameterCount();
    for (int32_t i = 0; i < count; ++i)
        host.setParameter(host.parameterId(i), 0.37);
    host.processBlock({{0, {0xB0, 1, 90}}, {0, {0x90, 64, 100}}}, 256);
    host.processBlock({{0, {0x80, 64, 0}}}, 256);
    std::vector<uint8_t> state;
    ASSERT_TRUE(host.saveState(state));
    // Marks where the list stands now, so requests made during start-up or automation cannot pass
    // for the answer to the load.
    const size_t restartsBefore = handler.restartFlags.size();
    ASSERT_TRUE(host.loadState(state));
    host.processBlock({}, 256);
    host.stop();
    bool reread = false;
    // One request may carry several flags, so the bit is tested and not the whole value. Requests
    // made in the block after the load or while stopping count too.
    for (size_t r = restartsBefore; r < handler.restartFlags.size(); ++r)
        reread = reread || (handler.restartFlags[r] & vst3::kParamValuesChanged) != 0;
    EXPECT_TRUE(reread) << "the load's values reach the host as a request to read them again";
    // Unloading comes before the checks so that edits sent while closing are caught as well.
    host.unload();
    for (const auto& edit : handler.editsOutsideGestures)
        ADD_FAILURE() << "performEdit of " << edit.id << " outside a gesture";
    // Equal counts alone are not enough: an end followed by a begin also gives one of each. The
    // two checks below rule that out.
    EXPECT_EQ(handler.beginEdits, handler.endEdits);
    EXPECT_EQ(handler.unmatchedEnds, 0);
    EXPECT_EQ(handler.openGestures(), 0);
}
