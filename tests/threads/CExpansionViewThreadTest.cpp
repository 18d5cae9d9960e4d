// The expansion list's download chain against a logout: the workers hand every row change to the
// GUI thread by uid, so a logout while the download stalls leaves the emptied list alone, and the
// download, its import and the content refresh still end. The GUI paints all the while.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "online/ImportTestSupport.h"
#include "online/views/MainPageTestSupport.h"
#include "source/online/views/ContentManagerMessages.h"

namespace {

namespace fs = std::filesystem;

class CExpansionViewThreadTest : public mainpagetest::MainPageFixture {};

TEST_F(CExpansionViewThreadTest, ALogoutDuringAStalledDownloadTouchesNoRowAndTheDownloadEnds)
{
    const fs::path scratch = testsupport::makeTemporaryFolder("cmgr-thread-package");
    const std::string packagePath = (scratch / "Late.quorvelcontent").string();
    importtest::writePackage(packagePath, {{".info", "Name=Late\r\nUID=40\r\n"}, {"Presets/Lead.qrvl", "lead"}});
    const std::vector<uint8_t> package = testsupport::readFileBytes(packagePath);
    fs::remove_all(scratch);
    downloads.serve("/get/Late.quorvelcontent", std::string(package.begin(), package.end()));
    downloads.hold_request(1);
    login("<expansionlist>" +
          mainpagetest::expansionRow(40, "Late", downloads.url("/get/Late.quorvelcontent")) + "</expansionlist>");
    std::vector<int32_t> changes;
    list()->rowChanged = [&](const BManager::account_expansion_t& row) { changes.push_back(row.state); };

    clickBox(0);
    ASSERT_TRUE(downloads.wait_until_held());
    frame->notify(nullptr, Merra::kNotifyLogOut);
    ASSERT_TRUE(window->getAccount()->getExpansions().empty());
    downloads.release();
    const std::string imported = content + "expansions/Late.qvxp/Presets/Lead.qrvl";
    ASSERT_TRUE(pumpUntil([&] {
        paint();
        return fs::exists(imported) && notifiedCount("refresh plugin content") == 1;
    }));
    EXPECT_TRUE(window->getAccount()->getExpansions().empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(fs::exists(content + "expansions/Late.quorvelcontent"));
}

}  // namespace
