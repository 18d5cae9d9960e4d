// The editor's share of the skin: the configured skin made active at construction, the skin
// setting applied again only when it names another skin, and pictures decoded only when asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CoreProcessTestSupport.h"
#include "core/ZipFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinReader.h"
#include "source/skin/ISkinFileContainer.h"
#include "source/skin/SkinOpening.h"
#include "support/FXTestEffects.h"
#include "support/FreshProcess.h"
#include "support/ScratchConfig.h"
#include "support/engine/EngineTestHarness.h"

namespace editorskintest {

namespace {

// Counts the rebuilds a skin switch asks of it.
class RebuildCountingEffect : public fxtest::ProbeEffect {
public:
    void rebuildEditor() override { ++rebuilds; }
    int32_t rebuilds = 0;
};

// A scratch data root with a skins folder; each skin's text sets kDisplayColor1 to tell it.
class SkinsFolderAndModel {
public:
    SkinsFolderAndModel() : skins_(CQuorvel::getContentPath(Merra::kSkinsContentKind))
    {
        std::filesystem::create_directories(skins_);
        CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    }

    void addSkin(const std::string& name, int colourRed, const std::string& picture)
    {
        ziptest::writeZip((skins_ / (name + ".zip")).string(),
                          {{"editor/skin.txt", "kDisplayColor1=(" + std::to_string(colourRed) + ",0,0,255)\n"},
                           {"editor/p.png", picture}});
    }
    // "Night" with red pictures and display red 42, "Day" with blue ones and 77.
    void addNightAndDay()
    {
        addSkin("Night", 42, skinmodeltest::flatPng(Merra::CColor(250, 0, 0, 255)));
        addSkin("Day", 77, skinmodeltest::flatPng(Merra::CColor(0, 0, 250, 255)));
    }
    void configure(const std::string& value) { CConfigStore::getValue("SkinFile") = value; }
    Merra::CSkinFile& model() { return installed_.model; }

private:
    testsupport::ScratchConfig config_;
    std::filesystem::path skins_;
    skinmodeltest::InstalledModel installed_{""};
};

bool isDayPicture(Merra::CBitmap& picture)
{
    return testsupport::colourNear(testsupport::storedPixel(picture, 1, 1), Merra::CColor(0, 0, 250, 255), 2);
}

// The red of kDisplayColor1 in the built factory skin's own text.
int factorySkinDisplayRed()
{
    Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
    if (!factory)
        return -1;
    void* text = nullptr;
    int32_t length = 0;
    factory->readFile("editor/skin.txt", &text, &length);
    Merra::CSkinReader reader(static_cast<const char*>(text), length, factory);
    factory->freeBuffer(text);
    const int red = reader.colorValue("kDisplayColor1").red;
    factory->release();
    return red;
}

}  // namespace

TEST(CQuorvelEditorSkin, TheConfiguredSkinIsActiveFromConstructionAndAnUnknownOneGivesTheFactorySkin)
{
    struct Row {
        const char* configured;
        const char* containerName;
        int displayRed;  // -1: the factory skin's own
    };
    const Row rows[] = {
        {"Night", "Night", 42},
        {"Night.zip", "Night", 42},
        {"Nowhere", Merra::kFactorySkinEntry, -1},
        {"internal@skins/factory.zip", "internal@skins/factory.zip", -1},
        {"", Merra::kFactorySkinEntry, -1},
    };
    ASSERT_NE(factorySkinDisplayRed(), -1) << "no factory skin in the built archive";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.configured);
        SkinsFolderAndModel skins;
        skins.addSkin("Night", 42, skinmodeltest::flatPng(Merra::CColor(42, 0, 0, 255)));
        skins.configure(row.configured);
        CQuorvelEditor editor(nullptr);
        Merra::ISkinFileContainer* active = skins.model().getContainer();
        ASSERT_NE(active, nullptr);
        EXPECT_STREQ(active->getName(), row.containerName);
        EXPECT_EQ(active->getReferenceCount(), 1) << "the model's reference only";
        EXPECT_EQ(skins.model().kDisplayColor1.red, row.displayRed < 0 ? factorySkinDisplayRed() : row.displayRed);
        EXPECT_EQ(editor.getLoadedSkinName(), row.configured);
    }
}

