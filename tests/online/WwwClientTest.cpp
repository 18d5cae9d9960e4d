#include "source/online/WwwClient.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RunProgram.h"

namespace {

TEST(WwwClient, OpenSslStartsOnceAtTheFirstClientAndSaysSoOnStandardError)
{
    const std::string line = "Warning: thread locking is not implemented\n";
    // Loading alone starts nothing.
    const testsupport::ProgramRun loaded = testsupport::runProgram({"/proc/self/exe", "--gtest_list_tests"});
    ASSERT_EQ(loaded.status, 0) << loaded.errors;
    EXPECT_EQ(loaded.errors.find(line), std::string::npos) << loaded.errors;
    // Three clients start it once.
    const testsupport::ProgramRun used = testsupport::runProgram(
        {"/proc/self/exe", "--gtest_filter=WwwClient.ClientsFollowTheCoreRules"});
    ASSERT_EQ(used.status, 0) << used.errors;
    const size_t first = used.errors.find(line);
    ASSERT_NE(first, std::string::npos) << used.errors;
    EXPECT_EQ(used.errors.find(line, first + 1), std::string::npos) << used.errors;
    EXPECT_EQ(used.output.find(line), std::string::npos);
    // Here too, once a client has been made.
    ASSERT_NE(BManager::www::create_client("http://127.0.0.1/a"), nullptr);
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
