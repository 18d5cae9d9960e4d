#include "source/engine/filters/CFilterBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/OsVirtualMemory.h"
#include "source/engine/filters/CDesignTableFilter.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace {

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

Stereo noisePair(size_t frames, uint32_t seed)
{
    return {testsupport::noise(frames, seed, 0.5f), testsupport::noise(frames, seed + 1, 0.5f)};
}

// Renders in place in blocks of the given size.
void renderBlocks(CFilterBank& bank, Stereo& signal, size_t from, size_t to, int32_t block = 64)
{
    for (size_t at = from; at < to; at += size_t(block)) {
        const int32_t n = int32_t(std::min<size_t>(size_t(block), to - at));
        bank.process(signal.left.data() + at, signal.right.data() + at, n);
    }
}

std::unique_ptr<CFilterBank> makeBank(int32_t key, float cutoff, float resonance, float drive = 0.0f)
{
    auto bank = std::make_unique<CFilterBank>();
    bank->setFilterType(key);
    bank->setParameter(CFilterBank::kCutoff, cutoff);
    bank->setParameter(CFilterBank::kResonance, resonance);
    bank->setParameter(CFilterBank::kDrive, drive);
    return bank;
}

}  // namespace

TEST(CFilterBank, CutoffLawReferencePoints)
{
    EXPECT_NEAR(normalizedToCutoffHz(0.5f), 1057.33f, 0.005f);
    EXPECT_NEAR(normalizedToCutoffHz(0.8f), 10000.0f, 100.0f);
    EXPECT_EQ(normalizedToCutoffHz(0.9f), 22050.0f);
    EXPECT_EQ(normalizedToCutoffHz(1.0f), 22050.0f);
    EXPECT_EQ(normalizedToCutoffHz(0.0f), 0.0f);
    // Rising over the whole usable range.
    for (float x = 0.01f; x < 0.88f; x += 0.01f)
        EXPECT_LT(normalizedToCutoffHz(x), normalizedToCutoffHz(x + 0.01f)) << x;
}

TEST(CFilterBank, UnmappedKeyActsAsKeyZero)
{
    auto mapped = makeBank(0, 0.5f, 0.4f);
    auto unmapped = makeBank(17, 0.5f, 0.4f);
    EXPECT_EQ(unmapped->getFilterType(), 17);
    Stereo a = noisePair(640, 1);
    Stereo b = a;
    renderBlocks(*mapped, a, 0, 640);
    renderBlocks(*unmapped, b, 0, 640);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(unmapped->isResoModeAvailable(), mapped->isResoModeAvailable());
}

TEST(CFilterBank, RetriggerKeepsTheOldStateUpToItsOffset)
{
    // Two banks with the same history; one is retriggered at frame 5 with a new cutoff.
    auto retriggered = makeBank(11, 0.3f, 0.5f);
    auto untouched = makeBank(11, 0.3f, 0.5f);
    Stereo history = noisePair(64 * 20, 3);
    Stereo copy = history;
    renderBlocks(*retriggered, history, 0, history.left.size());
    renderBlocks(*untouched, copy, 0, copy.left.size());

    retriggered->setParameter(CFilterBank::kCutoff, 0.7f);
    retriggered->retrigger(5);
    EXPECT_FALSE(retriggered->isRunning());
    Stereo block = noisePair(64, 4);
    Stereo reference = block;
    retriggered->process(block.left.data(), block.right.data(), 64);
    untouched->process(reference.left.data(), reference.right.data(), 64);
    // The retriggered bank runs these frames one by one, the other two frames per map: equal to
    // rounding.
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(block.left[i], reference.left[i]) << i;
        EXPECT_FLOAT_EQ(block.right[i], reference.right[i]) << i;
    }
    EXPECT_TRUE(retriggered->isRunning());
    EXPECT_EQ(retriggered->getCurrentCutoff(), 0.7f);

    // From frame 5 on the models start from cleared state with the new targets, as a fresh
    // bank started at frame 0 does.
    auto fresh = makeBank(11, 0.7f, 0.5f);
    fresh->retrigger(0);
    Stereo tail = noisePair(64, 4);
    fresh->process(tail.left.data() + 5, tail.right.data() + 5, 59);
    for (int32_t i = 5; i < 64; ++i) {
        EXPECT_FLOAT_EQ(block.left[i], tail.left[i]) << i;
        EXPECT_FLOAT_EQ(block.right[i], tail.right[i]) << i;
    }
}

