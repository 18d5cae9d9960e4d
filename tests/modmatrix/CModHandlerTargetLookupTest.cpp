/*
 * Checks the lookup of a target by kind, index and parameter against a plain linear walk of the
 * target list. The tests change the list or the addresses in ways that can move an answer:
 * registration, address setters, removal, registering again and listing twice. After a change they
 * ask for the expected record directly, then hand over to a helper that compares lookup and walk
 * for all registered addresses and a few fixed ones. The rule throughout is that list order
 * decides between equal addresses, however late an address was set.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ModMatrixTestSupport.h"

using modtest::MatrixFixture;
using modtest::Values;

namespace {

// A target matches when all three fields agree; the step "one field alone" below shows that a
// differing parameter is enough to part two targets.
struct Address {
    int32_t kind;
    int32_t index;
    int32_t parameter;
};

// Kind of most targets made here. The tests rely on its addresses being free at the start: the
// growth test asserts that for (77, 9, 0).
constexpr int32_t kKind = 77;

// findTarget and findTargets against the plain walk of the target list: the first entry in
// list order whose record has the address.
class CModHandlerTargetLookup : public MatrixFixture {
protected:
    mod_target_t* walk(const Address& a)
    {
        for (int32_t j = 0; j < matrix().getNumTargets(); ++j) {
            mod_target_t* t = matrix().getTargetEntry(j)->record;
            if (t->moduleKind() == a.kind && t->moduleIndex() == a.index && t->parameterId() == a.parameter)
                return t;
        }
        return nullptr;
    }

    mod_target_t* find(const Address& a) { return matrix().findTarget(a.kind, a.index, a.parameter); }

    mod_target_t* addAt(const char* name, const Address& a)
    {
        mod_target_t* t = addTarget(name);
        t->setModuleAddress(a.kind, a.index, a.parameter);
        return t;
    }

    // Every registered target's address, and the test's own ones whether taken or not.
    void expectEveryAnswerIsTheWalks()
    {
        std::vector<Address> probes(std::begin(kOwn), std::end(kOwn));
        // Equal addresses may enter the probes several times. That does no harm, since lookup and
        // walk must both name the first holder.
        for (int32_t j = 0; j < matrix().getNumTargets(); ++j) {
            const mod_target_t* t = matrix().getTargetEntry(j)->record;
            probes.push_back({t->moduleKind(), t->moduleIndex(), t->parameterId()});
        }
        // A failing ASSERT leaves this helper alone, not the calling test, which goes on with its
        // next statement.
        for (const Address& a : probes)
            ASSERT_EQ(find(a), walk(a)) << a.kind << "/" << a.index << "/" << a.parameter;
        // Asks for six parameters in a row from 2, so (77, 1, 2) to (77, 1, 7). That covers the
        // parameters 4, 5 and 6 used by the tests, with free ones on both sides that must come
        // back as null.
        mod_target_t* range[6];
        matrix().findTargets(kKind, 1, 2, 6, range);
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(range[k], walk({kKind, 1, 2 + k})) << "parameter " << 2 + k;
    }

    static constexpr Address kOwn[] = {{kKind, 1, 4}, {kKind, 1, 5}, {kKind, 2, 4}, {kKind, 1, 6}, {78, 0, 0}};
};

TEST_F(CModHandlerTargetLookup, TheEnginesOwnTargetsAreFoundAsTheWalkFindsThem)
{
    ASSERT_GT(matrix().getNumTargets(), 300) << "the engine's modules registered their targets";
    expectEveryAnswerIsTheWalks();
    int32_t secondListings = 0;
    for (int32_t j = 0; j < matrix().getNumTargets(); ++j)
        secondListings += matrix().getTargetEntry(j)->notOwning;
    EXPECT_GT(secondListings, 0) << "records listed in two groups are among them";
    // Targets keep the address (-1, -1, -1) until one is set, so several may share it; the entry
    // at index 0 wins.
    EXPECT_EQ(find({-1, -1, -1}), matrix().getEmptyTarget()) << "the empty target comes first";
}

TEST_F(CModHandlerTargetLookup, TargetsRegisteredAfterALookupAreFoundAsTheIndexGrows)
{
    ASSERT_EQ(find({kKind, 9, 0}), nullptr) << "the lookup is built before the registrations";
    // Addresses given before registration, each one twice: the index takes them one by one and
    // grows several times over, and the earlier of each pair stays the found one.
    constexpr int32_t kPairs = 1500;
    std::vector<mod_target_t*> firsts;
    for (int32_t i = 0; i < 2 * kPairs; ++i) {
        Values& v = newValues();
        mod_target_t* t = createModTarget(nullptr, "GROWN", "GROWN", v.value, &v, -1, 0, &countCallback);
        // Creation leaves the offsets null, so they are set by hand before the target is
        // registered.
        t->offsets = v.offset;
        const int32_t pair = i / 2;
        // Both targets of a pair get the same address: i = 130 and 131 give pair 65, which is (77,
        // 10, 1).
        t->setModuleAddress(kKind, 9 + pair / 64, pair % 64);
        matrix().registerTarget(t, "FILTER 1");
        if (i % 2 == 0)
            firsts.push_back(t);
        // Mixes lookups into the registrations. As 97 is odd, the checks fall in turn after the
        // first and the second target of a pair. The push above must come first, because the check
        // at i = 0 already reads the front element.
        if (i % 97 == 0)
            ASSERT_EQ(find({kKind, 9, 0}), firsts.front()) << "after " << i + 1 << " registrations";
    }
    for (int32_t pair = 0; pair < kPairs; ++pair)
        ASSERT_EQ(find({kKind, 9 + pair / 64, pair % 64}), firsts[size_t(pair)]) << "pair " << pair;
    // 1500 / 64 is 23 with 28 left over, so this asks for (77, 32, 28), one past the last pair at
    // (77, 32, 27).
    EXPECT_EQ(find({kKind, 9 + kPairs / 64, kPairs % 64}), nullptr) << "the next address is free";
    expectEveryAnswerIsTheWalks();
}

TEST_F(CModHandlerTargetLookup, AddressChangesAfterRegistrationMoveTheAnswer)
{
    mod_target_t* a = addAt("A", {kKind, 1, 4});
    mod_target_t* b = addAt("B", {kKind, 1, 4});
    mod_target_t* c = addAt("C", {kKind, 1, 5});
    struct Step {
        const char* what;
        mod_target_t* moved;
        Address to;
        mod_target_t* at4;  // found at (kKind, 1, 4)
        mod_target_t* at5;
        mod_target_t* elsewhere;  // found at (kKind, 2, 4)
    };
    // The steps build on one another and can't be reordered. "A" starts ahead of "B" in the list,
    // so it wins (77, 1, 4) again in the fourth step although "B" held that address all along.
    const Step steps[] = {
        {"as registered: the first of equals", nullptr, {}, a, c, nullptr},
        {"the first moves away: the next equal one", a, {kKind, 2, 4}, b, c, a},
        {"a later one joins: the earlier stays", c, {kKind, 1, 4}, b, nullptr, a},
        {"the first comes back ahead of both", a, {kKind, 1, 4}, a, nullptr, nullptr},
        {"one field alone", b, {kKind, 1, 5}, a, b, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.moved)
            step.moved->setModuleAddress(step.to.kind, step.to.index, step.to.parameter);
        EXPECT_EQ(find({kKind, 1, 4}), step.at4);
        EXPECT_EQ(find({kKind, 1, 5}), step.at5);
        EXPECT_EQ(find({kKind, 2, 4}), step.elsewhere);
        expectEveryAnswerIsTheWalks();
    }
    // Each setter on its own.
    c->setModuleIndex(2);
    EXPECT_EQ(find({kKind, 2, 4}), c);
    // No lookup falls between these two setters, so both changes must have been taken in by the
    // time (78, 2, 6) is asked for.
    c->setParameterId(6);
    c->setModuleKind(78);
    EXPECT_EQ(find({78, 2, 6}), c);
    EXPECT_EQ(find({kKind, 2, 4}), nullptr);
    expectEveryAnswerIsTheWalks();
}

TEST_F(CModHandlerTargetLookup, RemovalHandsTheAddressToTheNextAndReRegistrationQueuesLast)
{
    mod_target_t* a = addAt("A", {kKind, 1, 4});
    mod_target_t* b = addAt("B", {kKind, 1, 4});
    mod_target_t* c = addAt("C", {kKind, 1, 4});
    ASSERT_EQ(find({kKind, 1, 4}), a);

    // Removal takes the record out of the list without freeing it. The test can therefore register
    // it again, and it frees the two that stay out by itself.
    matrix().removeTarget(a);
    EXPECT_EQ(find({kKind, 1, 4}), b);
    expectEveryAnswerIsTheWalks();

    // A removed target's fields no longer count.
    a->setModuleAddress(kKind, 1, 5);
    EXPECT_EQ(find({kKind, 1, 5}), nullptr);
    a->setModuleAddress(kKind, 1, 4);

    matrix().registerTarget(a, "FILTER 1");
    EXPECT_EQ(find({kKind, 1, 4}), b) << "registered again: last in the list";
    matrix().removeTarget(b);
    EXPECT_EQ(find({kKind, 1, 4}), c);
    matrix().removeTarget(c);
    EXPECT_EQ(find({kKind, 1, 4}), a);
    expectEveryAnswerIsTheWalks();

    // The re-registered target still tells the index of its changes.
    a->setParameterId(5);
    EXPECT_EQ(find({kKind, 1, 4}), nullptr);
    EXPECT_EQ(find({kKind, 1, 5}), a);
    safeFree(b);
    safeFree(c);
}

TEST_F(CModHandlerTargetLookup, ATargetListedTwiceLeavesTheLookupWithBothListings)
{
    mod_target_t* twice = addAt("TWICE", {78, 0, 0});
    // The flag on the second entry keeps the record from being freed once per listing.
    matrix().registerTarget(twice, "Sample")->notOwning = 1;
    EXPECT_EQ(find({78, 0, 0}), twice);
    twice->setModuleIndex(1);
    EXPECT_EQ(find({78, 1, 0}), twice);
    EXPECT_EQ(find({78, 0, 0}), nullptr);
    // One call takes out both entries; a listing left behind would still answer for (78, 1, 0).
    matrix().removeTarget(twice);
    EXPECT_EQ(find({78, 1, 0}), nullptr);
    twice->setModuleIndex(0);
    EXPECT_EQ(find({78, 0, 0}), nullptr) << "out of both lists, its changes reach no lookup";
    expectEveryAnswerIsTheWalks();
    safeFree(twice);
}

}  // namespace
