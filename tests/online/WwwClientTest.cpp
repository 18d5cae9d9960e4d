#include "source/online/WwwClient.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RunProgram.h"

namespace {

TEST(WwwClient, OpenSslStartsOnceAtLoadAndSaysSoOnStandardError)
{
    // Started when this program loaded.
    EXPECT_FALSE(BManager::www::start_openssl());
    const testsupport::ProgramRun run = testsupport::runProgram({"/proc/self/exe", "--gtest_list_tests"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string line = "Warning: thread locking is not implemented\n";
    const size_t first = run.errors.find(line);
    ASSERT_NE(first, std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(line, first + 1), std::string::npos) << run.errors;
    EXPECT_EQ(run.output.find(line), std::string::npos);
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