TEST(CFilterBank, OutputGainRampsLinearlyAndEndsOnTheModelGain)
{
    // "OnePole-LP" at about 2.4 kHz; a constant input settles at 1 / (1 + k) per unit gain.
    // Switching from balanced (gain 1) to additive gain leaves the models untouched, so the
    // output shows the ramp alone.
    const float resonance = 0.5f;
    auto bank = makeBank(0, 0.6f, resonance);
    Stereo dc{std::vector<float>(64 * 40, 1.0f), std::vector<float>(64 * 40, 1.0f)};
    renderBlocks(*bank, dc, 0, 64 * 38);
    const float settled = dc.left[64 * 38 - 1];
    EXPECT_EQ(bank->getOutputGain(), 1.0f);

    bank->setUserWord(0);
    renderBlocks(*bank, dc, 64 * 38, 64 * 39);
    const float additive = 1.0f + 2.818383f * resonance;
    EXPECT_EQ(bank->getOutputGain(), bank->getLeftModel()->getAdditiveGain(resonance));
    for (int32_t i = 0; i < 64; ++i) {
        const float expected = settled * (1.0f + (additive - 1.0f) * float(i) / 64.0f);
        EXPECT_NEAR(dc.left[64 * 38 + i], expected, 2e-5f) << i;
    }
    renderBlocks(*bank, dc, 64 * 39, 64 * 40);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_NEAR(dc.left[64 * 39 + i], settled * additive, 2e-5f) << i;
}

TEST(CFilterBank, CutoffGlidesBySixTenthsOfTheDistancePerBlock)
{
    auto bank = makeBank(11, 0.2f, 0.0f);
    Stereo silence{std::vector<float>(64 * 10, 0.0f), std::vector<float>(64 * 10, 0.0f)};
    renderBlocks(*bank, silence, 0, 64 * 10);
    bank->setParameter(CFilterBank::kCutoff, 0.8f);
    for (int32_t block = 0; block < 5; ++block) {
        const float distance = 0.8f - bank->getCurrentCutoff();
        bank->process(silence.left.data(), silence.right.data(), 64);
        EXPECT_NEAR(0.8f - bank->getCurrentCutoff(), 0.4f * distance, 1e-6f) << block;
        EXPECT_NEAR(bank->getLeftModel()->cutoff, normalizedToCutoffHz(bank->getCurrentCutoff()), 1e-3f);
    }
}

TEST(CFilterBank, ProgramsTheSelectedPairFromTheNormalisedValues)
{
    auto bank = makeBank(11, 0.5f, 0.5f, 0.25f);
    bank->retrigger(0);
    Stereo block = noisePair(64, 6);
    renderBlocks(*bank, block, 0, 64);
    for (CBasicFilter* model : {bank->getLeftModel(), bank->getRightModel()}) {
        EXPECT_EQ(model->mode, 3);
        EXPECT_NEAR(model->cutoff, 1057.33f, 0.01f);
        EXPECT_FLOAT_EQ(model->normalizedCutoff, 0.5f);
        // Scale 0.94 and the ladder's curve r^(2/3).
        EXPECT_NEAR(model->resonance, 1.0f + 9.0f * 0.94f * std::pow(0.5f, 2.0f / 3.0f), 1e-5f);
        EXPECT_FLOAT_EQ(model->drive, 0.25f);
        EXPECT_EQ(model->getUserWord(), 1);
    }
    EXPECT_NE(bank->getLeftModel(), bank->getRightModel());
}

