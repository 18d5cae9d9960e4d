// The factory skin's text sources: clean under the lint, each seeded fault named by it, and
// every value the skin model's loader reads answered by the factory skin itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FactorySkinLint.h"
#include "KeyCoverage.h"
#include "SkinModelTestSupport.h"
#include "lib/Merra_CSkinFile.h"

namespace {

std::string joinedFaults(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    return text;
}

skinlint::SkinFiles factorySources()
{
    return skinlint::readSkinFolder(skinlint::factorySkinSources());
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

TEST(FactorySkinSources, PassTheLint)
{
    const skinlint::SkinFiles files = factorySources();
    ASSERT_TRUE(files.count("editor/skin.txt"));
    EXPECT_EQ(joinedFaults(skinlint::lintSkinText(files)), "");
}

TEST(FactorySkinSources, EachSeededFaultIsNamed)
{
    struct Row {
        const char* fault;
        std::function<void(skinlint::SkinFiles&)> seed;
        const char* named;  // must appear in one fault line
    } const rows[] = {
        {"key ending in a blank",
         [](skinlint::SkinFiles& f) { replaceOnce(f["editor/main/main.txt"], "kLabelBlur=", "kLabelBlur ="); },
         "'kLabelBlur '"},
        {"include cycle",
         [](skinlint::SkinFiles& f) { f["editor/center/center.txt"] += "#include \"skin.txt\"\n"; },
         "include cycle: editor/skin.txt -> editor/center/center.txt -> editor/skin.txt"},
        {"file including itself",
         [](skinlint::SkinFiles& f) { f["editor/browser/browser.txt"] += "#include \"browser/browser.txt\"\n"; },
         "include cycle: editor/skin.txt -> editor/browser/browser.txt -> editor/browser/browser.txt"},
        {"missing include",
         [](skinlint::SkinFiles& f) { f.erase("editor/common/common.txt"); },
         "include not found: editor/common/common.txt"},
        {"key given twice",
         [](skinlint::SkinFiles& f) { f["editor/browser/browser.txt"] += "kScrollBarColor=(1,2,3,255)\n"; },
         "key given twice: 'kScrollBarColor'"},
        {"reference cycle",
         [](skinlint::SkinFiles& f) { f["editor/main/main.txt"] += "ring.a=@ring.b\nring.b=@ring.a\n"; },
         "reference cycle: ring.a -> ring.b -> ring.a"},
        {"reference to nothing",
         [](skinlint::SkinFiles& f) { f["editor/main/main.txt"] += "ring.c=@ring.gone\n"; },
         "reference to a missing key: ring.c -> ring.gone"},
        {"description not first",
         [](skinlint::SkinFiles& f) { f["editor/skin.txt"] = "// note\n" + f["editor/skin.txt"]; },
         "description line 1"},
        {"blank between key and \"=\"",
         [](skinlint::SkinFiles& f) { replaceOnce(f["editor/skin.txt"], "description.name=", "description.name ="); },
         "description line 2"},
    };
    const skinlint::SkinFiles clean = factorySources();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        skinlint::SkinFiles files = clean;
        row.seed(files);
        const std::string faults = joinedFaults(skinlint::lintSkinText(files));
        EXPECT_NE(faults.find(row.named), std::string::npos) << faults;
    }
}

// Sees what the loader asks and who answered.
class LoaderLookups : public Merra::CSkinFile::ILookupRecorder {
public:
    void recordLookup(const std::string& key, Merra::CSkinFile::LookupKind, Merra::CSkinFile::LookupSource source) override
    {
        lookups.emplace_back(key, source);
    }
    std::vector<std::pair<std::string, Merra::CSkinFile::LookupSource>> lookups;
};

TEST(FactorySkinSources, AnswerEveryValueTheLoaderReads)
{
    skinmodeltest::InstalledModel installed("");
    LoaderLookups recorder;
    installed.model.setLookupRecorder(&recorder);
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : factorySources())
        files[name] = bytes;
    installed.load(files);
    installed.model.setLookupRecorder(nullptr);

    int answered = 0;
    for (const auto& [key, source] : recorder.lookups) {
        if (keycoverage::leftToLaterPage(key))
            continue;
        EXPECT_EQ(source, Merra::CSkinFile::LookupSource::kActive) << key;
        ++answered;
    }
    EXPECT_GT(answered, 20);

    // A few values as they arrive, through items nested two deep.
    const Merra::CSkinFile& skin = installed.model;
    EXPECT_EQ(skin.systemRowHeight, 22);
    EXPECT_EQ(skin.systemItem.width, 1.0f);
    EXPECT_EQ(skin.centerTabStyle.tab_selected.font.size, 12.0f);
    EXPECT_EQ(skin.centerTabStyle.tab_selected.font.face, 1);
    EXPECT_EQ(skin.browserRowHeight, 18);
    EXPECT_EQ(skin.fxTextBoxStyle.style, 1);
    EXPECT_EQ(skin.labelFontSize, 11);
    EXPECT_EQ(skin.systemBitmapPath, "editor/center/center.system.bg.png");

    const Merra::CSkinFile::skin_info_t info = Merra::readSkinDescription(skin.getContainer());
    EXPECT_EQ(info.author, "KDR");
    EXPECT_EQ(info.name, "Factory");
    EXPECT_EQ(info.link, "") << "no made-up address";
}

}  // namespace
