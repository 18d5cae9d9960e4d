#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/quorvel-host/HostOptions.h"

namespace {

using quorvelhost::HostOptions;
using quorvelhost::parseHostOptions;

TEST(HostOptionsTest, ParsesEveryOptionInBothSpellings)
{
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parseHostOptions({"--format", "vst3", "--module", "a.so", "--midi=song.mid", "--out", "x.wav", "--rate=48000",
                                  "--block", "4096", "--tempo", "92.5", "--stopped", "--tail=0.5", "--all-pairs",
                                  "--load-state", "in.bin", "--save-state=out.bin", "--describe", "--tour", "presets"},
                                 options, error))
        << error;
    EXPECT_EQ(options.format, quorvelhost::PluginFormat::kVst3);
    EXPECT_EQ(options.modulePath, "a.so");
    EXPECT_EQ(options.midiPath, "song.mid");
    EXPECT_EQ(options.outputPath, "x.wav");
    EXPECT_EQ(options.sampleRate, 48000.0);
    EXPECT_EQ(options.blockSize, 4096);
    ASSERT_TRUE(options.tempo.has_value());
    EXPECT_EQ(*options.tempo, 92.5);
    EXPECT_FALSE(options.playing);
    EXPECT_EQ(options.tailSeconds, 0.5);
    EXPECT_TRUE(options.allPairs);
    EXPECT_EQ(options.loadStatePath, "in.bin");
    EXPECT_EQ(options.saveStatePath, "out.bin");
    EXPECT_TRUE(options.describeOnly);
    EXPECT_EQ(options.tourFolder, "presets");
}

TEST(HostOptionsTest, DefaultsRenderTheDemoAtCdRate)
{
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parseHostOptions({}, options, error));
    EXPECT_EQ(options.format, quorvelhost::PluginFormat::kVst2);
    EXPECT_TRUE(options.midiPath.empty());
    EXPECT_TRUE(options.tourFolder.empty()) << "the plain demo sequence unless the tour is asked for";
    EXPECT_EQ(options.sampleRate, 44100.0);
    EXPECT_EQ(options.blockSize, 512);
    EXPECT_FALSE(options.tempo.has_value());
    EXPECT_TRUE(options.playing);
    EXPECT_FALSE(options.allPairs);
}

TEST(HostOptionsTest, EditorClicksAreKeptInTheirOrder)
{
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parseHostOptions({"--editor-screenshot", "a.png", "--editor-click", "120,40", "--editor-click=0,1117"},
                                 options, error))
        << error;
    ASSERT_EQ(options.editorClicks.size(), 2u);
    EXPECT_EQ(options.editorClicks[0].x, 120);
    EXPECT_EQ(options.editorClicks[0].y, 40);
    EXPECT_EQ(options.editorClicks[1].x, 0);
    EXPECT_EQ(options.editorClicks[1].y, 1117);
}

TEST(HostOptionsTest, BadArgumentsAreRefusedWithAMessage)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--format", "au"}, "option --format takes vst2 or vst3, not 'au'"},
        {{"--format"}, "option --format needs a value"},
        {{"song.mid"}, "unknown option 'song.mid'"},
        {{"--midi"}, "option --midi needs a value"},
        {{"--out="}, "option --out needs a path"},
        {{"--rate", "fast"}, "option --rate takes a number from 8000 to 384000, not 'fast'"},
        {{"--rate", "1000"}, "from 8000 to 384000"},
        {{"--rate", "44100Hz"}, "not '44100Hz'"},
        {{"--rate", "nan"}, "not 'nan'"},
        {{"--block", "0"}, "from 1 to 16384"},
        {{"--block", "100000"}, "from 1 to 16384"},
        {{"--block", "64.5"}, "whole number of frames"},
        {{"--tempo", "-5"}, "from 1 to 999"},
        {{"--tail", "1e9"}, "from 0 to 600"},
        {{"--stopped=yes"}, "option --stopped takes no value"},
        {{"--editor-click", "10"}, "option --editor-click takes X,Y in the editor's pixels, 0 to 16383, not '10'"},
        {{"--editor-click", "10,-1"}, "not '10,-1'"},
        {{"--editor-click", "1.5,2"}, "not '1.5,2'"},
        {{"--editor-click"}, "option --editor-click needs a value"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.arguments.front());
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parseHostOptions(row.arguments, options, error));
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
    }
}

}  // namespace