TEST(CFilterBank, KeyTrackingShiftsTheCutoffWithinItsLimits)
{
    struct Row {
        int32_t key;
        float note;
        float amount;
        float shift;
    };
    const Row rows[] = {{11, 72.0f, 1.0f, 12.0f},  {11, 72.0f, 0.5f, 6.0f},   {11, 0.0f, 1.0f, -60.0f},
                        {11, -100.0f, 1.0f, -60.0f}, {11, 400.0f, 1.0f, 255.0f}, {31, 60.0f, 1.0f, 6.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.key) + " note " + std::to_string(row.note));
        auto bank = makeBank(row.key, 0.4f, 0.0f);
        bank->setKeyTracking(row.note, row.amount);
        EXPECT_FLOAT_EQ(bank->getCutoffShift(), row.shift);
        EXPECT_FLOAT_EQ(bank->getLeftModel()->cutoffShift, row.shift);
        EXPECT_FLOAT_EQ(bank->getRightModel()->cutoffShift, row.shift);
    }
    // The offset is the selected model's: it goes with a change of type, both ways.
    auto switched = makeBank(31, 0.4f, 0.0f);
    for (const auto& [key, shift] : {std::pair{11, 0.0f}, std::pair{31, 6.0f}, std::pair{0, 0.0f}}) {
        switched->setFilterType(key);
        switched->setKeyTracking(60.0f, 1.0f);
        EXPECT_FLOAT_EQ(switched->getCutoffShift(), shift) << key;
        EXPECT_FLOAT_EQ(switched->getLeftModel()->cutoffShift, shift) << key;
    }
    // An octave of tracking doubles the effective cutoff.
    auto bank = makeBank(11, 0.4f, 0.0f);
    bank->retrigger(0);
    Stereo block = noisePair(64, 2);
    renderBlocks(*bank, block, 0, 64);
    const float untracked = bank->getLeftModel()->effectiveCutoff;
    bank->setKeyTracking(72.0f, 1.0f);
    renderBlocks(*bank, block, 0, 64);
    EXPECT_NEAR(bank->getLeftModel()->effectiveCutoff, 2.0f * untracked, 1e-3f * untracked);
}

TEST(CFilterBank, TalkPXLRateFMRingAndTalkBoxKeysSelectTheirModels)
{
    struct Row {
        int32_t key;
        int32_t mode;
        bool (*isModel)(const CBasicFilter*);
    };
    const auto talkBand = [](const CBasicFilter* f) { return dynamic_cast<const CTalkBandFilter*>(f) != nullptr; };
    const auto pxl = [](const CBasicFilter* f) { return dynamic_cast<const CPXL_Filter*>(f) != nullptr; };
    const auto rate = [](const CBasicFilter* f) { return dynamic_cast<const CRateFilter*>(f) != nullptr; };
    const auto fm = [](const CBasicFilter* f) { return dynamic_cast<const CFMFilter*>(f) != nullptr; };
    const auto am = [](const CBasicFilter* f) { return dynamic_cast<const CAMFilter*>(f) != nullptr; };
    const auto talkBox = [](const CBasicFilter* f) { return dynamic_cast<const CTalkBoxFilter*>(f) != nullptr; };
    const Row rows[] = {
        {32, 8, talkBand}, {33, 9, talkBand}, {34, 18, talkBand}, {35, 19, talkBand}, {36, 25, pxl},
        {37, 26, pxl},     {38, 1, pxl},      {39, 3, pxl},       {40, 5, pxl},       {41, 7, pxl},
        {42, 8, pxl},      {43, 9, pxl},      {44, 18, pxl},      {45, 19, pxl},      {47, 20, rate},
        {48, 20, fm},      {49, 20, am},      {50, 20, talkBox},
    };
    CFilterBank bank;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        bank.setFilterType(row.key);
        ASSERT_NE(bank.getLeftModel(), bank.getRightModel());
        for (const CBasicFilter* model : {bank.getLeftModel(), bank.getRightModel()}) {
            EXPECT_TRUE(row.isModel(model));
            EXPECT_EQ(model->mode, row.mode);
        }
    }
}

TEST(CFilterBank, TalkAndPXLTypesFilterTheirBlocks)
{
    // The selected model shapes the block: here a band around the cutoff, so the spectrum of
    // noise loses most of its level.
    for (int32_t key : {33, 43}) {
        SCOPED_TRACE(key);
        auto bank = makeBank(key, 0.45f, 0.0f, 0.1f);
        Stereo signal = noisePair(64 * 40, 5);
        const Stereo input = signal;
        renderBlocks(*bank, signal, 0, signal.left.size());
        EXPECT_LT(testsupport::rms(signal.left, 64 * 20), 0.5 * testsupport::rms(input.left, 64 * 20));
        EXPECT_GT(testsupport::rms(signal.left, 64 * 20), 0.01 * testsupport::rms(input.left, 64 * 20));
    }
}

