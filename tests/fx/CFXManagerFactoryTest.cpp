/*
 * Checks the effect table, its look-ups by number, and what the manager's createEffect builds from
 * a number. The factory tests hand setEffectConstructor a function of their own, so that a
 * SeamEffect stands in for chosen numbers and records the sample rate, block size, owner and lock
 * it has when its default preset is requested; other numbers still go to the built-in constructor.
 * Tests that check host services take the manager from a CQuorvel's dispatcher, the others build
 * one on a null host.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "InsertFXTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/EffectTable.h"
#include "source/fx/effects/CFXClipper.h"

namespace {

using fxtest::EffectRef;

TEST(EffectTable, ThirtySixRowsInMenuOrder)
{
    int32_t count = 0;
    const EffectTableRow* rows = getEffectTable(&count);
    ASSERT_EQ(count, 36);
    // The count pointer may be null, and a second call hands out the same array, not a new one.
    EXPECT_EQ(rows, getEffectTable(nullptr));

    EXPECT_EQ(rows[0].id, -1);
    EXPECT_STREQ(rows[0].menuName, "DELETE");
    EXPECT_STREQ(rows[0].idString, "ID_FX_NONE");
    EXPECT_EQ(rows[0].group, -1);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].menuName);
        EXPECT_EQ(rows[i].menuTag, rows[i].id);
        EXPECT_EQ(std::strncmp(rows[i].idString, "ID_FX_", 6), 0);
        if (i > 0) {
            EXPECT_GE(rows[i].group, rows[i - 1].group);  // every group in one run, in menu order
        }
        ids.insert(rows[i].id);
    }
    // -1 and every effect number 0..34 exactly once.
    EXPECT_EQ(ids.size(), 36u);
    // The range -1 to 34 holds exactly 36 integers, so 36 distinct numbers with these two ends
    // leave no gap; no number needs a check of its own.
    EXPECT_EQ(*ids.begin(), -1);
    EXPECT_EQ(*ids.rbegin(), 34);

    // The six vintage effects open the modulation group, ahead of "FLANGER".
    std::vector<std::string> modulation;
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].group == kGroupModulation)
            modulation.push_back(rows[i].menuName);
    EXPECT_EQ(modulation, (std::vector<std::string>{"YV VINTAGE CHORUS", "YV VINTAGE FLANGER", "YV VINTAGE PHASER",
                                                    "YV ENSEMBLE ARP", "YV ENSEMBLE 330", "YV ROTARY SIM",
                                                    "FLANGER", "CHORUS", "PHASER", "MULTIMOD"}));

    // Collected in table order, so the list below can break when a row moves as well as when its
    // flag changes.
    std::vector<std::string> notSendCapable;
    for (int32_t i = 0; i < count; ++i)
        if (!rows[i].sendCapable)
            notSendCapable.push_back(rows[i].menuName);
    EXPECT_EQ(notSendCapable,
              (std::vector<std::string>{"CLIPPER", "MULTIBAND DIST", "DUROVIREV", "EQUALIZER", "FILTER", "LIMITER",
                                        "MB LIMITER", "MINI-CHAIN", "MINISTOP", "TRANCEGATE", "STEREO MTX",
                                        "KLX EXPANDER", "KLX SHIFTER"}));

    const char* const captions[] = {"REVERB/DELAY", "MODULATION", "DISTORTION", "DYNAMIC", "STEREO"};
    for (int32_t g = 0; g < 5; ++g)
        EXPECT_STREQ(getEffectGroupCaption(g), captions[g]);
    // The groups are 0 to 4; the first number past them gives an empty string, not null.
    EXPECT_STREQ(getEffectGroupCaption(5), "");
}

TEST(EffectTable, LookupsByNumber)
{
    // A number is not a row index: DELETE is row 0 with number -1, while DELAY has number 0.
    // Numbers without a row, here 16000 and 35, give empty strings, never null, and the manager's
    // own look-up must agree with the free function.
    struct Row {
        int32_t id;
        const char* menuName;
        const char* idString;
    } const rows[] = {
        {-1, "DELETE", "ID_FX_NONE"},
        {0, "DELAY", "ID_FX_DELAY"},
        {26, "YV VINTAGE CHORUS", "ID_FX_YVCHROUS"},
        {32, "CLIPPER", "ID_FX_CLIPPER"},
        {34, "KLX SHIFTER", "ID_FX_SHIFTER"},
        {16000, "", ""},
        {35, "", ""},
    };
    CFXManager manager(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_STREQ(getEffectMenuName(row.id), row.menuName);
        EXPECT_STREQ(getEffectIdString(row.id), row.idString);
        EXPECT_STREQ(manager.getEffectNameById(row.id), row.menuName);
    }
}

TEST(EffectTable, BuiltOnceWhenManyThreadsAskFirst)
{
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock; the joins come before the first read.
    std::vector<const EffectTableRow*> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = getEffectTable(nullptr); });
    for (auto& thread : threads)
        thread.join();
    for (const EffectTableRow* rows : seen)
        EXPECT_EQ(rows, seen[0]);
}

// An effect for a number whose class this build lacks; it records what it was given before
// its default preset was asked for.
class SeamEffect : public CInsertFX {
public:
    // Other values than the factory's, so that only its set-up can give 44,100 and 512.
    SeamEffect()
    {
        sampleRate_ = 48000.0f;
        blockSize_ = 64;
    }
    void createEditor() override {}
    const char* getName() override { return "Seam"; }
    float* getParameter(int32_t /*index*/) override { return nullptr; }
    // Keeps the latest lock only. A lock handed over after the preset was requested would appear
    // here but leave lockAtPreset null.
    void setLock(Core::Threads::Lock* lock) override { lockGiven = lock; }
    // True makes createEffect enter the effect in the manager's side chain list, which the test of
    // creation order relies on.
    bool usesSideChain() override { return true; }
    // Takes its snapshot before passing the call on to the base class, so the values are those the
    // factory had set up to that moment.
    bool loadDefaultPreset() override
    {
        rateAtPreset = getSampleRate();
        blockAtPreset = getBlockSize();
        ownerAtPreset = getOwner();
        lockAtPreset = lockGiven;
        return CInsertFX::loadDefaultPreset();
    }

    Core::Threads::Lock* lockGiven = nullptr;
    float rateAtPreset = 0.0f;
    int32_t blockAtPreset = 0;
    CQuorvel* ownerAtPreset = nullptr;
    Core::Threads::Lock* lockAtPreset = nullptr;
};

