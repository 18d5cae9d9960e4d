/*
 * Checks how the matrix gathers registered sources and targets into the named groups that a menu
 * lists. A typical test registers entries through the fixture, calls updateStrengthTargets so that
 * the groups take them in, and reads the visible groups back by index. Entries of inactive modules
 * drop out of view, so a group's index holds only until the active flags change, and groups are
 * looked up by name. Sorting members and relabelling an oscillator are separate steps on groups
 * already built. The last test compares complete listings across changes of the active modules.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ModMatrixTestSupport.h"
#include "support/engine/TestModule.h"

using modtest::MatrixFixture;

namespace {

class CModHandlerGroups : public MatrixFixture {
protected:
    // Walks the visible groups only, so a group whose members are all inactive gives -1 just as an
    // unknown name does.
    int32_t visibleSourceGroup(const std::string& name)
    {
        for (int32_t g = 0; g < matrix().getNumSourceGroups(); ++g)
            if (matrix().getSourceGroupByIndex(g)->name == name)
                return g;
        return -1;
    }
    int32_t visibleTargetGroup(const std::string& name)
    {
        for (int32_t g = 0; g < matrix().getNumTargetGroups(); ++g)
            if (matrix().getTargetGroup(g)->name == name)
                return g;
        return -1;
    }
    std::vector<std::string> targetNamesOf(int32_t g)
    {
        std::vector<std::string> names;
        // The member index stays below the group's size: outside it the display name is null, and
        // a std::string cannot be built from null.
        for (int32_t m = 0; m < matrix().getTargetGroupSize(g); ++m)
            names.push_back(matrix().getGroupTargetDisplayName(g, m));
        return names;
    }
};

TEST_F(CModHandlerGroups, GroupsWithoutAnActiveMemberAreNotShown)
{
    enginetest::TestModule idle("LFO %i", kModuleLFO, 3);
    idle.setActive(false);
    addSource("A", "Alpha");
    // Zulu is registered between Alpha and Mike, and its only member belongs to the inactive
    // module. Mike's later step by one therefore shows that groups keep registration order: sorted
    // by name, Mike would stand before Zulu and not move.
    addSource("Z", "Zulu", false, &idle);
    addSource("M", "Mike");
    matrix().updateStrengthTargets();
    const int32_t groups = matrix().getNumSourceGroups();
    EXPECT_EQ(visibleSourceGroup("Zulu"), -1);
    const int32_t mike = visibleSourceGroup("Mike");
    // Without this stop a missing Mike would be -1, and the last check would go on to compare
    // against 0.
    ASSERT_GE(mike, 0);

    idle.setActive(true);
    // The refresh alone has to bring the group into view; the strength targets are not updated
    // again.
    matrix().refreshActiveFlags();
    EXPECT_EQ(matrix().getNumSourceGroups(), groups + 1);
    EXPECT_EQ(visibleSourceGroup("Mike"), mike + 1) << "later groups move along by one";
}

TEST_F(CModHandlerGroups, BadIndicesGiveNeutralAnswers)
{
    addSource("A", "Alpha");
    matrix().updateStrengthTargets();
    // The count used as an index is the first one past the end.
    const int32_t n = matrix().getNumSourceGroups();
    EXPECT_EQ(matrix().getSourceGroupByIndex(-1), nullptr);
    EXPECT_EQ(matrix().getSourceGroupByIndex(n), nullptr);
    EXPECT_EQ(matrix().getSourceGroupSize(n), 0);
    const int32_t alpha = visibleSourceGroup("Alpha");
    const int32_t size = matrix().getSourceGroupSize(alpha);
    // The size is likewise one past the last member. Lookups that return an index answer -1 here,
    // those that return a pointer answer null, and sizes answer 0.
    EXPECT_EQ(matrix().getGroupSourceIndex(alpha, size), -1);
    EXPECT_EQ(matrix().getGroupSource(alpha, -1), nullptr);
    EXPECT_EQ(matrix().getGroupSourceDisplayName(n, 0), nullptr);
    // One valid call among the bad ones shows that the null above comes from the index and not
    // from the group.
    EXPECT_STREQ(matrix().getGroupSourceDisplayName(alpha, 0), "A");
    EXPECT_EQ(matrix().getTargetGroup(-1), nullptr);
    EXPECT_EQ(matrix().getTargetGroupSize(matrix().getNumTargetGroups()), 0);
    EXPECT_EQ(matrix().getGroupTargetIndex(0, 9999), -1);
    EXPECT_EQ(matrix().getGroupTarget(-3, 0), nullptr);
    EXPECT_EQ(matrix().getGroupTargetDisplayName(0, -1), nullptr);
}

TEST_F(CModHandlerGroups, IndexLookupsByNameAndAlias)
{
    mod_source_t* renamed = addSource("LFO_1_NEW");
    std::strcpy(renamed->aliasName, "LFO_1");
    addSource("LFO_1");
    // The two sources just added are the last two, so minus 2 is the renamed one and minus 1 is
    // the plain LFO_1.
    const int32_t index = matrix().getNumSources() - 2;
    // The alias of the earlier entry wins over the exact name of the later one: the search takes
    // the first entry that matches by either.
    EXPECT_EQ(matrix().findSourceIndexByName("LFO_1"), index);
    EXPECT_EQ(matrix().findSourceIndexByName("LFO_1_NEW"), index);
    EXPECT_EQ(matrix().findSourceIndexByName(""), -1) << "an empty alias never matches";
    EXPECT_EQ(matrix().findSourceIndexByName(nullptr), -1);
    // Index 0 is a real answer, the empty target, so a caller has to compare with -1 to see that
    // nothing was found.
    EXPECT_EQ(matrix().findTargetIndexByName("empty"), 0);
    EXPECT_EQ(matrix().findTargetIndexByName("MMX_SLOT_0_STRENGTH"), 1);
    EXPECT_EQ(matrix().findTargetIndexByName("NOPE"), -1);
}

TEST_F(CModHandlerGroups, MembersStayInRegistrationOrderUntilSorted)
{
    // The last arguments, 3 and 1, are the sort orders. They run against the order of
    // registration, so the two listings below must differ.
    addTarget("late", "FILTER 1", false, nullptr, 0, 3);
    addTarget("early", "FILTER 1", false, nullptr, 0, 1);
    matrix().updateStrengthTargets();
    // The index is used again after the sort, which moves members within a group and has to leave
    // the groups where they are.
    const int32_t filter = visibleTargetGroup("FILTER 1");
    EXPECT_EQ(targetNamesOf(filter), (std::vector<std::string>{"late", "early"}));
    matrix().sortTargetGroupMembers();
    EXPECT_EQ(targetNamesOf(filter), (std::vector<std::string>{"early", "late"}));
}

TEST_F(CModHandlerGroups, EffectTargetsOfOneOrderAndSlotStrengthsSortNaturally)
{
    // All three share order 5 and are registered as 10, 2, 1, so neither the order nor the
    // registration gives the expected list. Compared as plain text, Slot 10 would come before Slot
    // 2; the digits have to be compared as numbers.
    for (const char* name : {"Slot 10 gain", "Slot 2 gain", "Slot 1 gain"}) {
        mod_target_t* t = addTarget(name, "FX 1", false, nullptr, 0, 5);
        t->setModuleKind(kModKindEffect);
    }
    // Order 4 comes before 5 whatever the names are.
    mod_target_t* plain = addTarget("plain", "FX 1", false, nullptr, 0, 4);
    (void)plain;
    mod_source_t* source = addSource("S");
    mod_target_t* cut2 = addTarget("CUT 2");
    mod_target_t* cut10 = addTarget("CUT 10");
    // CUT 10 is routed first and takes slot 0, CUT 2 takes slot 1. The strength targets' display
    // names are made from these routes, so the update has to follow the routing, and the sort then
    // has to put slot 1's entry first.
    route(source, cut10);
    route(source, cut2);
    matrix().updateStrengthTargets();
    matrix().sortTargetGroupMembers();
    EXPECT_EQ(targetNamesOf(visibleTargetGroup("FX 1")),
              (std::vector<std::string>{"plain", "Slot 1 gain", "Slot 2 gain", "Slot 10 gain"}));
    EXPECT_EQ(targetNamesOf(visibleTargetGroup("Mod Matrix Slot")),
              (std::vector<std::string>{"GROUP S -> CUT 2", "GROUP S -> CUT 10"}));

    // Orders 2 and 1 again run against registration. S was added above without naming a group and
    // is listed in this one, ahead of both.
    addSource("second", "LFO", false, nullptr, 2);
    addSource("first", "LFO", false, nullptr, 1);
    matrix().updateStrengthTargets();
    matrix().sortSourceGroupMembers();
    const int32_t lfo = visibleSourceGroup("LFO");
    std::vector<std::string> names;
    for (int32_t m = 0; m < matrix().getSourceGroupSize(lfo); ++m)
        names.push_back(matrix().getGroupSourceDisplayName(lfo, m));
    EXPECT_EQ(names, (std::vector<std::string>{"S", "first", "second"}));
}

TEST_F(CModHandlerGroups, OscillatorGroupsCarryTheOscillatorsName)
{
    addTarget("A", "OSC 2|Sample");
    addTarget("B", "OSC 2");
    addTarget("C", "OSC 1|General");
    matrix().updateStrengthTargets();
    // Only the part before the bar changes, so a page such as Sample keeps its place under the new
    // label.
    matrix().renameOscillatorGroups("OSC 2", "-Lead");
    EXPECT_GE(visibleTargetGroup("OSC 2-Lead|Sample"), 0);
    EXPECT_GE(visibleTargetGroup("OSC 2-Lead"), 0);
    EXPECT_GE(visibleTargetGroup("OSC 1|General"), 0);
    // The rename has to reach the full list as well as the visible groups checked above.
    bool renamedInAll = false;
    for (const ModGroup& g : matrix().getAllTargetGroups())
        renamedInAll |= g.name == "OSC 2-Lead|Sample";
    EXPECT_TRUE(renamedInAll);
    // A, B and C were registered last, so minus 3 is A.
    EXPECT_EQ(matrix().getTargetEntry(matrix().getNumTargets() - 3)->groupName, "OSC 2|Sample")
        << "the entries keep their copies";

    // An empty suffix takes the label off again. The groups are still found, because OSC 2-Lead
    // begins with OSC 2.
    matrix().renameOscillatorGroups("OSC 2", "");
    EXPECT_GE(visibleTargetGroup("OSC 2|Sample"), 0);

    // A name that would grow past the field is cut at 255 characters.
    matrix().renameOscillatorGroups("OSC 2", ("-" + std::string(300, 'n')).c_str());
    for (const ModGroup& g : matrix().getAllTargetGroups())
        EXPECT_LE(g.name.size(), 255u);
}

// Every group's name after a relabel as the rule makes it: the label, then what followed the
// first bar, cut to the field.
std::vector<std::string> relabelled(const std::vector<std::string>& names, const std::string& prefix,
                                    const std::string& suffix)
{
    // Works from the names as they are now, so characters that an earlier cut removed do not come
    // back. With prefix OSC 2 and no suffix, OSC 2-Lead|Pitch|Fine keeps |Pitch|Fine and becomes
    // OSC 2|Pitch|Fine.
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        if (name.compare(0, prefix.size(), prefix) != 0) {
            expected.push_back(name);
            continue;
        }
        const size_t bar = name.find('|');
        // A name without a bar has no page to keep, and substr would throw if given npos.
        const std::string rest = bar == std::string::npos ? std::string() : name.substr(bar);
        expected.push_back((prefix + suffix + rest).substr(0, ModGroup::kNameLength));
    }
    return expected;
}

std::vector<std::string> namesOf(const std::vector<ModGroup>& groups)
{
    std::vector<std::string> names;
    for (const ModGroup& group : groups)
        names.push_back(group.name);
    return names;
}

TEST_F(CModHandlerGroups, RelabellingAgainGivesEveryGroupTheNameTheRuleMakes)
{
    addTarget("A", "OSC 2|Sample");
    addTarget("B", "OSC 2");
    addTarget("C", "OSC 1|General");
    addTarget("D", "OSC 2|Pitch|Fine");
    matrix().updateStrengthTargets();
    // OSC 2|Sample has 12 characters, so this is 242 long. The label is then 5 + 1 + 242 = 248,
    // and with the 7 of |Sample the name is exactly 255. The 11 of |Pitch|Fine overfill it and are
    // cut to |Pitch|.
    const std::string fits(254 - std::string("OSC 2|Sample").size(), 'f');
    // In a load's order: the same label again, a changed one, one that fills the field of one
    // group and overfills another's, one past both.
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"OSC 2", ""},          {"OSC 2", ""},          {"OSC 2", "-Lead"},           {"OSC 2", "-Lead"},
        {"OSC 1", "-Lead"},     {"OSC 2", "-" + fits},  {"OSC 2", "-" + fits},        {"OSC 2", "-" + fits + "xy"},
        {"OSC 2", "-" + fits + "xy"}, {"OSC 2", "-Lead"}, {"OSC 2", ""},
    };
    for (const auto& [prefix, suffix] : labels) {
        SCOPED_TRACE(prefix + suffix);
        // Both expectations are taken before the call, from the names the previous label left, so
        // the cuts add up from row to row as they do in the matrix.
        const std::vector<std::string> all = relabelled(namesOf(matrix().getAllTargetGroups()), prefix, suffix);
        std::vector<std::string> visible;
        for (int32_t g = 0; g < matrix().getNumTargetGroups(); ++g)
            visible.push_back(matrix().getTargetGroup(g)->name);
        visible = relabelled(visible, prefix, suffix);
        matrix().renameOscillatorGroups(prefix.c_str(), suffix.c_str());
        EXPECT_EQ(namesOf(matrix().getAllTargetGroups()), all);
        std::vector<std::string> shown;
        for (int32_t g = 0; g < matrix().getNumTargetGroups(); ++g)
            shown.push_back(matrix().getTargetGroup(g)->name);
        EXPECT_EQ(shown, visible);
    }
    // The label ending in xy is 250 characters long and leaves room for 5 of each page, |Samp and
    // |Pitc. The shorter labels after it keep just those.
    EXPECT_GE(visibleTargetGroup("OSC 2|Samp"), 0) << "a name cut at the field stays cut";
    EXPECT_GE(visibleTargetGroup("OSC 2|Pitc"), 0);
    // OSC 1 was relabelled once in the middle of the list, and the OSC 2 rows after it must leave
    // it alone.
    EXPECT_GE(visibleTargetGroup("OSC 1-Lead|General"), 0);
}

TEST_F(CModHandlerGroups, ABarInTheOscillatorsNameStaysOutOfTheGroupPath)
{
    addTarget("A", "OSC 2|Sample");
    matrix().updateStrengthTargets();
    const auto oscillatorGroups = [this] {
        std::vector<std::string> names;
        // Searching backwards from position 0 can match only at the start of the name.
        for (const ModGroup& g : matrix().getAllTargetGroups())
            if (g.name.rfind("OSC 2", 0) == 0)
                names.push_back(g.name);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> pages = oscillatorGroups();
    ASSERT_NE(std::find(pages.begin(), pages.end(), "OSC 2|Sample"), pages.end());
    const struct {
        std::string suffix;
        std::string label;
    } kRows[] = {
        {"-a|b", "-a/b"},
        {"-|lead|", "-/lead/"},
        // Filling the field leaves no room for the page, and nothing grows on the next relabel.
        {"-" + std::string(260, '|'), "-" + std::string(260, '/')},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.label.substr(0, 10));
        std::vector<std::string> expected;
        // The 5 is the length of OSC 2. Expectations start from the first pages and not from the
        // current names: for the first row OSC 2|Sample gives OSC 2-a/b|Sample.
        for (const std::string& page : pages)
            expected.push_back(("OSC 2" + row.label + page.substr(5)).substr(0, ModGroup::kNameLength));
        std::sort(expected.begin(), expected.end());
        // A bar left in the label would be taken for the start of the page by the next relabel:
        // OSC 2-a|b|Sample would turn into OSC 2-a|b|b|Sample and grow each time.
        for (int32_t time = 0; time < 3; ++time) {
            SCOPED_TRACE(time);
            matrix().renameOscillatorGroups("OSC 2", row.suffix.c_str());
            EXPECT_EQ(oscillatorGroups(), expected);
        }
        // Gives the next row its plain names back. The row that fills the field loses its pages
        // for good, so it has to stay the last one.
        matrix().renameOscillatorGroups("OSC 2", "");
    }
}

}  // namespace

// What the menus show: every visible group's name with the names of its members.
std::vector<std::pair<std::string, std::vector<std::string>>> shownGroups(CModHandler& matrix)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> shown;
    for (int32_t g = 0; g < matrix.getNumSourceGroups(); ++g) {
        std::vector<std::string> members;
        for (int32_t m = 0; m < matrix.getSourceGroupSize(g); ++m)
            members.push_back(matrix.getGroupSourceDisplayName(g, m));
        // The prefix keeps a source group and a target group of the same name apart in a failure
        // message.
        shown.emplace_back("source " + matrix.getSourceGroupByIndex(g)->name, members);
    }
    for (int32_t g = 0; g < matrix.getNumTargetGroups(); ++g) {
        std::vector<std::string> members;
        for (int32_t m = 0; m < matrix.getTargetGroupSize(g); ++m)
            members.push_back(matrix.getGroupTargetDisplayName(g, m));
        shown.emplace_back("target " + matrix.getTargetGroup(g)->name, members);
    }
    return shown;
}

// The visible groups are rebuilt in the storage of the groups an earlier rebuild showed or left
// out: whatever went before, a set of active modules shows the same groups with the same members,
// in the same order.
TEST_F(CModHandlerGroups, EveryActiveSetShowsTheSameGroupsWhateverCameBefore)
{
    // The entries are tied to these modules by address, and a growing vector moves only the
    // unique_ptrs, not the modules.
    std::vector<std::unique_ptr<enginetest::TestModule>> modules;
    for (int32_t k = 0; k < 4; ++k)
        modules.push_back(std::make_unique<enginetest::TestModule>("LFO %i", kModuleLFO, k));
    // Long and short names are mixed so that reused groups have to take on names of quite
    // different lengths.
    const char* sourceGroups[] = {"A group name too long for a short string", "Mike", "Zulu"};
    const char* targetGroups[] = {"OSC 2|Sample", "OSC 1|General", "FILTER 1", "MASTER FILTER with a long name"};
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t n = 0; n <= k; ++n) {
            // Module k gets k + 1 sources and as many targets, spread so that groups share
            // modules. For k = 3 and n = 1 the source goes to 4 % 3 = 1, Mike, and the target to
            // 10 % 4 = 2, FILTER 1.
            const std::string name = "M" + std::to_string(k) + " entry " + std::to_string(n);
            addSource(("S " + name).c_str(), sourceGroups[(k + n) % 3], false, modules[k].get());
            addTarget(("T " + name).c_str(), targetGroups[(k * 3 + n) % 4], false, modules[k].get());
        }
    // Bit k of the set switches module k: set 5 has modules 0 and 2 active.
    auto activate = [&](uint32_t set) {
        for (uint32_t k = 0; k < 4; ++k)
            modules[k]->setActive((set >> k & 1) != 0);
        matrix().refreshActiveFlags();
        return shownGroups(matrix());
    };
    std::map<uint32_t, std::vector<std::pair<std::string, std::vector<std::string>>>> firstSeen;
    // Every set after every other, both ways round.
    for (uint32_t from = 0; from < 16; ++from)
        for (uint32_t to = 0; to < 16; ++to) {
            // Only here to leave its groups behind for the next rebuild; its listing is not used.
            activate(from);
            const auto shown = activate(to);
            // emplace keeps the listing already stored for a set, so each later visit is compared
            // with the first one.
            const auto [first, inserted] = firstSeen.emplace(to, shown);
            EXPECT_EQ(shown, first->second) << "set " << to << " after " << from;
        }
    // All active: every entry in its group; none: no entry of the modules.
    size_t shownEntries = 0;
    // The modules hold 1 + 2 + 3 + 4 = 10 sources and 10 targets. Other entries may be listed too,
    // so only names with the marker are counted.
    for (const auto& [name, members] : firstSeen[15])
        shownEntries += std::count_if(members.begin(), members.end(),
                                      [](const std::string& member) { return member.find(" entry ") != std::string::npos; });
    EXPECT_EQ(shownEntries, 2u * 10u);
    for (const auto& [name, members] : firstSeen[0])
        for (const std::string& member : members)
            EXPECT_EQ(member.find(" entry "), std::string::npos) << name;
}
