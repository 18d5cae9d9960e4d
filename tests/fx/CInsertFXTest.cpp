/*
 * Exercises CInsertFX through a small concrete effect: reference counting, chunk save and load,
 * key conversion, note sources, preset names and editor forwarding. TestEffect registers three
 * properties with itself as listener, so changes come back in its notifications map and resets as
 * a counter. Most tests hold the effect in an EffectRef; the one about the last forget balances
 * the count by hand and watches gDeleted. Chunk tests save from one effect and load into another,
 * so no value left in the source can pass for a loaded one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "InsertFXTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "source/fx/CInsertFX.h"

#include "support/FXEditorOperationRecorder.h"

namespace {

using fxtest::EffectRef;

// Points at a local flag of the running test, or is null when no test watches. That test has to
// set it back to null before its flag goes out of scope, since each later TestEffect destructor
// writes through it.
bool* gDeleted = nullptr;

// A small effect with three parameters that counts what the base asks of it.
class TestEffect : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    TestEffect()
    {
        // Row order sets the property index, so BandMix answers to getProperty(2). The defaults 2,
        // 0.5 and 1 are what a load falls back to for keys it does not find.
        const Ostra::EffectParameterRow rows[] = {
            {"Drive", "Drive", "Drv", 0.0f, 10.0f, 2.0f, 2.0f, true, 0.0f, 1, 0},
            {"Tone", "Tone", "Tn", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 1},
            {"BandMix", "Band Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 2},
        };
        for (const auto& row : rows)
            propertyManager_.getProperty(row)->addListener(this, false);
    }

    void createEditor() override
    {
        if (!editor)
            editor = new CFXGenericEditor(this);
    }
    CFXGenericEditor* getEditor() override { return editor; }
    void reset() override { ++resets; }
    int32_t getParameterCount() override { return propertyManager_.getNumProperties(); }
    const char* getName() override { return name.c_str(); }
    float* getParameter(int32_t index) override { return index >= 0 && index < 3 ? pairs[index] : nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void parameterChanged(Ostra::ParameterProperty* property) override
    {
        // Counts per key, so a property notified twice cannot pass for two properties notified
        // once.
        ++notifications[property->getInternalNameText()];
    }

    // The lookup result is used directly, so the key has to be registered under that name at the
    // time of the call, which matters once a test removes or renames a property.
    float value(const char* key) { return propertyManager_.findProperty(key)->getValue(); }
    void set(const char* key, float v) { propertyManager_.findProperty(key)->setValue(v); }

    std::string name = "Test Effect";
    CFXGenericEditor* editor = nullptr;
    int32_t resets = 0;
    float pairs[3][2] = {};
    std::map<std::string, int32_t> notifications;

protected:
    // Protected, so the effect can be neither a local variable nor deleted by a test: it ends
    // through forget. The editor's reference from createEditor is given back here.
    ~TestEffect() override
    {
        if (editor)
            editor->forget();
        if (gDeleted)
            *gDeleted = true;
    }
};

TEST(CInsertFX, AFreshEffectHoldsTheSharedStartValues)
{
    EffectRef<TestEffect> effect(new TestEffect);
    // Widening to double lets one table cover flags, counts and floats. The expected tempo is a
    // widened float too, as the double 70.11 would compare unequal.
    struct Row {
        const char* name;
        double actual;
        double expected;
    } const rows[] = {
        {"reference count", double(effect->getReferenceCount()), 1.0},
        {"sample rate", double(effect->getSampleRate()), 44100.0},
        {"block size", double(effect->getBlockSize()), 512.0},
        {"tempo", double(effect->getTempo()), double(70.11f)},
        {"tail length", double(effect->getTailLength()), 100.0},
        {"tail counter", double(effect->getTailCounter()), 0.0},
        {"bypass", double(effect->getBypass()), 0.0},
        {"send mode", double(effect->isSendMode()), 0.0},
        {"busy", double(effect->isBusy()), 0.0},
        {"bus", double(effect->getBusIndex()), 0.0},
        {"slot", double(effect->getSlotIndex()), 0.0},
        {"note sources", double(effect->getNoteSourceMask()), 0.0},
        {"latency", double(effect->getLatency()), 0.0},
        {"tail active", double(effect->isTailActive()), 0.0},
        {"side chain", double(effect->usesSideChain()), 0.0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
    EXPECT_STREQ(effect->getPresetName(), "Default Preset");
    EXPECT_STREQ(effect->getDefaultPresetName(), "Default Preset");
    EXPECT_EQ(effect->getOwner(), nullptr);
    EXPECT_EQ(effect->getIDConverter() != nullptr, true);
    EXPECT_EQ(effect->getProperty(2)->getValue(), 1.0f);
    EXPECT_EQ(effect->getProperty(3), nullptr);
    EXPECT_EQ(effect->getProperty(-1), nullptr);
}

TEST(CInsertFX, BypassOnResetsAndBypassOffDoesNot)
{
    EffectRef<TestEffect> effect(new TestEffect);
    effect->setBypass(true);
    EXPECT_TRUE(effect->getBypass());
    EXPECT_EQ(effect->resets, 1);
    effect->setBypass(false);
    EXPECT_FALSE(effect->getBypass());
    EXPECT_EQ(effect->resets, 1);
}

TEST(CInsertFX, TheLastForgetDeletesTheEffect)
{
    bool deleted = false;
    gDeleted = &deleted;
    // Construction gives a count of 1 and remember makes it 2. The first forget only lowers it and
    // answers false; the second reaches zero, deletes the effect and answers true, after which the
    // pointer must not be used.
    auto* effect = new TestEffect;
    effect->remember();
    EXPECT_EQ(effect->getReferenceCount(), 2);
    EXPECT_FALSE(effect->forget());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(effect->getReferenceCount(), 1);
    EXPECT_TRUE(effect->forget());
    EXPECT_TRUE(deleted);
    gDeleted = nullptr;
}

TEST(CInsertFX, APartialChunkLeavesTheRestAtDefaultsAndNotifiesEveryListenerOnce)
{
    // A chunk of an effect that had only Drive.
    EffectRef<TestEffect> source(new TestEffect);
    source->getPropertyManager().removeProperty("Tone");
    source->getPropertyManager().removeProperty("BandMix");
    source->set("Drive", 7.5f);
    void* data = nullptr;
    int32_t size = 0;
    ASSERT_GT(source->getChunk(&data, &size), 0);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    ASSERT_EQ(std::memcmp(chunk.data(), "ppCh", 4), 0);

    EffectRef<TestEffect> effect(new TestEffect);
    // Both values are moved off their defaults, so finding 0.5 and 1 after the load proves they
    // were put back and not just left alone.
    effect->set("Tone", 0.9f);
    effect->set("BandMix", 0.1f);
    effect->notifications.clear();
    effect->setChunk(chunk.data(), int32_t(chunk.size()));
    EXPECT_EQ(effect->value("Drive"), 7.5f);
    EXPECT_EQ(effect->value("Tone"), 0.5f);
    EXPECT_EQ(effect->value("BandMix"), 1.0f);
    // Keys absent from the chunk are notified as well, and Drive counts once, not once for the
    // default and again for the stored 7.5.
    EXPECT_EQ(effect->notifications, (std::map<std::string, int32_t>{{"BandMix", 1}, {"Drive", 1}, {"Tone", 1}}));
    EXPECT_EQ(effect->resets, 1);
}

TEST(CInsertFX, ADamagedChunkLeavesEveryPropertyAtItsDefault)
{
    EffectRef<TestEffect> effect(new TestEffect);
    effect->set("Drive", 9.0f);
    // Begins with the same four bytes as a real chunk, so the load has to fail on what follows
    // them. Drive then drops from 9 to its default 2 instead of keeping the earlier value.
    const uint8_t junk[64] = {'p', 'p', 'C', 'h', 0, 1, 2, 3};
    effect->setChunk(junk, sizeof junk);
    EXPECT_EQ(effect->value("Drive"), 2.0f);
}

TEST(CInsertFX, ConvertIdMapsStoredKeysToCurrentOnes)
{
    EffectRef<TestEffect> effect(new TestEffect);
    Ostra::CPropertyManager::IIDConverter* converter = effect->getIDConverter();
    struct Row {
        const char* stored;
        const char* expected;
    } const rows[] = {
        {"Drive", "Drive"},
        {"OldDrive", "Drive"},    // the current key with something in front of it
        {"FX_BandMix", "BandMix"},
        {"DriveAmount", "DriveAmount"},  // the key only at the start or middle: unchanged
        {"XToneX", "XToneX"},
        {"Nothing", "Nothing"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(converter->convertName(row.stored), row.expected) << row.stored;
    EXPECT_EQ(converter->convertValue(nullptr, 0.25f, 0.0f, 1.0f), 0.25f);

    // Applied through a chunk: an old key reaches the current property.
    EffectRef<TestEffect> old(new TestEffect);
    // Renaming before the save writes the value under the old key. The value 6 differs from the
    // default 2, so it can reach Drive only through the conversion.
    old->getPropertyManager().findProperty("Drive")->setInternalName("OldDrive");
    old->set("OldDrive", 6.0f);
    void* data = nullptr;
    int32_t size = 0;
    old->getChunk(&data, &size);
    effect->setChunk(data, size);
    EXPECT_EQ(effect->value("Drive"), 6.0f);
}

TEST(CInsertFX, ConvertIdWithoutAManagerKeepsTheKey)
{
    // With a null manager there are no current keys to compare with, so convertName has to hand
    // back its argument.
    class Bare : public CInsertFX::CInserFXPPIDConverter {
    public:
        Bare() : CInserFXPPIDConverter(nullptr) {}
    } converter;
    EXPECT_STREQ(converter.convertName("Anything"), "Anything");
}

TEST(CInsertFX, NoteSourcesByKind)
{
    EffectRef<TestEffect> effect(new TestEffect);
    // Kind 4 compares the mask with the lowest source bits, kind 7 with those eight places up:
    // 0x0400 shifted down by 8 is 0x04, which meets mask 0x04. For kind 14, bit 0x10000 answers to
    // mask 1 but not to 2. Kinds 5 and 0 match nothing, even with all bits set on both sides.
    struct Row {
        uint64_t sources;
        int32_t kind;
        uint64_t mask;
        bool expected;
    } const rows[] = {
        {0x04, 4, 0x04, true},         // oscillator 2 started the note
        {0x04, 4, 0x03, false},
        {0x0400, 4, 0x04, false},      // an arpeggiator's bit is not an oscillator's
        {0x0400, 7, 0x04, true},       // arpeggiator 2
        {0x04, 7, 0x04, false},
        {0x10000, 14, 1, true},
        {0x10000, 14, 2, false},
        {0x00000, 14, 1, false},
        {0xFFFFFF, 5, ~uint64_t(0), false},
        {0xFFFFFF, 0, ~uint64_t(0), false},
    };
    for (const Row& row : rows) {
        effect->setNoteSourceMask(row.sources);
        EXPECT_EQ(effect->isNoteFromSource(row.kind, row.mask), row.expected)
            << "sources " << row.sources << " kind " << row.kind << " mask " << row.mask;
    }
}

TEST(CInsertFX, MatchesNameComparesBytes)
{
    EffectRef<TestEffect> effect(new TestEffect);
    EXPECT_TRUE(effect->matchesName("Test Effect"));
    EXPECT_FALSE(effect->matchesName("test effect"));
    EXPECT_FALSE(effect->matchesName("Test Effect "));
    EXPECT_FALSE(effect->matchesName(nullptr));
}

TEST(CInsertFX, APresetNameIsCutAtTwoHundredFiftyNineBytes)
{
    EffectRef<TestEffect> effect(new TestEffect);
    const std::string longName(400, 'n');
    effect->setPresetName(longName.c_str());
    EXPECT_EQ(std::string(effect->getPresetName()), std::string(259, 'n'));
    // The short name has to end at its own terminator, or the rest of the 259 letters would show
    // behind it.
    effect->setPresetName("Short");
    EXPECT_STREQ(effect->getPresetName(), "Short");
}

TEST(CInsertFX, EditorOperationsReachTheEditorOnlyWhenThereIsOne)
{
    testsupport::FXEditorOperationRecorder operations;
    EffectRef<TestEffect> effect(new TestEffect);
    Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
    Merra::CViewContainer* container = new Merra::CViewContainer(Merra::CRect(10, 20, 110, 70));
    frame.addView(container);

    // No editor yet: nothing happens and nothing breaks.
    effect->attachEditorContext(container);
    effect->rebuildEditor();
    effect->setSendMode(true);
    effect->detachEditor();
    EXPECT_EQ(container->getNbViews(), 0);
    effect->setSendMode(false);

    effect->createEditor();
    CFXGenericEditor* editor = effect->getEditor();
    ASSERT_NE(editor, nullptr);
    effect->attachEditorContext(container);
    EXPECT_TRUE(container->isChild(editor));
    // Attaching adds a reference to the container, which detachEditor gives back below. The editor
    // also takes the container's size: 110 - 10 = 100 wide and 70 - 20 = 50 high.
    EXPECT_EQ(container->getReferenceCount(), 2);
    EXPECT_EQ(editor->getViewSize().getWidth(), 100.0);
    EXPECT_EQ(editor->getViewSize().getHeight(), 50.0);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(container->isDirty());
    EXPECT_EQ(editor->getFrame(), &frame);

    // Gives the rebuild a child to remove; without it the count of zero afterwards would prove
    // nothing.
    editor->addView(new Merra::CView);
    operations.clear();
    effect->rebuildEditor();
    // The whole sequence is compared, so order counts: the editor is hidden before its views go
    // and is laid out before it is refreshed.
    EXPECT_EQ(operations.of(editor),
              (std::vector<std::string>{"setVisible:0", "removeAll:1", "applySkinLayout", "refreshDisplay"}));
    EXPECT_EQ(editor->getNbViews(), 0);

    operations.clear();
    effect->setSendMode(true);
    effect->setPresetName("Warm");
    EXPECT_EQ(operations.of(editor), (std::vector<std::string>{"setSendMode:1", "showPresetName:Warm"}));
    EXPECT_TRUE(editor->isSendMode());

    effect->detachEditor();
    EXPECT_FALSE(container->isChild(editor));
    EXPECT_EQ(container->getReferenceCount(), 1);
    // Detaching hides the editor and takes it out of the container but does not destroy it; the
    // effect's own reference keeps it valid here.
    EXPECT_FALSE(editor->isVisible());
}

}  // namespace
