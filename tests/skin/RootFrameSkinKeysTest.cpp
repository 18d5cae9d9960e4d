// The factory skin answers every key the editor's root frame reads, with the values its readout
// is laid out by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FactorySkinLint.h"
#include "SkinModelTestSupport.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "support/EditorFixtures.h"
#include "support/ScratchConfig.h"

namespace {

class UnansweredKeys : public Merra::CSkinFile::ILookupRecorder {
public:
    void recordLookup(const std::string& key, Merra::CSkinFile::LookupKind, Merra::CSkinFile::LookupSource source) override
    {
        ++lookups;
        if (source == Merra::CSkinFile::LookupSource::kNeither)
            missing.push_back(key);
    }
    int lookups = 0;
    std::vector<std::string> missing;
};

}  // namespace

TEST(RootFrameSkinKeys, TheFactorySkinAnswersEveryKeyTheRootFrameReads)
{
    testsupport::ScratchConfig config;
    const skinlint::SkinFiles files = skinlint::readSkinFolder(skinlint::factorySkinSources());
    skinmodeltest::InstalledModel installed("");
    installed.model.replaceFallback(skinmodeltest::heapSkin(files));
    UnansweredKeys recorder;
    installed.model.setLookupRecorder(&recorder);
    editortest::RecordingEditor editor(nullptr, 1743, 1118);
    {
        CFrameHack frame(Merra::CRect(0, 0, 1743, 1118), nullptr, &editor);
        ASSERT_NE(frame.getReadout(), nullptr);
        const Merra::CRect& box = frame.getReadout()->getViewSize();
        EXPECT_EQ(editortest::text(box), editortest::text(Merra::CRect(528, 1080, 848, 1104)));
        EXPECT_EQ(frame.getReadout()->getFontSize(), 11);
    }
    installed.model.setLookupRecorder(nullptr);
    EXPECT_GT(recorder.lookups, 0);
    EXPECT_TRUE(recorder.missing.empty()) << recorder.missing.front();
}
