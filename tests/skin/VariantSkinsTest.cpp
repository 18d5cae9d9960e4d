// The three built-in variant skins: their sources pass the lint, the built zips hold them and
// pictures in their own colours, each answers every key the factory skin answers, and the
// registered pages find every key they read in the variant itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BuiltFactorySkin.h"
#include "FactorySkinLint.h"
#include "KeyCoverage.h"
#include "SkinContainerTestSupport.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinReader.h"
#include "source/skin/SkinOpening.h"
#include "support/RunProgram.h"
#include "support/BuildPaths.h"

namespace {

// Each name serves as the source folder's name and as the zip's name in the built-in archive, so a
// renamed skin has to change in both places and here.
const char* const kVariantSkins[] = {"Miravelde_Cobalt-Blue", "Miravelde_Chrono_Jade", "Miravelde_Vintage"};

// Puts one fault on each line. No faults give an empty string, so comparing with "" passes on a
// clean lint and otherwise prints the whole list.
std::string variantFaults(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    return text;
}

// The variant's zip from the main built-in archive; the caller holds the one reference.
Merra::ISkinFileContainer* openVariant(const std::string& variant)
{
    // For Miravelde_Vintage the path is internal@skins/Miravelde_Vintage.zip. The joined string is
    // a temporary that lives until the call returns. Callers check the result for null before use.
    return Merra::openResourceSkin(("internal@skins/" + variant + ".zip").c_str(), true, true);
}

// The skin text of a container, parsed with its includes; holds a reference of its own.
class VariantReader {
public:
    // Takes its own reference first, so the caller may release the container while the reader is
    // still in use. The container is also passed to the parser, which needs it to follow the
    // includes.
    explicit VariantReader(Merra::ISkinFileContainer* container_) : container(container_)
    {
        container->remember();
        container->readFile("editor/skin.txt", &text, &length);
        reader = std::make_unique<Merra::CSkinReader>(static_cast<const char*>(text), length, container);
    }
    ~VariantReader()
    {
        // The order matters: the parser was built over the text buffer and goes first, the buffer
        // returns to the container that supplied it, and the reference is dropped last because it
        // keeps that container alive.
        reader.reset();
        container->freeBuffer(text);
        container->release();
    }
    // A copy would free the same buffer and drop the same reference a second time.
    VariantReader(const VariantReader&) = delete;
    VariantReader& operator=(const VariantReader&) = delete;

