// What loading the module and rendering leave unstarted. A fresh process loads the module, plays
// a chord through it and must have loaded none of the libraries the module opens at their first
// call: GL and GLEW (the editor's first window), X11, Xcursor, FreeType and libpng (the editor),
// the Ogg Vorbis decoder (samples) and minizip (unusual zip files).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "HostTestSupport.h"
#include "support/FreshProcess.h"
#include "support/TestSupport.h"
#include "tools/quorvel-host/VstHost.h"

namespace {

using quorvelhost::BlockMidiEvent;

constexpr const char* kFreshProcessVariable = "QUORVEL_PLAIN_RENDER_FRESH_PROCESS";
constexpr const char* kFreshCase = "PlainRenderInAFreshProcess.LoadsNoEditorLibrary";
constexpr int32_t kBlock = 256;

bool isLoaded(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

struct PlainRenderInAFreshProcess : testing::Test {
    void TestBody() override
    {
        // This program links X11, FreeType, libpng and minizip itself; the others it never maps.
        const std::vector<const char*> libraries = {"libGL.so.1",       "libGLEW.so.2.2",     "libXcursor.so.1",
                                                    "libvorbisfile.so.3", "libminizip.so.1",  "libX11.so.6",
                                                    "libfreetype.so.6", "libpng16.so.16"};
        std::vector<const char*> unloaded;
        for (const char* library : libraries)
            if (!isLoaded(library))
                unloaded.push_back(library);
        for (const char* library : {"libGL.so.1", "libGLEW.so.2.2", "libXcursor.so.1", "libvorbisfile.so.3"})
            ASSERT_NE(std::find(unloaded.begin(), unloaded.end(), std::string_view(library)), unloaded.end())
                << library << " is loaded before the module";
        quorvelhost::VstHost host;
        ASSERT_TRUE(host.load(hosttest::modulePath())) << host.getError();
        host.start(44100.0, kBlock);
        const std::vector<BlockMidiEvent> chord = {{0, {0x90, 60, 100}}, {0, {0x90, 64, 100}}, {0, {0x90, 67, 100}}};
        std::vector<float> left;
        for (int i = 0; i < 40; ++i) {
            host.processBlock(i == 0 ? chord : std::vector<BlockMidiEvent>{}, kBlock);
            left.insert(left.end(), host.outputs()[0], host.outputs()[0] + kBlock);
        }
        EXPECT_GT(testsupport::rms(left), 0.01) << "the chord sounds";
        EXPECT_TRUE(testsupport::allFinite(left));
        host.stop();
        for (const char* library : unloaded)
            EXPECT_FALSE(isLoaded(library)) << library;
    }
};

// Registered only in the fresh process: the shared one may have opened a window already.
[[maybe_unused]] const bool freshCaseRegistered =
    std::getenv(kFreshProcessVariable) &&
    (::testing::RegisterTest("PlainRenderInAFreshProcess", "LoadsNoEditorLibrary", nullptr, nullptr, __FILE__,
                             __LINE__, []() -> ::testing::Test* { return new PlainRenderInAFreshProcess; }),
     true);

TEST(PlainRenderStarts, NoEditorLibrary)
{
    EXPECT_TRUE(testsupport::passesInAFreshProcess(kFreshProcessVariable, kFreshCase));
}

}  // namespace
