// The content manager's pictures are drawn by the build's own tool: drawn twice they are the
// same bytes, and packed again they give the built content archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RunProgram.h"
#include "support/TestSupport.h"
#include "support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte. A file that cannot be opened gives an empty string, so two missing
// files would compare equal; the callers therefore check that the first one has content.
std::string contentPictureBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(ContentPictures, TwoDrawingsGiveTheSameBytesAndTheBuiltArchive)
{
    const fs::path folder = testsupport::makeTemporaryFolder("content-pictures");
    // Each run draws into its own folder, so the second cannot pick up pictures left by the first.
    // The pack step below takes run a's folder, the one above "content", as its --generated input.
    for (const char* run : {"a", "b"}) {
        const testsupport::ProgramRun drawn =
            testsupport::runProgram({buildpaths::kSkinTool, "--content", (folder / run / "content").string()});
        ASSERT_EQ(drawn.status, 0) << drawn.errors;
    }
    for (const char* name : {"login.png", "main_internal.png", "close_button.png", "installer_button.png",
                             "manual_button.png", "account.png", "cloud_dl.png"}) {
        SCOPED_TRACE(name);
        const std::string first = contentPictureBytes(folder / "a/content" / name);
        EXPECT_GT(first.size(), 100u);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary pictures into the
        // test output.
        EXPECT_TRUE(first == contentPictureBytes(folder / "b/content" / name));
    }

    const std::string manifest = std::string(buildpaths::kSourceDir) + "/resources/archives/content.txt";
    const testsupport::ProgramRun packed = testsupport::runProgram(
        {buildpaths::kPackTool, "--manifest", manifest, "--fonts", QV_TRUETYPE_DIR, "--staging", (folder / "staging").string(),
         "--generated", (folder / "a").string(), "--output", (folder / "content.res").string()});
    ASSERT_EQ(packed.status, 0) << packed.errors;
    const std::string archive = contentPictureBytes(folder / "content.res");
    // Without this, an empty pack result and an unreadable built archive would pass as equal.
    ASSERT_FALSE(archive.empty());
    EXPECT_TRUE(archive == contentPictureBytes(buildpaths::kContentArchive));
    // The error_code overload keeps a failed clean-up from throwing and failing the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