TEST(CFilterBank, PXLCutoffGlidesByItsSlowSmoothing)
{
    auto bank = makeBank(38, 0.2f, 0.0f);
    Stereo block = noisePair(64, 1);
    float expected = 1.0f;
    for (int32_t i = 0; i < 4; ++i) {
        renderBlocks(*bank, block, 0, 64);
        expected += 0.075f * (0.2f - expected);
        EXPECT_NEAR(bank->getCurrentCutoff(), expected, 1e-6f);
        EXPECT_NEAR(bank->getLeftModel()->cutoff, normalizedToCutoffHz(expected), 1e-2f);
    }
}

TEST(CFilterBank, EveryTypeRendersFiniteOutputAcrossItsControls)
{
    const filter_type_t* types = getFilterTypeTable();
    for (int32_t t = 0; t < getNumFilterTypes(); ++t) {
        SCOPED_TRACE(types[t].id);
        CFilterBank bank;
        bank.setFilterType(types[t].bankKey);
        for (float cutoff : {0.0f, 0.5f, 1.0f}) {
            for (float resonance : {0.0f, 0.5f, 1.0f}) {
                for (float drive : {0.0f, 0.5f, 1.0f}) {
                    bank.setParameter(CFilterBank::kCutoff, cutoff);
                    bank.setParameter(CFilterBank::kResonance, resonance);
                    bank.setParameter(CFilterBank::kDrive, drive);
                    bank.retrigger(7);
                    Stereo signal = noisePair(64 * 6, uint32_t(t));
                    renderBlocks(bank, signal, 0, signal.left.size());
                    ASSERT_TRUE(testsupport::allFinite(signal.left)) << cutoff << " " << resonance << " " << drive;
                    ASSERT_TRUE(testsupport::allFinite(signal.right)) << cutoff << " " << resonance << " " << drive;
                }
            }
        }
    }
}

TEST(CFilterBank, EveryMappedTypeRendersFiniteOutput)
{
    for (int32_t key = 0; key <= 60; ++key) {
        SCOPED_TRACE(key);
        auto bank = makeBank(key, 0.6f, 1.0f, 1.0f);
        bank->setUserWord(key % 12);
        bank->setKeyTracking(100.0f, 1.0f);
        Stereo signal = noisePair(64 * 8, 9);
        renderBlocks(*bank, signal, 0, signal.left.size(), 37);
        EXPECT_TRUE(testsupport::allFinite(signal.left));
        EXPECT_TRUE(testsupport::allFinite(signal.right));
    }
}

// A type chosen while a voice sounds starts from its models' construction state (the models
// are reset, the bank keeps running): each must stay stable there. The talk box took its
// damping from no resonance at all and its upper formants grew without bound at full cutoff.
TEST(CFilterBank, EveryTypeSwitchedInWhileAVoiceSoundsStaysBounded)
{
    for (int32_t key = 0; key <= 60; ++key) {
        SCOPED_TRACE(key);
        for (float cutoff : {0.5f, 1.0f}) {
            SCOPED_TRACE(cutoff);
            auto bank = makeBank(3, cutoff, 0.0f, 0.0f);
            Stereo signal = noisePair(44100, 21);
            renderBlocks(*bank, signal, 0, 64 * 4);
            ASSERT_TRUE(bank->isRunning());
            bank->setFilterType(key);
            renderBlocks(*bank, signal, 64 * 4, signal.left.size());
            float peak = 0.0f;
            for (size_t n = 0; n < signal.left.size(); ++n)
                peak = std::max({peak, std::fabs(signal.left[n]), std::fabs(signal.right[n])});
            EXPECT_TRUE(testsupport::allFinite(signal.left));
            EXPECT_TRUE(testsupport::allFinite(signal.right));
            EXPECT_LT(peak, 100.0f);
        }
    }
}

// Keys of the types whose models a bank makes on their first selection, one per model.
constexpr int32_t kLaterMadeKeys[] = {31, 33, 39, 52, 50};

