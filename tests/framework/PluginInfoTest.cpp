/*
 * Checks the list of plug-in records that getPluginInfoList fills: the exact values of the
 * module's single record, the growth of the list's storage, and deep copying. The expected values
 * are literals, so a change to the module's name or version has to be made here too. Each test
 * builds its own lists and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/PluginInfo.h"

namespace {

TEST(PluginInfoListTest, TheModuleDescribesOneInstrument)
{
    Ostra::PluginInfoList list;
    Ostra::getPluginInfoList(list);
    ASSERT_EQ(list.getCount(), 1);
    const Ostra::PluginInfo& info = *list.get(0);
    EXPECT_EQ(info.uniqueId, 0x5172766Cu);  // 'Qrvl'
    EXPECT_STREQ(info.name, "KDR Quorvel");
    EXPECT_STREQ(info.familyName, "Brennix Tonewerk");
    EXPECT_STREQ(info.vendorName, "Brennix");
    EXPECT_EQ(info.inputPairs, 0);
    EXPECT_EQ(info.outputPairs, 17);
    EXPECT_EQ(info.numPrograms, 1);
    EXPECT_STREQ(info.versionText, "1.4.2");
    EXPECT_EQ(info.kind, 1002);
    EXPECT_EQ(info.hasSidechain, 0);
    // The version text packed one byte per part: 1.4.2 gives 0x01, 0x04, 0x02, so the two must
    // change together.
    EXPECT_EQ(info.versionNumber, 0x10402);
    EXPECT_EQ(info.midiChannels, 1);
    EXPECT_STREQ(list.makerText, "tamsell Audio / Brennix Sound");
}

TEST(PluginInfoListTest, GrowsByFiveAndKeepsEarlierRecords)
{
    Ostra::PluginInfoList list;
    EXPECT_EQ(list.getCapacity(), 5);
    for (uint32_t i = 0; i < 6; ++i) {
        Ostra::PluginInfo info;
        info.uniqueId = 100 + i;
        list.add(info);
    }
    EXPECT_EQ(list.getCount(), 6);
    // The sixth add no longer fits the first five places, so the capacity steps from 5 to 10.
    EXPECT_EQ(list.getCapacity(), 10);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list.get(i)->uniqueId, 100u + i);
}

TEST(PluginInfoListTest, AssignmentMakesIndependentCopies)
{
    auto source = std::make_unique<Ostra::PluginInfoList>();
    Ostra::getPluginInfoList(*source);
    Ostra::PluginInfoList copy;
    copy.assign(*source);
    EXPECT_NE(copy.get(0), source->get(0)) << "records are copied, not shared";
    // The source dies before the copy is read, so a record still pointing into it would show up
    // below.
    source.reset();
    ASSERT_EQ(copy.getCount(), 1);
    EXPECT_STREQ(copy.get(0)->name, "KDR Quorvel");

    copy.clear();
    EXPECT_EQ(copy.getCount(), 0);
    EXPECT_EQ(copy.getCapacity(), 0);
    Ostra::getPluginInfoList(copy);  // a cleared list takes records again
    EXPECT_EQ(copy.getCount(), 1);
}

TEST(PluginInfoListTest, FourCharCodePutsTheFirstCharacterHighest)
{
    EXPECT_EQ(Ostra::fourCharCode("WORK"), 0x574F524Bu);
    EXPECT_EQ(Ostra::fourCharCode("tAUD"), 0x74415544u);
}

}  // namespace
