// Every key the registered pages read is answered by the built factory skin (see KeyCoverage.h).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KeyCoverage.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinOpening.h"

namespace {

class PageLookups : public Merra::CSkinFile::ILookupRecorder {
public:
    struct Lookup {
        std::string page;
        std::string key;
        Merra::CSkinFile::LookupSource source;
    };

    void recordLookup(const std::string& key, Merra::CSkinFile::LookupKind, Merra::CSkinFile::LookupSource source) override
    {
        lookups.push_back({page, key, source});
    }

    std::string page;
    std::vector<Lookup> lookups;
};

// The process's model with the built factory skin both active and as fallback.
class CoverageSkinModel {
public:
    CoverageSkinModel()
    {
        Merra::installSkinFile(&model);
        Merra::clearBitmapCache();
        if (Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true)) {
            model.loadSkin(factory);
            factory->release();
        }
    }
    ~CoverageSkinModel()
    {
        model.setLookupRecorder(nullptr);
        Merra::clearBitmapCache();
        Merra::installSkinFile(nullptr);
    }
    CoverageSkinModel(const CoverageSkinModel&) = delete;
    CoverageSkinModel& operator=(const CoverageSkinModel&) = delete;

    Merra::CSkinFile model;
};

TEST(KeyCoverage, EveryKeyARegisteredPageReadsIsInTheFactorySkin)
{
    const std::vector<keycoverage::Page>& pages = keycoverage::registeredPages();
    ASSERT_FALSE(pages.empty());
    CoverageSkinModel skin;
    ASSERT_NE(skin.model.getContainer(), nullptr);
    PageLookups recorder;
    skin.model.setLookupRecorder(&recorder);
    keycoverage::buildRegisteredPages([&recorder](const keycoverage::Page& page) { recorder.page = page.name; });
    skin.model.setLookupRecorder(nullptr);

    std::set<std::string> rowsInUse;
    std::set<std::string> reported;
    for (const PageLookups::Lookup& lookup : recorder.lookups) {
        if (const keycoverage::LaterKeys* later = keycoverage::leftToLaterPage(lookup.key)) {
            rowsInUse.insert(later->prefix);
            continue;
        }
        if (lookup.source != Merra::CSkinFile::LookupSource::kActive && reported.insert(lookup.key).second)
            ADD_FAILURE() << "page \"" << lookup.page << "\" reads '" << lookup.key
                          << "', which the factory skin does not answer";
    }
    EXPECT_FALSE(recorder.lookups.empty());
    // A row no page needs any more is dropped from the table.
    for (const keycoverage::LaterKeys& row : keycoverage::kKeysLeftToLaterPages)
        EXPECT_TRUE(rowsInUse.count(row.prefix)) << "no page reads '" << row.prefix << "' keys any more (" << row.reason << ")";
}

TEST(KeyCoverage, ALookupTheFactorySkinLacksFailsTheCoverage)
{
    CoverageSkinModel skin;
    PageLookups recorder;
    skin.model.setLookupRecorder(&recorder);
    skin.model.getRect("center.nothing.pos");
    skin.model.getRect("center.system.container.pos");
    skin.model.setLookupRecorder(nullptr);
    ASSERT_EQ(recorder.lookups.size(), 2u);
    EXPECT_NE(recorder.lookups[0].source, Merra::CSkinFile::LookupSource::kActive);
    EXPECT_EQ(keycoverage::leftToLaterPage(recorder.lookups[0].key), nullptr);
    EXPECT_EQ(recorder.lookups[1].source, Merra::CSkinFile::LookupSource::kActive);
}

}  // namespace
