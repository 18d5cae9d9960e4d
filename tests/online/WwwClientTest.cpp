#include "source/online/WwwClient.h"

#include <gtest/gtest.h>

#include <string>

#include "source/online/CDownloadManager.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"

namespace {

const std::string kStartLine = "Warning: thread locking is not implemented\n";

// Each in a fresh process: loading alone starts nothing; the first client or download manager
// starts OpenSSL once, saying so on standard error only.
TEST(WwwClient, OpenSslStartsOnceAtTheFirstClientOrDownloadManager)
{
    testsupport::EnvironmentOverride environment;
    // The shard of the outer run would otherwise pick from the one case.
    environment.set("GTEST_TOTAL_SHARDS", nullptr);
    environment.set("GTEST_SHARD_INDEX", nullptr);
    struct Case {
        const char* argument;
        bool starts;
    };
    const Case cases[] = {
        {"--gtest_list_tests", false},
        {"--gtest_filter=WwwClient.ClientsFollowTheCoreRules", true},
        {"--gtest_filter=WwwClient.DownloadManagerHasOpenSslStarted", true},
    };
    for (const Case& row : cases) {
        const testsupport::ProgramRun run = testsupport::runProgram({"/proc/self/exe", row.argument});
        ASSERT_EQ(run.status, 0) << row.argument << "\n" << run.errors;
        const size_t first = run.errors.find(kStartLine);
        EXPECT_EQ(first != std::string::npos, row.starts) << row.argument << "\n" << run.errors;
        if (first != std::string::npos)
            EXPECT_EQ(run.errors.find(kStartLine, first + 1), std::string::npos) << row.argument << "\n" << run.errors;
        EXPECT_EQ(run.output.find(kStartLine), std::string::npos) << row.argument;
    }
}

TEST(WwwClient, ClientHasOpenSslStarted)
{
    ASSERT_NE(BManager::www::create_client("https://127.0.0.1:8443/a"), nullptr);
    EXPECT_FALSE(BManager::www::start_openssl());
}

TEST(WwwClient, DownloadManagerHasOpenSslStarted)
{
    const BManager::www::CDownloadManager manager;
    EXPECT_FALSE(BManager::www::start_openssl());
}

TEST(WwwClient, ClientsFollowTheCoreRules)
{
    auto secure = BManager::www::create_client("https://127.0.0.1:8443/a");
    auto plain = BManager::www::create_client("http://127.0.0.1/a");
    ASSERT_NE(secure, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<httplib::SSLClient*>(secure.get()), nullptr);
    EXPECT_EQ(dynamic_cast<httplib::SSLClient*>(plain.get()), nullptr);
    EXPECT_EQ(BManager::www::create_client("www.example/a"), nullptr);
}

}  // namespace