    Merra::ISkinFileContainer* container;
    void* text = nullptr;
    int32_t length = 0;
    std::unique_ptr<Merra::CSkinReader> reader;
};

TEST(VariantSkins, SourcesPassTheLint)
{
    for (const char* variant : kVariantSkins) {
        SCOPED_TRACE(variant);
        const skinlint::SkinFiles files = skinlint::variantSkinSources(variant);
        // Stops here if the skin text or the shared base text is absent, so a wrong source folder
        // is told apart from a lint fault.
        ASSERT_TRUE(files.count("editor/skin.txt"));
        ASSERT_TRUE(files.count(skinlint::kVariantBaseText));
        EXPECT_EQ(variantFaults(skinlint::lintVariantSkinText(files)), "");
    }
}

// Checks the lint itself: each row spoils fresh sources with one edit and expects the matching
// message. An empty replacement deletes the text. The duplicate row puts a second kDisplayColor1
// line in front of kDisplayColor2 and keeps that key, so nothing else goes missing.
TEST(VariantSkins, TheLintNamesEachSeededFault)
{
    struct Row {
        const char* fault;
        std::string from;  // replaced in the variant's skin text
        std::string to;
        const char* named;
    } const rows[] = {
        {"no include of the factory text", "#include \"factory.txt\"", "", "does not include editor/factory.txt"},
        {"an own key given twice", "kDisplayColor2=", "kDisplayColor1=(1,2,3,255)\nkDisplayColor2=",
         "key given twice: 'kDisplayColor1'"},
        {"a description line missing", "description.author=\"KDR\"\n", "", "description line"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        skinlint::SkinFiles files = skinlint::variantSkinSources("Miravelde_Vintage");
        // A reference into the map, so the edit below changes the very text that the lint reads.
        std::string& text = files["editor/skin.txt"];
        const size_t at = text.find(row.from);
        // If the text to replace is no longer in the sources, the row would seed nothing; it has
        // to fail here, before replace is given an invalid position.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, row.from.size(), row.to);
        EXPECT_NE(variantFaults(skinlint::lintVariantSkinText(files)).find(row.named), std::string::npos)
            << variantFaults(skinlint::lintVariantSkinText(files));
    }
    // The factory skin's own lint still refuses a key given twice.
    skinlint::SkinFiles factory = skinlint::readSkinFolder(skinlint::factorySkinSources());
    // The factory text already sets this key, so one appended line makes the duplicate.
    factory["editor/skin.txt"] += "kDisplayColor1=(1,2,3,255)\n";
    EXPECT_NE(variantFaults(skinlint::lintSkinText(factory)).find("key given twice: 'kDisplayColor1'"),
              std::string::npos);
}

TEST(VariantSkins, BuiltZipsHoldTheSourcesAndPicturesInTheirOwnColours)
{
    Merra::CSkinFileContainer_RESOURCE_ZIP* factory = builtskin::openFactorySkin();
    ASSERT_NE(factory, nullptr);
    // Holds its own reference until the test's end, so the release of factory at the bottom does
    // not cut it off.
    VariantReader factoryText(factory);
    const Merra::CColor factoryPanel = factoryText.reader->colorValue("kDisplayColor1");
    for (const char* variant : kVariantSkins) {
        SCOPED_TRACE(variant);
        Merra::ISkinFileContainer* skin = openVariant(variant);
        ASSERT_NE(skin, nullptr);
        const skinlint::SkinFiles sources = skinlint::variantSkinSources(variant);
        // Compares whole files byte by byte, read back through the container.
        for (const auto& [name, bytes] : sources)
            EXPECT_EQ(skinarchivetest::readThrough(*skin, name.c_str()).bytes, bytes) << name;
        EXPECT_EQ(variantFaults(skinlint::lintSkinPictures(sources, *skin)), "");

        VariantReader text(skin);
        const Merra::CColor panel = text.reader->colorValue("kDisplayColor1");
        // One differing channel is enough; alpha is not compared.
        EXPECT_FALSE(panel.red == factoryPanel.red && panel.green == factoryPanel.green &&
                     panel.blue == factoryPanel.blue)
            << "the variant's own colour wins";
        std::unique_ptr<Merra::CBitmap> background(Merra::loadBitmap(skin, "editor/main/main.bg.png"));
        ASSERT_NE(background, nullptr);
        // The editor's face is cleared to the panel colour (within the blend's rounding).
        const builtskin::Pixel face = builtskin::pixelAt(*background, 2, 200);
        // Each channel may be off by one: a panel value of 40 accepts 39 to 41.
        EXPECT_NEAR(face.red, panel.red, 1);
        EXPECT_NEAR(face.green, panel.green, 1);
        EXPECT_NEAR(face.blue, panel.blue, 1);
        std::unique_ptr<Merra::CBitmap> preview(Merra::loadBitmap(skin, "editor/preview.png"));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->getWidth(), 310);
        EXPECT_EQ(preview->getHeight(), 198);
        skin->release();
    }
    factory->release();
}

TEST(VariantSkins, EachAnswersEveryKeyTheFactorySkinAnswers)
{
    Merra::CSkinFileContainer_RESOURCE_ZIP* factory = builtskin::openFactorySkin();
    ASSERT_NE(factory, nullptr);
    VariantReader factoryText(factory);
    // An empty or badly parsed factory text would let the key loop below pass without checking
    // anything.
    ASSERT_GT(factoryText.reader->getEntries().size(), 50u);
    for (const char* variant : kVariantSkins) {
        SCOPED_TRACE(variant);
        Merra::ISkinFileContainer* skin = openVariant(variant);
        ASSERT_NE(skin, nullptr);
        {
            // The block ends the reader, and with it its reference, before the test releases its
            // own.
            VariantReader text(skin);
            for (const Merra::CSkinReader::entry_t& entry : factoryText.reader->getEntries())
                EXPECT_TRUE(text.reader->hasKey(entry.key.c_str(), nullptr)) << entry.key;
            // find gives the first match, so 1 means that a single character stands ahead of the
            // name; a name found later or not at all fails.
            EXPECT_EQ(text.reader->stringValue("description.name").find("Miravelde"), 1u) << "its own name first";
        }
        skin->release();
    }
    factory->release();
}

// Runs the skin tool as a separate program, first with a good base and then with a base folder
// that does not exist in the scratch folder.
TEST(VariantSkins, TheToolMakesTheBuiltZipAgainAndRefusesAMissingBase)
{
    skinarchivetest::ScratchFolder folder;
    const std::string factory = skinlint::factorySkinSources().string();
    const std::string variant = (skinlint::factorySkinSources().parent_path() / "Miravelde_Vintage").string();
    const testsupport::ProgramRun made =
        testsupport::runProgram({buildpaths::kSkinTool, "--source", variant, "--base", factory, "--tree",
                                 (folder / "tree").string(), "--zip", (folder / "v.zip").string()});
    ASSERT_EQ(made.status, 0) << made.errors;
    const std::string bytes = skinarchivetest::fileBytes(folder / "v.zip");
    // Two empty strings would compare equal, so the comparison below needs this check first.
    ASSERT_FALSE(bytes.empty());
    // Byte equality means that the output may not depend on when or where the tool runs. Comparing
    // inside EXPECT_TRUE keeps the zip's raw bytes out of a failure message.
    EXPECT_TRUE(bytes == skinarchivetest::fileBytes(std::string(buildpaths::kGeneratedDir) + "/Miravelde_Vintage-skin.zip"));
    // The base's editor/skin.txt is placed in the tree as editor/factory.txt, the name the
    // variant's text includes.
    EXPECT_EQ(skinarchivetest::fileBytes(folder / "tree/editor/factory.txt"),
              skinarchivetest::fileBytes(skinlint::factorySkinSources() / "editor/skin.txt"));

    const testsupport::ProgramRun refused =
        testsupport::runProgram({buildpaths::kSkinTool, "--source", variant, "--base", (folder / "nothing").string(), "--tree",
                                 (folder / "tree2").string(), "--zip", (folder / "w.zip").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("cannot copy the base skin"), std::string::npos) << refused.errors;
    // A refused run must leave no partial zip behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "w.zip"));
}

// Notes the keys that were answered from somewhere other than the active skin, each with the page
// that asked. Keys that the coverage list leaves to a later page are not noted but still counted.
class VariantLookups : public Merra::CSkinFile::ILookupRecorder {
public:
    void recordLookup(const std::string& key, Merra::CSkinFile::LookupKind, Merra::CSkinFile::LookupSource source) override
    {
        if (source != Merra::CSkinFile::LookupSource::kActive && !keycoverage::leftToLaterPage(key))
            missing.push_back(page + ": " + key);
        ++count;
    }

    std::string page;
    std::vector<std::string> missing;
    int count = 0;
};

TEST(VariantSkins, RegisteredPagesFindEveryKeyTheyReadInTheVariant)
{
    for (const char* variant : kVariantSkins) {
        SCOPED_TRACE(variant);
        Merra::CSkinFile model;
        Merra::installSkinFile(&model);
        // Pictures cached from the previous variant must not serve this one.
        Merra::clearBitmapCache();
        Merra::ISkinFileContainer* skin = openVariant(variant);
        ASSERT_NE(skin, nullptr);
        model.loadSkin(skin);
        skin->release();
        VariantLookups recorder;
        // Attached after loading, so just the lookups made while the pages are built are recorded.
        model.setLookupRecorder(&recorder);
        keycoverage::buildRegisteredPages([&recorder](const keycoverage::Page& page) { recorder.page = page.name; });
        // The recorder and the model are locals of this loop pass, so the recorder is detached,
        // the cache emptied and the model uninstalled before either goes out of scope.
        model.setLookupRecorder(nullptr);
        Merra::clearBitmapCache();
        Merra::installSkinFile(nullptr);
        // With no lookups at all the list of missing keys would be empty too, and the check below
        // would prove nothing.
        EXPECT_GT(recorder.count, 0);
        std::string missing;
        for (const std::string& line : recorder.missing)
            missing += line + "\n";
        EXPECT_EQ(missing, "");
    }
}

}  // namespace