class EffectFactory : public fxtest::ContentLocationTest {
protected:
    // The seam effect for the numbers given, the built-in classes for the others.
    static CFXManager::EffectConstructor seamFor(std::vector<uint32_t> ids)
    {
        // The numbers are captured by value because the manager calls this function after seamFor
        // has returned and its parameter is gone.
        return [ids](uint32_t id, CQuorvel* owner) -> CInsertFX* {
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                return new SeamEffect;
            return CFXManager::constructBuiltInEffect(id, owner);
        };
    }
};

TEST_F(EffectFactory, TheClipperComesWithTheHostsServices)
{
    // Declared before the effect and so destroyed after it, which keeps the effect's owner alive
    // for as long as the effect.
    CQuorvel core(nullptr);
    CFXManager* manager = core.getDispatcher()->getFXManager();
    EffectRef<CInsertFX> effect(manager->createEffect(32));
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_NE(dynamic_cast<CFXClipper*>(effect.get()), nullptr);
    EXPECT_STREQ(effect->getName(), "Clipper");
    EXPECT_EQ(effect->getOwner(), &core);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_EQ(effect->getBlockSize(), 512);
    // The count is 1 while EffectRef holds the effect, so the wrapper takes over the reference
    // that createEffect hands out and adds none.
    EXPECT_EQ(effect->getReferenceCount(), 1);
    EXPECT_TRUE(manager->getSideChainUsers().empty());
}

TEST_F(EffectFactory, EveryEffectIsSetUpBeforeItsDefaultPresetLoads)
{
    CQuorvel core(nullptr);
    CFXManager* manager = core.getDispatcher()->getFXManager();
    manager->setEffectConstructor(seamFor({5}));
    // The cast depends on 5 being in the seam's list; for any other number the constructor returns
    // a built-in class or null.
    auto* effect = static_cast<SeamEffect*>(manager->createEffect(5));
    ASSERT_NE(effect, nullptr);
    EffectRef<SeamEffect> held(effect);
    EXPECT_EQ(effect->rateAtPreset, 44100.0f);
    EXPECT_EQ(effect->blockAtPreset, 512);
    EXPECT_EQ(effect->ownerAtPreset, &core);
    EXPECT_EQ(effect->lockAtPreset, core.getProcessingLock());
    EXPECT_EQ(effect->lockAtPreset, manager->getLock());

    // Users of the side chain join the host's list in creation order.
    manager->setEffectConstructor(seamFor({5, 24}));
    // Replacing the constructor leaves the first effect in the side chain list, so the new one
    // lands behind it.
    EffectRef<CInsertFX> second(manager->createEffect(24));
    ASSERT_NE(second.get(), nullptr);
    EXPECT_EQ(manager->getSideChainUsers(), (std::vector<CInsertFX*>{effect, second.get()}));
    manager->removeSideChainUser(effect);
    EXPECT_EQ(manager->getSideChainUsers(), (std::vector<CInsertFX*>{second.get()}));
    // The list holds plain pointers. Both effects leave it while their references are still held,
    // so no entry outlives its effect.
    manager->removeSideChainUser(second.get());
}

TEST_F(EffectFactory, NumbersWithoutARowOrAClassGiveNull)
{
    CFXManager manager(nullptr);
    // An own constructor never reaches numbers outside the table.
    manager.setEffectConstructor(seamFor({35, 15999, 16001, uint32_t(-1)}));
    // uint32_t(-1) is 4294967295, the unsigned form of the DELETE row's -1: that number has a row
    // but still builds no effect.
    for (uint32_t id : {35u, 15999u, 16001u, uint32_t(-1)}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(manager.createEffect(id), nullptr);
    }
    manager.setEffectConstructor({});
    // A SeamEffect reports that it uses the side chain, so an empty list also shows that none was
    // built and dropped on the way.
    EXPECT_TRUE(manager.getSideChainUsers().empty());
    EffectRef<CInsertFX> builtIn(manager.createEffect(32));
    EXPECT_NE(dynamic_cast<CFXClipper*>(builtIn.get()), nullptr) << "the built-in classes again";
}

TEST_F(EffectFactory, TheHostKeepsItsOwnCopyOfTheTable)
{
    CFXManager manager(nullptr);
    int32_t count = 0;
    const EffectTableRow* rows = getEffectTable(&count);
    ASSERT_EQ(manager.getEffectTableCopy().size(), size_t(count));
    EXPECT_NE(manager.getEffectTableCopy().data(), rows);
    // Compares whole rows byte by byte, so a field added to the row later is covered without a
    // change here.
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(std::memcmp(&manager.getEffectTableCopy()[size_t(i)], &rows[i], sizeof(EffectTableRow)), 0);
    EXPECT_EQ(manager.getBlockSize(), 512);
}

}  // namespace