// Over the factory fallback a factory skin made active holds the fallback's container, not a
// second copy of the archive; a skin of its own keeps its own.
TEST(CQuorvelEditorSkin, TheFactorySkinMadeActiveSharesTheFallbacksContainer)
{
    struct Row {
        const char* configured;
        bool shared;
    };
    const Row rows[] = {{"", true}, {"Nowhere", true}, {"Night", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.configured);
        SkinsFolderAndModel skins;
        skins.addSkin("Night", 42, skinmodeltest::flatPng(Merra::CColor(42, 0, 0, 255)));
        skins.configure(row.configured);
        Merra::CSkinFile model;
        Merra::installSkinFile(&model);
        Merra::ISkinFileContainer* fallback = model.getFallbackContainer();
        ASSERT_NE(fallback, nullptr);
        ASSERT_STREQ(fallback->getName(), Merra::kFactorySkinEntry);
        {
            CQuorvelEditor editor(nullptr);
            EXPECT_EQ(model.getContainer() == fallback, row.shared);
            EXPECT_EQ(fallback->getReferenceCount(), row.shared ? 2 : 1);
            EXPECT_EQ(model.kDisplayColor1.red, row.shared ? factorySkinDisplayRed() : 42);
        }
        Merra::installSkinFile(&skins.model());
    }
}

TEST(CQuorvelEditorSkin, ApplyingTheSettingSwitchesOnlyWhenItNamesAnotherSkin)
{
    SkinsFolderAndModel skins;
    skins.addNightAndDay();
    skins.configure("Night");
    // The core's own editor: made after the settings, so it reads the configured skin.
    enginetest::EngineTestHarness engine;
    CQuorvelEditor& editor = *engine.core().getQuorvelEditor();
    EXPECT_STREQ(skins.model().getContainer()->getName(), "Night");
    auto* effect = new RebuildCountingEffect();
    fxtest::placeEffect(*engine.core().getFXManager(), 0, 0, effect, 32);
    Merra::CBitmap* night = Merra::getCachedBitmap("editor/p.png");
    ASSERT_NE(night, nullptr);

    editor.applySkinSetting();
    EXPECT_EQ(effect->rebuilds, 0) << "the same value changes nothing";
    EXPECT_EQ(Merra::CBitmapCache::getEntries().size(), 1u) << "the cache is kept";
    EXPECT_EQ(Merra::getCachedBitmap("editor/p.png"), night);

    skins.configure("Day");
    editor.applySkinSetting();
    EXPECT_EQ(effect->rebuilds, 1);
    EXPECT_STREQ(skins.model().getContainer()->getName(), "Day");
    EXPECT_EQ(skins.model().kDisplayColor1.red, 77);
    Merra::CBitmap* day = Merra::getCachedBitmap("editor/p.png");
    ASSERT_NE(day, nullptr);
    EXPECT_NE(day, night) << "cleared and decoded from the new skin";
    EXPECT_TRUE(isDayPicture(*day));

    skins.configure("day");
    editor.applySkinSetting();
    EXPECT_EQ(effect->rebuilds, 2) << "names compare with their case";
}

