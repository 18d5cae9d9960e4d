// The configure-time check that every font a resource manifest names is installed.
#include <gtest/gtest.h>

#include <string>

#include "ResourceTestSupport.h"
#include "support/RunProgram.h"
#include "support/BuildPaths.h"

namespace {

// Runs the check script in a cmake process of its own; -P needs no build tree. The two -D values
// stand before -P because the script sees only definitions that precede it.
testsupport::ProgramRun checkManifest(const std::string& manifest)
{
    return testsupport::runProgram({"cmake", "-DQV_CHECK_MANIFEST=" + manifest,
                                    "-DQV_CHECK_FONT_DIR=/usr/share/fonts/truetype", "-P",
                                    std::string(buildpaths::kSourceDir) + "/cmake/QuorvelFontCheck.cmake"});
}

}  // namespace

TEST(FontCheck, TheArchiveManifestsNameInstalledFonts)
{
    for (const char* archive : {"main", "fonts", "content", "noise_a", "noise_b"}) {
        SCOPED_TRACE(archive);
        const testsupport::ProgramRun run =
            checkManifest(std::string(buildpaths::kSourceDir) + "/resources/archives/" + archive + ".txt");
        EXPECT_EQ(run.status, 0) << run.errors;
    }
}

TEST(FontCheck, AMissingFontStopsWithTheFileAndItsPackage)
{
    struct Case {
        const char* file;
        const char* package;
    };
    // The files are meant to be absent, and the package expected differs with the folder, so
    // naming the wrong package fails the row.
    const Case cases[] = {
        {"liberation2/LiberationSans-Missing.ttf", "fonts-liberation2"},
        {"roboto/unhinted/RobotoTTF/Roboto-Missing.ttf", "fonts-roboto-unhinted"},
        {"fonts-entypo/missing.ttf", "fonts-entypo"},
        {"dejavu/DejaVuMissing.ttf", "fonts-dejavu-core"},
    };
    coretest::TemporaryFolder folder{"font-check"};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        // A font taken as installed comes first and the missing one second, so a check that
        // stopped after its first entry would exit with 0 here.
        const std::string manifest = folder.write("archive.txt", std::string("font:liberation2/LiberationSans-Regular.ttf  a.ttf\n") +
                                                                     "font:" + row.file + "  editor/font/b.ttf\n");
        const testsupport::ProgramRun run = checkManifest(manifest);
        EXPECT_NE(run.status, 0);
        // The message has to give the full path, the font folder joined with the manifest's
        // relative name, not just the name.
        EXPECT_NE(run.errors.find(std::string("/usr/share/fonts/truetype/") + row.file), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(row.package), std::string::npos) << run.errors;
    }
}