// A type first chosen after notes have played must sound as in a bank that had its models all
// along: there they were made with the bank, selected and left at once, and are selected again
// at the same moment. The switch comes once while the voice sounds and once with a new note.
TEST(CFilterBank, TypeChosenAfterNotesPlayedSoundsAsWhenItsModelsWereThereFromTheStart)
{
    for (int32_t key : kLaterMadeKeys) {
        for (bool withNote : {false, true}) {
            SCOPED_TRACE(std::to_string(key) + (withNote ? " with a note" : " while sounding"));
            CFilterBank later;
            CFilterBank early;
            for (CFilterBank* bank : {&later, &early}) {
                bank->setSampleRate(48000.0f);
                bank->setParameter(CFilterBank::kCutoff, 0.45f);
                bank->setParameter(CFilterBank::kResonance, 0.6f);
                bank->setParameter(CFilterBank::kDrive, 0.3f);
            }
            early.setFilterType(key);
            EXPECT_FALSE(later.hasMadeModelsOf(key));
            for (CFilterBank* bank : {&later, &early})
                bank->setFilterType(11);
            Stereo a = noisePair(64 * 60, 31);
            Stereo b = a;
            renderBlocks(later, a, 0, 64 * 20);
            renderBlocks(early, b, 0, 64 * 20);
            for (CFilterBank* bank : {&later, &early}) {
                bank->setFilterType(key);
                bank->setKeyTracking(67.0f, 0.5f);
                if (withNote)
                    bank->retrigger(9);
            }
            EXPECT_TRUE(later.hasMadeModelsOf(key));
            renderBlocks(later, a, 64 * 20, a.left.size());
            renderBlocks(early, b, 64 * 20, b.left.size());
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.right, b.right);
            // The chosen model shapes the sound, so the comparison is of real output.
            const Stereo input = noisePair(64 * 60, 31);
            const double out = testsupport::rms(a.left, 64 * 30);
            EXPECT_GT(out, 1e-3 * testsupport::rms(input.left, 64 * 30));
            EXPECT_NE(a.left, input.left);
        }
    }
}

