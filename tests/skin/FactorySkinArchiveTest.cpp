// The built factory skin: its pictures pass the lint, its text is the sources' own and survives
// the product skin file, the standard elements come from it, and the build makes it the same
// way every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuiltFactorySkin.h"
#include "FactorySkinLint.h"
#include "SkinContainerTestSupport.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinElements.h"
#include "source/skin/SkinFileWriter.h"
#include "source/skin/SkinOpening.h"
#include "support/RunProgram.h"
#include "support/BuildPaths.h"

namespace {

// One fault a line, so a test can compare the whole list with an empty text and a failure prints
// every fault.
std::string faultLines(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    return text;
}

// The built skin as a container for one test.
class BuiltSkin {
public:
    // Holds one reference to the container for its own lifetime. Copying is deleted because a
    // second copy would release the same reference again.
    BuiltSkin() : container(builtskin::openFactorySkin()) {}
    ~BuiltSkin() { container->release(); }
    BuiltSkin(const BuiltSkin&) = delete;
    BuiltSkin& operator=(const BuiltSkin&) = delete;

    Merra::CSkinFileContainer_RESOURCE_ZIP* container;
};

TEST(BuiltFactorySkin, HoldsEverySourceFileAsItIs)
{
    BuiltSkin skin;
    const skinlint::SkinFiles sources = skinlint::readSkinFolder(skinlint::factorySkinSources());
    // Without this an empty folder listing would let the loop pass without comparing anything.
    ASSERT_TRUE(sources.count("editor/skin.txt"));
    // Only one direction is checked: the archive may hold more than the sources, such as the
    // pictures drawn for it.
    for (const auto& [name, bytes] : sources)
        EXPECT_EQ(skinarchivetest::readThrough(*skin.container, name.c_str()).bytes, bytes) << name;
}

TEST(BuiltFactorySkin, PicturesPassTheLint)
{
    BuiltSkin skin;
    const skinlint::SkinFiles sources = skinlint::readSkinFolder(skinlint::factorySkinSources());
    // The texts come from the sources and the pictures from the built container.
    EXPECT_EQ(faultLines(skinlint::lintSkinPictures(sources, *skin.container)), "");
}

TEST(BuiltFactorySkin, EachSeededPictureFaultIsNamed)
{
    // The two button rows use one picture, 88 pixels high. Four frames of 20 make 80 and are a
    // fault; four of 22 make 88 and pass, which shows that the product is checked and that a
    // seeded item is no fault as such.
    struct Row {
        const char* fault;
        const char* lines;  // added to a copy of the sources
        const char* named;  // must appear in one fault line; empty: no fault at all
    } const rows[] = {
        {"missing picture", "seed.panel.bitmap_path=\"editor/common/common.nothing.png\"\nseed.panel.pos=(0,0),(8,8)\n",
         "picture missing: 'editor/common/common.nothing.png' of seed.panel"},
        {"text that is no picture", "seed.panel.bitmap_path=\"editor/skin.txt\"\nseed.panel.pos=(0,0),(8,8)\n",
         "picture does not decode: 'editor/skin.txt' of seed.panel"},
        {"wrong strip height",
         "seed.button.bitmap_path=\"editor/common/common.small_button.png\"\nseed.button.height_of_one=20\n"
         "seed.button.num_bitmaps=4\n",
         "strip height of seed.button: 'editor/common/common.small_button.png' is 88 pixels high, its item gives 20 x 4"},
        {"right strip height",
         "seed.button.bitmap_path=\"editor/common/common.small_button.png\"\nseed.button.height_of_one=22\n"
         "seed.button.num_bitmaps=4\n",
         ""},
    };
    BuiltSkin skin;
    const skinlint::SkinFiles clean = skinlint::readSkinFolder(skinlint::factorySkinSources());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        // A fresh copy for each row, so that the faults do not add up.
        skinlint::SkinFiles files = clean;
        // The lines are appended, so the copy keeps everything of the real skin around the seeded
        // item.
        files["editor/center/center.txt"] += row.lines;
        const std::string faults = faultLines(skinlint::lintSkinPictures(files, *skin.container));
        if (*row.named)
            EXPECT_NE(faults.find(row.named), std::string::npos) << faults;
        else
            EXPECT_EQ(faults, "");
    }
}

