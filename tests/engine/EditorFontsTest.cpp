// The editor's font descriptions and the one-time run-time start-up the core performs.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/BuiltinArchives.h"
#include "platform/zplane/FFTKitSelector.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/RuntimeInit.h"
#include "support/BuiltinResource.h"
#include "support/engine/EngineTestHarness.h"

namespace {

std::string editorFontEntry(const char* name)
{
    return testsupport::builtinResource(Ostra::BuiltinArchive::kMain, name);
}

// Builds the string from the byte count, so zero bytes inside the font file do not cut it short. A
// face without data becomes an empty string.
std::string editorFaceBytes(const Merra::CFontFace& face)
{
    return face.data ? std::string(reinterpret_cast<const char*>(face.data), face.byteCount) : "";
}

struct EditorFontRow {
    const char* global;
    Merra::CFontDesc* font;
    const char* regular;
    const char* bold;
    int32_t renderingStyle;  // from the kind: 0 gives 2, 1 gives 1
};

// The last row names one file for both faces, so its two byte comparisons run against the same
// archive entry.
const EditorFontRow kEditorFontRows[] = {
    {"kFontOswald", &Merra::kFontOswald, "editor/font2/Oswald-Regular.ttf", "editor/font2/Oswald-Bold.ttf", 1},
    {"kFontRoboto", &Merra::kFontRoboto, "editor/font/Roboto-Regular.ttf", "editor/font/Roboto-Bold.ttf", 2},
    {"kFontMyriadProBold", &Merra::kFontMyriadProBold, "editor/font/MyriadPro-Bold.ttf",
     "editor/font/MyriadPro-Bold.ttf", 1},
};

TEST(EditorFonts, EachFontHoldsItsArchiveFaces)
{
    for (const EditorFontRow& row : kEditorFontRows) {
        SCOPED_TRACE(row.global);
        const std::string regular = editorFontEntry(row.regular), bold = editorFontEntry(row.bold);
        // These checks must come before the comparisons: a missing entry and a face without data
        // both read as an empty string and would compare equal.
        ASSERT_GT(regular.size(), 10000u);
        ASSERT_GT(bold.size(), 10000u);
        EXPECT_EQ(editorFaceBytes(row.font->getRegularFace()), regular);
        EXPECT_EQ(editorFaceBytes(row.font->getBoldFace()), bold);
        EXPECT_STREQ(row.font->getRegularFace().name, row.regular);
        EXPECT_STREQ(row.font->getBoldFace().name, row.bold);
        EXPECT_EQ(row.font->renderingStyle, row.renderingStyle);
    }
}

TEST(EditorFonts, OneFileServesBothMyriadFacesAndTheOthersHaveTwo)
{
    const Merra::CFontFace& regular = Merra::kFontMyriadProBold.getRegularFace();
    const Merra::CFontFace& bold = Merra::kFontMyriadProBold.getBoldFace();
    EXPECT_EQ(bold.data, regular.data) << "read once";
    EXPECT_EQ(bold.flag, 1) << "freed with the regular face";
    for (Merra::CFontDesc* font : {&Merra::kFontRoboto, &Merra::kFontOswald}) {
        // Different addresses alone could still be two copies of one file, so the bytes are
        // compared as well.
        EXPECT_NE(font->getBoldFace().data, font->getRegularFace().data);
        EXPECT_NE(editorFaceBytes(font->getBoldFace()), editorFaceBytes(font->getRegularFace()));
    }
}

TEST(EditorFonts, TheMainFontIsTheCondensedFont)
{
    // Compares addresses, not contents: both names must refer to one object, so a change made
    // through either shows in the other.
    EXPECT_EQ(&Merra::kFontOswald, &Merra::condensedFont);
}

TEST(EditorFonts, APackWithoutTheFacesStillBuildsTheDescriptions)
{
    // The framework's font archive holds none of the editor's files.
    const Ostra::BuiltinArchiveData other = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kFonts);
    const double size = 12.0;
    for (const Merra::EditorFontFaces* faces :
         {&Merra::kRobotoFaces, &Merra::kMyriadProBoldFaces, &Merra::kOswaldFaces}) {
        SCOPED_TRACE(faces->regular);
        // Makes sure the face really is absent from this archive; otherwise the null data expected
        // below would prove nothing.
        ASSERT_EQ(testsupport::builtinResource(Ostra::BuiltinArchive::kFonts, faces->regular), "");
        Merra::CFontDesc font(other.data, other.size, faces->regular, faces->bold, &size, faces->kind);
        // Both outputs start with values other than the expected ones, so the checks pass only if
        // getFontData writes null and 0 itself. The made-up address is only compared, never read
        // through.
        const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
        uint32_t byteCount = 7;
        font.getFontData(data, byteCount);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(byteCount, 0u);
        EXPECT_EQ(font.size, 12.0);
        EXPECT_EQ(font.renderingStyle, Merra::fontStyleFromKind(faces->kind));
    }
}

// Counts at namespace scope because the step is a plain function without captures, and atomically
// because whichever thread comes first runs it.
std::atomic<int> startUpSteps{0};

void countStartUpStep() { startUpSteps.fetch_add(1); }

TEST(RuntimeInit, TheStepRunsOnceOverRepeatedCallsFromSeveralThreads)
{
    // The counter outlives the test, so it is cleared for the case that the test is repeated in
    // one process.
    startUpSteps.store(0);
    Merra::OneTimeStartUp startUp(&countStartUpStep);
    EXPECT_FALSE(startUp.hasRun());
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&startUp] { startUp.run(); });
    // Five calls may overlap here, four from the threads and this one. The call after the joins is
    // the sixth, and the count must still be 1.
    startUp.run();
    for (std::thread& caller : callers)
        caller.join();
    startUp.run();
    EXPECT_EQ(startUpSteps.load(), 1);
    EXPECT_TRUE(startUp.hasRun());
}

TEST(RuntimeInit, ACoreMakesTheProcessStartUpWhoseKitHearsOneAutomaticChoice)
{
    enginetest::EngineTestHarness first;
    EXPECT_TRUE(Merra::isRuntimeInitialised());
    // -1 is the automatic choice. This holds only if nothing earlier in the process left another
    // selection behind.
    EXPECT_EQ(zplane::selectedImplementation(), -1);
    // A choice made after the start-up stays: later cores and calls do not select again.
    constexpr int32_t kOtherChoice = 3;
    zplane::selectImplementation(kOtherChoice);
    // A second core and a direct call both come after the choice of 3; if either ran the start-up
    // again, the selection would be back at -1.
    enginetest::EngineTestHarness second;
    Merra::initRuntimeOnce();
    EXPECT_EQ(zplane::selectedImplementation(), kOtherChoice) << "one call in the whole process";
    // The selection is shared by the whole process, so the automatic choice is put back for the
    // tests that follow.
    zplane::selectImplementation(-1);
}

}  // namespace
