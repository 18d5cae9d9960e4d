#include "source/online/account_data_t.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/Merra_CBitmap.h"

namespace {

using BManager::account_data_t;
using BManager::account_expansion_t;

account_expansion_t expansionRow(uint64_t uid, const std::string& name)
{
    account_expansion_t row;
    row.uid = uid;
    row.name = name;
    return row;
}

TEST(account_data_t, EmailNeedsAnAtAfterTheFirstCharacterAndNoLastDotBeforeIt)
{
    const std::pair<const char*, bool> cases[] = {
        {"@example.com", false}, {"user@host", true},       {"first.last@host", false}, {"a.b@c.d", true},
        {"user@example.com", true}, {"", false},            {"no-at.example", false},    {"u@", true},
        {"a@b@c", true},          {"x.y@z", false},         {"a@b.", true},
    };
    account_data_t record;
    for (const auto& [email, valid] : cases) {
        record.setEmail(email);
        EXPECT_EQ(record.isEmailValid(), valid) << email;
    }
}

TEST(account_data_t, CredentialsNeedBothTexts)
{
    account_data_t record;
    EXPECT_FALSE(record.hasCredentials());
    record.setEmail("u@h");
    EXPECT_FALSE(record.hasCredentials());
    record.setPassword("p");
    EXPECT_TRUE(record.hasCredentials());
    record.setEmail("");
    EXPECT_FALSE(record.hasCredentials());
}

TEST(account_data_t, ProgressSmoothsTheRateAndANearZeroRateResetsIt)
{
    account_data_t record;
    ASSERT_TRUE(record.addExpansion(expansionRow(1, "one")));
    account_expansion_t* row = &record.getExpansions()[0];
    record.setExpansionProgress(row, 3, 0.25f, 10.0f);
    EXPECT_EQ(row->state, 3);
    EXPECT_EQ(row->progress, 0.25f);
    EXPECT_EQ(row->rate, 1.0f);
    record.setExpansionProgress(row, 3, 0.5f, 21.0f);
    EXPECT_FLOAT_EQ(row->rate, 3.0f);  // 1 + (21 - 1) * 0.1
    record.setExpansionProgress(row, 4, 0.75f, 0.0f);
    EXPECT_EQ(row->rate, 0.0f);
    record.setExpansionProgress(row, 4, 0.75f, 5.0f);
    record.setExpansionProgress(row, 4, 0.75f, -2.0f);
    EXPECT_EQ(row->rate, -2.0f);
    record.setExpansionProgress(row, 4, 0.75f, 0.0009f);
    EXPECT_EQ(row->rate, 0.0009f);
}

TEST(account_data_t, EntryOperationsTouchOnlyRowsOfTheList)
{
    account_data_t record;
    ASSERT_TRUE(record.addExpansion(expansionRow(1, "one")));
    ASSERT_TRUE(record.addExpansion(expansionRow(2, "two")));
    account_expansion_t outside = expansionRow(1, "outside");
    outside.progress = 0.5f;
    record.markInstalled(&outside);
    record.setExpansionProgress(&outside, 7, 0.9f, 10.0f);
    record.setExpansionLocalPath(&outside, "/tmp/outside.zip");
    record.markInstalled(nullptr);
    EXPECT_FALSE(outside.installed);
    EXPECT_EQ(outside.state, 0);
    EXPECT_EQ(outside.localPath, "");
    for (const account_expansion_t& row : record.getExpansions()) {
        EXPECT_FALSE(row.installed);
        EXPECT_EQ(row.state, 0);
        EXPECT_EQ(row.rate, 0.0f);
        EXPECT_EQ(row.localPath, "");
    }

    account_expansion_t* second = &record.getExpansions()[1];
    second->progress = 0.6f;
    record.markInstalled(second);
    record.setExpansionLocalPath(second, "/tmp/two.zip");
    EXPECT_TRUE(second->installed);
    EXPECT_EQ(second->progress, 0.0f);
    EXPECT_EQ(second->localPath, "/tmp/two.zip");
    EXPECT_FALSE(record.getExpansions()[0].installed);
}

TEST(account_data_t, AUidIsListedOnceAndClearingReleasesTheIcons)
{
    account_data_t record;
    account_expansion_t first = expansionRow(5, "first");
    first.iconBitmap = new Merra::CBitmap();
    first.iconBitmap->remember();  // one for the list, one kept here to watch the count
    ASSERT_TRUE(record.addExpansion(first));
    EXPECT_FALSE(record.addExpansion(expansionRow(5, "again")));
    ASSERT_EQ(record.getExpansions().size(), 1u);
    EXPECT_EQ(record.getExpansions()[0].name, "first");
    EXPECT_EQ(first.iconBitmap->getReferenceCount(), 2);
    record.clearExpansions();
    EXPECT_TRUE(record.getExpansions().empty());
    EXPECT_EQ(first.iconBitmap->getReferenceCount(), 1);
    first.iconBitmap->forget();
    EXPECT_TRUE(record.addExpansion(expansionRow(5, "after clearing")));
}

}  // namespace