TEST(BuiltFactorySkin, SurvivesTheProductSkinFile)
{
    skinarchivetest::ScratchFolder folder;
    const std::string zip = (folder / "factory.zip").string();
    // The converter works from path to path, so the built bytes are written out first.
    skinarchivetest::writeBytes(zip, builtskin::factorySkinZip());
    const std::string skinFile = (folder / "factory.qv_skin").string();
    ASSERT_EQ(Merra::ConvertZipToSkinFile(zip.c_str(), skinFile.c_str()).code, 0);

    Merra::ISkinFileContainer* converted = Merra::CSkinFileContainer_QuorvelSkinFile::create(skinFile.c_str());
    ASSERT_NE(converted, nullptr);
    const skinlint::SkinFiles sources = skinlint::readSkinFolder(skinlint::factorySkinSources());
    EXPECT_EQ(skinarchivetest::readThrough(*converted, "editor/skin.txt").bytes, sources.at("editor/skin.txt"));
    BuiltSkin built;
    // The preview is compared with the one in the built archive. The check for emptiness comes
    // first, as two failed reads would otherwise count as equal.
    const std::string preview = skinarchivetest::readThrough(*built.container, "editor/preview.png").bytes;
    EXPECT_FALSE(preview.empty());
    EXPECT_EQ(skinarchivetest::readThrough(*converted, "editor/preview.png").bytes, preview);
    converted->release();
}

TEST(BuiltFactorySkin, ElementBitmapsDrawTheGeneratedPixels)
{
    builtskin::FactorySkinModel skin;
    ASSERT_NE(skin.model.getContainer(), nullptr);
    for (const Merra::CSkinFile::element_t& element : Merra::kSkinElements) {
        SCOPED_TRACE(element.name);
        Merra::CBitmap* bitmap = skin.model.getElementBitmap(element.id);
        // Element 14 is a colour rather than a picture; it is checked after the loop.
        if (element.id == 14) {
            EXPECT_EQ(bitmap, nullptr);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        ASSERT_TRUE(bitmap->isLoaded());
        // The element's default path names the picture to compare with. The sizes are checked
        // first, because both pictures are read below with the same coordinates.
        auto generated = builtskin::factoryPicture(element.default_path);
        const int w = int(generated->getWidth());
        const int h = int(generated->getHeight());
        ASSERT_EQ(int(bitmap->getWidth()), w);
        ASSERT_EQ(int(bitmap->getHeight()), h);

        Merra::CBitmap canvas;
        canvas.setSize(w, h);
        bitmap->draw(&canvas.ctx, Merra::CRect(0, 0, w, h));
        // Pixels are counted rather than checked one by one, so an element gives one failure and
        // not thousands. A difference of 1 in a channel is let through, which leaves room for
        // rounding.
        int differing = 0;
        // Counts pixels that are not fully transparent: two blank pictures would agree without
        // showing that anything was drawn.
        int ink = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const builtskin::Pixel drawn = builtskin::pixelAt(canvas, x, y);
                const builtskin::Pixel want = builtskin::pixelAt(*generated, x, y);
                differing += std::abs(drawn.alpha - want.alpha) > 1 || std::abs(drawn.red - want.red) > 1 ||
                             std::abs(drawn.green - want.green) > 1 || std::abs(drawn.blue - want.blue) > 1;
                ink += drawn.alpha > 0;
            }
        }
        EXPECT_EQ(differing, 0);
        if (element.id != 16 && element.id != 34) {  // the blank shape icons
            EXPECT_GT(ink, 0);
        }
    }
    const Merra::CColor slider = skin.model.getElementColor(14);
    EXPECT_EQ(std::vector<int>({slider.red, slider.green, slider.blue, slider.alpha}), std::vector<int>({205, 138, 73, 255}));
}

// Runs a build tool, naming it in the failure.
void runTool(const std::vector<std::string>& words)
{
    // A fatal failure here ends only this helper, so the callers go on and check the output files
    // themselves.
    const testsupport::ProgramRun run = testsupport::runProgram(words);
    ASSERT_EQ(run.status, 0) << words[0] << ": " << run.errors;
}

TEST(BuiltFactorySkin, TheBuildMakesTheSameBytesEveryTime)
{
    skinarchivetest::ScratchFolder folder;
    auto in = [&folder](const std::string& name) { return (folder / name).string(); };
    const std::string sources = skinlint::factorySkinSources().string();
    // Two runs into separate trees, so the second cannot reuse what the first left.
    for (const std::string run : {"a", "b"})
        runTool({buildpaths::kSkinTool, "--source", sources, "--tree", in(run + "/tree"), "--zip", in(run + ".zip")});
    const std::string first = skinarchivetest::fileBytes(in("a.zip"));
    ASSERT_FALSE(first.empty());
    // Compared with == inside EXPECT_TRUE, so that a mismatch does not print whole archives.
    EXPECT_TRUE(first == skinarchivetest::fileBytes(in("b.zip")));
    // Ties the two runs to the archive of the build; otherwise they might agree with each other
    // and still differ from it.
    EXPECT_TRUE(first == builtskin::factorySkinZip());

    // The main archive packed again from the same generated files is the built one.
    const std::string manifest = std::string(buildpaths::kSourceDir) + "/resources/archives/main.txt";
    runTool({buildpaths::kPackTool, "--manifest", manifest, "--fonts", QV_TRUETYPE_DIR, "--staging", in("staging"),
             "--generated", buildpaths::kGeneratedDir, "--output", in("main.res")});
    const std::string packed = skinarchivetest::fileBytes(in("main.res"));
    ASSERT_FALSE(packed.empty());
    EXPECT_TRUE(packed == skinarchivetest::fileBytes(buildpaths::kMainArchive));
}