// The first selection comes from the audio thread: making the pair there takes only the
// bank's reserved pages, and each bank makes its own pair.
TEST(CFilterBank, MakingAModelPairOnFirstSelectionNeitherAllocatesNorReserves)
{
    for (int32_t key : kLaterMadeKeys) {
        SCOPED_TRACE(key);
        auto first = makeBank(11, 0.5f, 0.3f);
        auto second = makeBank(11, 0.5f, 0.3f);
        Stereo signal = noisePair(64 * 4, 7);
        const size_t reservations = os::countZeroPageReservations();
        long allocations = 0;
        {
            testsupport::AllocationCounter counter(testsupport::AllocationCounter::Threads::kThisOne);
            first->setFilterType(key);
            second->setFilterType(key);
            renderBlocks(*first, signal, 0, signal.left.size());
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(os::countZeroPageReservations(), reservations);
        EXPECT_NE(first->getLeftModel(), second->getLeftModel());
        EXPECT_NE(first->getLeftModel(), first->getRightModel());
        EXPECT_TRUE(testsupport::allFinite(signal.left));
    }
    // Types whose models every bank holds count as made.
    CFilterBank bank;
    for (int32_t key : {0, 2, 6, 11, 46, 47, 48, 49, 59})
        EXPECT_TRUE(bank.hasMadeModelsOf(key)) << key;
}

// The PXL models' design tables fill only with the entries of the cutoffs a PXL pair runs at:
// banks that never choose one design none, and a cutoff that has settled designs no more.
TEST(CFilterBank, DesignTableEntriesAreMadeOnlyForTheCutoffsAPXLPairRuns)
{
    const int32_t before = CDesignTableFilter::getEntryDesignCount();
    for (int32_t key : {0, 6, 11, 31, 46, 52}) {
        auto bank = makeBank(key, 0.6f, 0.4f);
        Stereo signal = noisePair(64 * 8, 3);
        renderBlocks(*bank, signal, 0, signal.left.size());
    }
    EXPECT_EQ(CDesignTableFilter::getEntryDesignCount(), before);

    auto bank = makeBank(39, 0.6f, 0.4f);
    Stereo signal = noisePair(64 * 400, 5);
    renderBlocks(*bank, signal, 0, 64 * 300);
    const int32_t settled = CDesignTableFilter::getEntryDesignCount();
    // The slow glide of this model walks through entries on its way; two tables per pair.
    EXPECT_GT(settled, before);
    EXPECT_LE(settled - before, 2 * 300);
    renderBlocks(*bank, signal, 64 * 300, signal.left.size());
    EXPECT_EQ(CDesignTableFilter::getEntryDesignCount(), settled);
    EXPECT_GT(testsupport::rms(signal.left, 64 * 300), 1e-3);
}

TEST(CFilterBank, OnlyTheRateFollowingModelsTakeTheSampleRate)
{
    CFilterBank bank;
    bank.setSampleRate(48000.0f);
    bank.setFilterType(3);
    EXPECT_EQ(bank.getLeftModel()->sampleRate, 48000.0f);
    bank.setFilterType(6);
    EXPECT_EQ(bank.getRightModel()->sampleRate, 48000.0f);
    bank.setFilterType(11);
    EXPECT_EQ(bank.getLeftModel()->sampleRate, 44100.0f);
}

TEST(CFilterBank, ParametersAreClampedAndBlocksOfNoFramesChangeNothing)
{
    CFilterBank bank;
    EXPECT_EQ(bank.setParameter(CFilterBank::kCutoff, 1.5f), 1.0f);
    EXPECT_EQ(bank.setParameter(CFilterBank::kResonance, -0.5f), 0.0f);
    EXPECT_EQ(bank.setParameter(7, 3.0f), 1.0f);
    EXPECT_EQ(bank.getTarget(CFilterBank::kResonance), 0.0f);
    float left = 0.25f;
    float right = -0.25f;
    bank.process(&left, &right, 0);
    EXPECT_EQ(left, 0.25f);
    EXPECT_EQ(right, -0.25f);
}

TEST(CFilterBank, TypeChangeIsProgrammedEvenWhenNoTargetMoves)
{
    // Cutoff, resonance and drive all at 1: every target comparison of setParameter is equal,
    // and the pending reprogramming of the new pair must survive the owner's per-block calls.
    auto bank = makeBank(11, 1.0f, 1.0f, 1.0f);
    Stereo signal = noisePair(64 * 4, 12);
    renderBlocks(*bank, signal, 0, 64 * 2);
    bank->setFilterType(3);
    for (size_t at = 64 * 2; at < 64 * 4; at += 64) {
        bank->setParameter(CFilterBank::kCutoff, 1.0f);
        bank->setParameter(CFilterBank::kResonance, 1.0f);
        bank->setParameter(CFilterBank::kDrive, 1.0f);
        bank->process(signal.left.data() + at, signal.right.data() + at, 64);
    }
    EXPECT_EQ(bank->getLeftModel()->cutoff, 22050.0f);
    EXPECT_EQ(bank->getRightModel()->cutoff, 22050.0f);
}

TEST(CFilterBank, RetriggerBeyondTheBlockStartsInTheNextOne)
{
    auto bank = makeBank(11, 0.4f, 0.3f);
    Stereo signal = noisePair(64 * 3, 13);
    renderBlocks(*bank, signal, 0, 64);
    bank->setParameter(CFilterBank::kCutoff, 0.6f);
    bank->retrigger(100);
    renderBlocks(*bank, signal, 64, 128);
    EXPECT_FALSE(bank->isRunning());
    EXPECT_NE(bank->getCurrentCutoff(), 0.6f);
    renderBlocks(*bank, signal, 128, 192);
    EXPECT_TRUE(bank->isRunning());
    EXPECT_EQ(bank->getCurrentCutoff(), 0.6f);
}

TEST(CFilterBank, RunningLadderFollowsEachInputThatMovesAlone)
{
    // A running ladder told the same cutoff and resonance every block (as the voice filter does)
    // keeps its programming; each of these moves alone must still reach both models.
    struct Case {
        const char* what;
        void (*change)(CFilterBank&);
        void (*check)(CBasicFilter&);
    };
    const Case cases[] = {
        {"user word", [](CFilterBank& b) { b.setUserWord(0); },
         [](CBasicFilter& m) { EXPECT_EQ(m.getUserWord(), 0); }},
        {"drive", [](CFilterBank& b) { b.setParameter(CFilterBank::kDrive, 0.75f); },
         [](CBasicFilter& m) { EXPECT_FLOAT_EQ(m.drive, 0.75f); }},
        {"type's resonance scale",
         [](CFilterBank& b) { b.setFilterType(8); },
         [](CBasicFilter& m) {
             EXPECT_NEAR(m.resonance, 1.0f + 9.0f * 0.87f * std::pow(0.3f, 2.0f / 3.0f), 1e-5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bank = makeBank(0, 0.5f, 0.3f, 0.25f);
        Stereo signal = noisePair(64 * 42, 14);
        // Long enough for the cutoff to settle on its target and be programmed there.
        for (size_t block = 0; block < 42; ++block) {
            if (block == 40) {
                ASSERT_EQ(bank->getCurrentCutoff(), 0.5f);
                c.change(*bank);
            }
            bank->setParameter(CFilterBank::kCutoff, 0.5f);
            bank->setParameter(CFilterBank::kResonance, 0.3f);
            bank->process(signal.left.data() + 64 * block, signal.right.data() + 64 * block, 64);
        }
        c.check(*bank->getLeftModel());
        c.check(*bank->getRightModel());
    }
}

TEST(CFilterBank, RunningLadderAboveTheCutoffLawsTopFollowsWhatItsModelsUse)
{
    // Above about 0.888 the cutoff law holds its top, so a moving cutoff there leaves the
    // ladder's frequency, and a resonance far below what the shaping resolves leaves its
    // resonance: both must render as a twin held still, to the bit, while the models still take
    // the normalised cutoff; a real resonance or key shift must still reach them.
    auto bank = makeBank(0, 0.9f, 0.0f);
    auto twin = makeBank(0, 0.9f, 0.0f);
    bank->retrigger(0);
    twin->retrigger(0);
    Stereo signal = noisePair(64 * 60, 21);
    Stereo twinSignal = signal;
    struct Step {
        int32_t fromBlock;
        float cutoff;
        float resonance;
        float note;  // key tracking at full amount
    };
    const Step steps[] = {{0, 0.9f, 0.0f, 60.0f},   {10, 0.95f, 0.0f, 60.0f}, {20, 0.93f, 1e-12f, 60.0f},
                          {30, 0.93f, 0.5f, 60.0f}, {40, 0.93f, 0.5f, 48.0f}};
    size_t current = 0;
    for (int32_t block = 0; block < 60; ++block) {
        if (current + 1 < std::size(steps) && block == steps[current + 1].fromBlock)
            ++current;
        const Step& s = steps[current];
        bank->setParameter(CFilterBank::kCutoff, s.cutoff);
        bank->setParameter(CFilterBank::kResonance, s.resonance);
        bank->setKeyTracking(s.note, 1.0f);
        twin->setParameter(CFilterBank::kCutoff, 0.9f);
        twin->setParameter(CFilterBank::kResonance, 0.0f);
        twin->setKeyTracking(60.0f, 1.0f);
        const size_t at = size_t(64 * block);
        bank->process(signal.left.data() + at, signal.right.data() + at, 64);
        twin->process(twinSignal.left.data() + at, twinSignal.right.data() + at, 64);
        SCOPED_TRACE(block);
        if (block == 19) {
            for (CBasicFilter* model : {bank->getLeftModel(), bank->getRightModel()}) {
                EXPECT_EQ(model->normalizedCutoff, bank->getCurrentCutoff());
                EXPECT_NEAR(model->normalizedCutoff, 0.95f, 1e-5f);
                EXPECT_EQ(model->cutoff, 22050.0f);
            }
        }
        if (block < 30) {
            for (size_t i = at; i < at + 64; ++i) {
                ASSERT_EQ(signal.left[i], twinSignal.left[i]) << i;
                ASSERT_EQ(signal.right[i], twinSignal.right[i]) << i;
            }
        }
        if (block == 39) {
            EXPECT_NEAR(bank->getLeftModel()->resonance, 1.0f + 9.0f * 0.7f * 0.2f + 9.0f * 0.7f * 0.8f * 2.0f * 0.375f / 1.375f,
                        1e-4f);
            EXPECT_EQ(bank->getRightModel()->resonance, bank->getLeftModel()->resonance);
            EXPECT_GT(testsupport::rms(signal.left.data() + at, 64), 0.0);
            double difference = 0.0;
            for (size_t i = size_t(64 * 30); i < at + 64; ++i)
                difference = std::max(difference, double(std::fabs(signal.left[i] - twinSignal.left[i])));
            EXPECT_GT(difference, 1e-3);
        }
    }
    // An octave down from the top: half the top frequency the ladder is limited to.
    EXPECT_FLOAT_EQ(bank->getLeftModel()->effectiveCutoff, 11025.0f);
    EXPECT_FLOAT_EQ(bank->getRightModel()->effectiveCutoff, 11025.0f);
    EXPECT_FLOAT_EQ(twin->getLeftModel()->effectiveCutoff, 22000.0f);
}
