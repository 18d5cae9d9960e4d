// The OpenGL error log: where it lives, the line it holds (only the last error), the same report
// on standard output, and a link at its path left alone.
#include "platform/gui/gl/GlErrorLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::EnvironmentOverride;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The report on standard output while the log is written.
std::string reportCapturingOutput(unsigned code, const char* step)
{
    testing::internal::CaptureStdout();
    gl::reportGlError(code, step);
    return testing::internal::GetCapturedStdout();
}

class GlErrorLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::makeTemporaryFolder("gl-error-log");
        log = folder / "QuorvelErrorLog.txt";
        environment.set("QUORVEL_GL_ERROR_LOG", log.c_str());
    }
    void TearDown() override { fs::remove_all(folder); }

    EnvironmentOverride environment;
    fs::path folder, log;
};

TEST_F(GlErrorLog, PathComesFromTheSettingElseTheStateFolder)
{
    struct Case {
        const char* name;
        const char* setting;
        const char* stateHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"setting wins", "/var/tmp/gl.log", "/state", "/home/u", "/var/tmp/gl.log"},
        {"state home", nullptr, "/state", "/home/u", "/state/KDR Quorvel/QuorvelErrorLog.txt"},
        {"empty setting is none", "", "/state", "/home/u", "/state/KDR Quorvel/QuorvelErrorLog.txt"},
        {"relative state home is ignored", nullptr, "state", "/home/u",
         "/home/u/.local/state/KDR Quorvel/QuorvelErrorLog.txt"},
        {"no state home", nullptr, nullptr, "/home/u", "/home/u/.local/state/KDR Quorvel/QuorvelErrorLog.txt"},
        {"nothing at all", nullptr, nullptr, nullptr, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EnvironmentOverride local;
        local.set("QUORVEL_GL_ERROR_LOG", row.setting);
        local.set("XDG_STATE_HOME", row.stateHome);
        local.set("HOME", row.home);
        EXPECT_EQ(gl::glErrorLogPath(), row.expected);
    }
}

TEST_F(GlErrorLog, EachErrorRewritesTheLogAndGoesToStandardOutput)
{
    EXPECT_EQ(reportCapturingOutput(0x502, "upload"), "Error 00000502 after upload\n");
    EXPECT_EQ(contents(log), "Error 00000502 after upload\n");
    EXPECT_EQ(reportCapturingOutput(0x1285, "quad"), "Error 00001285 after quad\n");
    EXPECT_EQ(contents(log), "Error 00001285 after quad\n") << "only the last error stays";
}

TEST_F(GlErrorLog, ALinkAtThePathIsNotFollowed)
{
    const fs::path target = folder / "target.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, log);
    EXPECT_EQ(reportCapturingOutput(0x500, "texture creation"), "Error 00000500 after texture creation\n")
        << "standard output still gets the report";
    EXPECT_EQ(contents(target), "keep");
    EXPECT_TRUE(fs::is_symlink(log));
    // A dangling link is not followed either: nothing appears at its target.
    fs::remove(log);
    fs::create_symlink(folder / "missing.txt", log);
    reportCapturingOutput(0x500, "upload");
    EXPECT_FALSE(fs::exists(folder / "missing.txt"));
}

TEST_F(GlErrorLog, AnUnopenableLogWritesNothingElsewhere)
{
    // A configured path is taken as it is: its folder is not made.
    const fs::path inMissingFolder = folder / "none" / "log.txt";
    environment.set("QUORVEL_GL_ERROR_LOG", inMissingFolder.c_str());
    EXPECT_EQ(reportCapturingOutput(0x505, "upload"), "Error 00000505 after upload\n");
    EXPECT_FALSE(fs::exists(folder / "none"));
    // A folder at the path cannot be opened as the log and stays as it is.
    fs::create_directory(log);
    environment.set("QUORVEL_GL_ERROR_LOG", log.c_str());
    EXPECT_EQ(reportCapturingOutput(0x505, "upload"), "Error 00000505 after upload\n");
    EXPECT_TRUE(fs::is_directory(log));
    EXPECT_TRUE(fs::is_empty(log));
}

TEST_F(GlErrorLog, TheDefaultLogGetsItsFolder)
{
    environment.set("QUORVEL_GL_ERROR_LOG", nullptr);
    environment.set("XDG_STATE_HOME", (folder / "state").c_str());
    reportCapturingOutput(0x501, "quad");
    EXPECT_EQ(contents(folder / "state" / "KDR Quorvel" / "QuorvelErrorLog.txt"), "Error 00000501 after quad\n");
}

}  // namespace