TEST(BuiltFactorySkin, TheSkinToolRefusesSourcesItCannotDraw)
{
    struct Row {
        const char* fault;
        const char* skinText;  // null: no skin text at all
        const char* named;
    } const rows[] = {
        {"no skin text", nullptr, "no editor/skin.txt"},
        {"picture outside the skin", "a.bitmap_path=\"../../escaped.png\"\na.pos=(0,0),(8,8)\n",
         "picture path outside the skin: '../../escaped.png'"},
        {"picture without a size", "a.bitmap_path=\"editor/a.png\"\n", "no size for the picture of 'a'"},
        {"row picture without its row height", "osc.routing.bitmap_path_bigitem=\"editor/row.png\"\n",
         "no row height 'osc.routing.row_height_big'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        skinarchivetest::ScratchFolder folder;
        std::filesystem::create_directories(folder / "source/editor");
        // With null the folder exists but has no skin text in it.
        if (row.skinText)
            skinarchivetest::writeBytes(folder / "source/editor/skin.txt", row.skinText);
        // Run directly and not through runTool, because here the tool has to fail. The tree lies
        // two levels down at out/tree, so ../../escaped.png would end up in the scratch folder
        // itself, where the last check looks for it.
        const testsupport::ProgramRun run = testsupport::runProgram(
            {buildpaths::kSkinTool, "--source", (folder / "source").string(), "--tree", (folder / "out/tree").string(), "--zip",
             (folder / "out.zip").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(row.named), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.zip"));
        EXPECT_FALSE(std::filesystem::exists(folder / "escaped.png"));
    }
}

TEST(BuiltFactorySkin, TheSkinToolDrawsWhatTheTextNames)
{
    skinarchivetest::ScratchFolder folder;
    const std::filesystem::path source = folder / "source";
    // The seeds go into a copy, so the sources stay as they are.
    std::filesystem::copy(skinlint::factorySkinSources(), source, std::filesystem::copy_options::recursive);
    std::string text = skinarchivetest::fileBytes(source / "editor/center/center.txt");
    // The tool takes the width from pos and the height from the frames: 31 * 40 = 1240 for the
    // dial, 2 * 20 = 40 for the button.
    text += "seed.dial.bitmap_path=\"editor/seed/seed.dial.png\"\nseed.dial.pos=(0,0),(40,40)\n"
            "seed.dial.height_of_one=40\nseed.dial.num_bitmaps=31\n"
            "seed.button.bitmap_path=\"editor/seed/seed.button.play.png\"\nseed.button.pos=(0,0),(60,20)\n"
            "seed.button.height_of_one=20\nseed.button.num_bitmaps=2\n";
    skinarchivetest::writeBytes(source / "editor/center/center.txt", text);
    const std::string zip = (folder / "seeded.zip").string();
    runTool({buildpaths::kSkinTool, "--source", source.string(), "--tree", (folder / "tree").string(), "--zip", zip});

    Merra::ISkinFileContainer* skin = Merra::CSkinFileContainer_ZIPFile::create(zip.c_str());
    ASSERT_NE(skin, nullptr);
    // Uses the raw container pointer, so all three pictures are decoded before the release below.
    auto decode = [skin](const char* path) {
        const std::string png = skinarchivetest::readThrough(*skin, path).bytes;
        return std::make_unique<Merra::CBitmap>(static_cast<const void*>(png.data()), png.size());
    };
    auto dial = decode("editor/seed/seed.dial.png");
    auto button = decode("editor/seed/seed.button.play.png");
    auto background = decode("editor/center/center.system.bg.png");
    skin->release();

    ASSERT_TRUE(dial->isLoaded() && button->isLoaded() && background->isLoaded());
    EXPECT_EQ(int(dial->getWidth()), 40);
    EXPECT_EQ(int(dial->getHeight()), 40 * 31);
    EXPECT_EQ(int(button->getWidth()), 60);
    EXPECT_EQ(int(button->getHeight()), 20 * 2);
    // The system page's background is the size of its container.
    EXPECT_EQ(int(background->getWidth()), 782);
    EXPECT_EQ(int(background->getHeight()), 352);
    // A dial's first frame has its pointer towards the lower left, the button's frames differ.
    EXPECT_GT(builtskin::pixelAt(*dial, 20 - 6, 20 + 6).brightness(), 150);
    // The mirror point of the one before: (14, 26) lies left of the dial's middle at (20, 20),
    // (26, 26) right of it. Bright on one side and dark on the other excludes an evenly lit dial.
    EXPECT_LT(builtskin::pixelAt(*dial, 20 + 6, 20 + 6).brightness(), 100);
    // The same spot in both frames: y 30 is y 10 of the second, 20 pixels further down.
    EXPECT_NE(builtskin::pixelAt(*button, 4, 10), builtskin::pixelAt(*button, 4, 30));
}

}  // namespace