// The skin model is the process's: a second instance's editor on the same setting keeps the
// pictures the first one's skin gave, and a switch in either gives the new skin's to both.
TEST(CQuorvelEditorSkin, ASecondInstanceKeepsTheDecodedPicturesOfTheSameSkinAndASwitchStillGivesTheNewOnes)
{
    SkinsFolderAndModel skins;
    skins.addNightAndDay();
    skins.configure("Night");
    enginetest::EngineTestHarness first;
    Merra::CBitmap* night = Merra::getCachedBitmap("editor/p.png");
    ASSERT_NE(night, nullptr);

    enginetest::EngineTestHarness second;
    EXPECT_EQ(second.core().getQuorvelEditor()->getLoadedSkinName(), "Night");
    EXPECT_STREQ(skins.model().getContainer()->getName(), "Night");
    EXPECT_EQ(Merra::getCachedBitmap("editor/p.png"), night) << "not decoded again";
    EXPECT_EQ(Merra::CBitmapCache::getEntries().size(), 1u);

    skins.configure("Day");
    second.core().getQuorvelEditor()->applySkinSetting();
    Merra::CBitmap* day = Merra::getCachedBitmap("editor/p.png");
    ASSERT_NE(day, nullptr);
    EXPECT_NE(day, night);
    EXPECT_TRUE(isDayPicture(*day));
    first.core().getQuorvelEditor()->applySkinSetting();
    EXPECT_EQ(first.core().getQuorvelEditor()->getLoadedSkinName(), "Day");
    EXPECT_EQ(skins.model().kDisplayColor1.red, 77);
    EXPECT_EQ(Merra::getCachedBitmap("editor/p.png"), day) << "the skin the other editor loaded";

    // A skin loaded past the editors makes the next one load its setting's skin again.
    skins.model().loadSkin(skins.model().getFallbackContainer());
    enginetest::EngineTestHarness third;
    EXPECT_STREQ(skins.model().getContainer()->getName(), "Day");
    EXPECT_EQ(skins.model().kDisplayColor1.red, 77);
    Merra::CBitmap* reloaded = Merra::getCachedBitmap("editor/p.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, day) << "the cache was emptied for the load";
    EXPECT_TRUE(isDayPicture(*reloaded));
}

constexpr const char* kFreshProcessVariable = "QUORVEL_EDITOR_SKIN_FRESH_PROCESS";

// The process's own skin model, which no editor and no test has loaded yet.
struct EditorSkinInAFreshProcess : testing::Test {
    void TestBody() override
    {
        testsupport::ScratchConfig config;
        CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
        Merra::CSkinFile* model = Merra::getSkinFile();
        ASSERT_EQ(model->getContainer(), nullptr);
        enginetest::EngineTestHarness engine;
        ASSERT_NE(model->getContainer(), nullptr) << "the first editor loads the skin";
        EXPECT_STREQ(model->getContainer()->getName(), Merra::kFactorySkinEntry);
        EXPECT_EQ(model->kDisplayColor1.red, factorySkinDisplayRed());
        EXPECT_NE(model->getElementBitmap(0), nullptr) << "the main background";
    }
};

// Registered only in the fresh process: the shared one has loaded skins already.
[[maybe_unused]] const bool freshCaseRegistered = [] {
    if (!std::getenv(kFreshProcessVariable))
        return false;
    ::testing::RegisterTest("EditorSkinInAFreshProcess", "TheFirstEditorLoadsTheConfiguredSkin", nullptr, nullptr,
                            __FILE__, __LINE__, []() -> ::testing::Test* { return new EditorSkinInAFreshProcess; });
    return true;
}();

TEST(CQuorvelEditorSkin, TheFirstEditorOfAProcessLoadsTheConfiguredSkin)
{
    EXPECT_TRUE(testsupport::passesInAFreshProcess(kFreshProcessVariable,
                                                   "EditorSkinInAFreshProcess.TheFirstEditorLoadsTheConfiguredSkin"));
}

// A module whose editor is never opened keeps none of the editor's own pictures: the
// backgrounds and the icons are made only when asked for (the content page that outlives the
// windows is built with the core and decodes its own).
TEST(CQuorvelEditorSkin, AnEditorNeverOpenedDecodesNoPictureUntilOneIsAskedFor)
{
    SkinsFolderAndModel skins;
    skins.configure("");
    Merra::clearBitmapCache();
    enginetest::EngineTestHarness engine;
    CQuorvelEditor& editor = *engine.core().getQuorvelEditor();
    EXPECT_STREQ(skins.model().getContainer()->getName(), Merra::kFactorySkinEntry) << "the skin itself is read";
    enginetest::HostBlocks blocks(256);
    for (int block = 0; block < 4; ++block)
        blocks.process(engine.core(), 256);
    const size_t decoded = Merra::CBitmapCache::getEntries().size();

    Merra::CBitmap* icon = editor.getCustomShapeIcon(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getWidth(), 52);
    EXPECT_EQ(icon->getHeight(), 52);
    EXPECT_EQ(editor.getCustomShapeIcon(1), icon) << "made once";
    EXPECT_EQ(Merra::CBitmapCache::getEntries().size(), decoded) << "an icon is drawn only with the editor open";
    Merra::CBitmap* background = skins.model().getElementBitmap(0);
    ASSERT_NE(background, nullptr);
    EXPECT_GE(background->getWidth(), 1000.0);
    EXPECT_EQ(Merra::CBitmapCache::getEntries().size(), decoded + 1) << "the main background was not decoded before";
}

}  // namespace editorskintest
