/*
 * Checks the shared effect helpers by building a small effect from them and watching what reaches
 * it. Registered rows become properties, a changed property calls the effect back, and the effect
 * combines the value with its modulation pair and the send mode before storing it where the tests
 * read it. State goes out and in as a bare property chunk, or inside one of two stores that also
 * carry a record of the effect's own. The tests follow that path in order: registration, curve and
 * modulation, texts, send mode, silence counting, then saving, loading and the editor's reaction.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/CPropertyManager.h"
#include "framework/ParameterDisplayText.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/EffectSkeleton.h"

#include "support/FXEditorOperationRecorder.h"

namespace {

using fxtest::chunkOf;
using fxtest::EffectRef;
using fxtest::textOf;

// The order must match kRows, since each row carries its enumerator as id and that id indexes
// properties, pairs, engine and heard. kNumRows has to stay last because it sizes those arrays.
enum Row : int32_t { kAttack, kGain, kBalance, kAmount, kRatio, kMix, kMode, kNumRows };
// Selects how SkeletonEffect saves and loads: the base class chunk as it is, or that chunk as one
// record inside a CSettingStore or a CDataStore.
enum class Form { kBase, kSettingsStore, kDataStore };

// Unit codes: 0 ms, 3 gain in dB, 1 share of the range end, 14 ratio, 13 list index.
const Ostra::EffectParameterRow kRows[kNumRows] = {
    {"Attack", "Attack Time", "Atk", 0.0f, 125.0f, 25.0f, 25.0f, true, 10.0f, 0, kAttack},
    {"Gain", "Gain", "Gain", 0.0f, 4.0f, 1.0f, 1.0f, true, 0.0f, 3, kGain},
    {"Balance", "Balance", "Bal", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, kBalance},
    {"Amount", "Amount", "Amt", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, kAmount},
    {"Ratio", "Ratio", "Ratio", 1.0f, 10.0f, 4.0f, 4.0f, true, 0.0f, 14, kRatio},
    {"Mix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, kMix},
    {"Mode", "Mode", "Mode", 0.0f, 3.0f, 0.0f, 0.0f, false, 0.0f, 13, kMode},
};

// Reports the call to the recorder's listener before passing it on, so a test can compare the
// exact list of redraw requests while the editor still behaves as the base class does.
class RecordingEditor : public CFXGenericEditor {
public:
    explicit RecordingEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
    void setDirty(bool dirty = true) override
    {
        // The flag becomes part of the text, so marking and clearing appear as different entries:
        // "setDirty:1" and "setDirty:0".
        tellListener(dirty ? "setDirty:1" : "setDirty:0");
        CFXGenericEditor::setDirty(dirty);
    }
};

// The smallest effect built from the shared parts: its "engine" is the last value each
// parameter delivered. The settings and data forms carry one record of its own ("Extra").
class SkeletonEffect : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    explicit SkeletonEffect(Form form = Form::kBase) : form_(form)
    {
        // Registration already calls parameterChanged, which works here because the member arrays
        // have been initialised by the time the constructor body runs. It also fills properties,
        // so the two lines for kMode must come after it.
        EffectSkeleton::registerRows(propertyManager_, kRows, kNumRows, this, properties);
        properties[kMode]->valueToTextEx = modeText;
        properties[kMode]->userData = this;
        // Delivers every property a second time, which is why heard stands at 2 for each row of a
        // new effect.
        loadInitialPreset();
    }

    void process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames) override
    {
        std::memcpy(outputs[0], inputs[0], sizeof(float) * size_t(frames));
        std::memcpy(outputs[1], inputs[1], sizeof(float) * size_t(frames));
        // Counts on the outputs after the copy, so the tail is measured on what the effect sends
        // out and not on what came in.
        EffectSkeleton::countSilentFrames(tailCounter_, outputs, frames);
    }
    // The tail ends when the counter reaches the length: with a length of 100, a counter of 99 is
    // still active and 100 is not.
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    CFXGenericEditor* getEditor() override { return editor_; }
    void createEditor() override
    {
        editor_ = new RecordingEditor(this);
        // Takes a reference in addition to the one the editor starts with; the editor test expects
        // a count of 2 after this call.
        editor_->remember();
    }
    int32_t getParameterCount() override { return kNumRows; }
    // Also feeds modeText, so the text expected for the Mode row begins with this name.
    const char* getName() override { return "Skeleton"; }
    // Hands out the depth and offset pair of a row for direct writing, and null for an index
    // outside the table.
    float* getParameter(int32_t index) override { return index >= 0 && index < kNumRows ? pairs[index] : nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setSendMode(bool sendMode) override
    {
        // The base class comes first because parameterChanged asks isSendMode() when the mix is
        // delivered again; with the order reversed it would still see the old mode.
        CInsertFX::setSendMode(sendMode);
        EffectSkeleton::applySendMode(properties[kMix], this);
    }

    // In both store forms the effect's own record has to be added between beginSave and
    // finishSave, as finishSave hands out the finished bytes.
    int32_t getChunk(void** data, int32_t* size) override
    {
        switch (form_) {
        case Form::kSettingsStore:
            settings_.beginSave(*this).addFloat("Extra", extra);
            return settings_.finishSave(data, size);
        case Form::kDataStore:
            dataStore_.beginSave(*this).set_data("Extra", &extra, sizeof extra);
            return dataStore_.finishSave(data, size);
        default:
            return CInsertFX::getChunk(data, size);
        }
    }

    void setChunk(const void* data, int32_t size) override
    {
        switch (form_) {
        case Form::kSettingsStore: {
            // The reference gives access to the loaded store between beginLoad and finishLoad,
            // which is where the effect reads its own record.
            CSettingStore& store = settings_.beginLoad(*this, data, size);
            // A state without the record leaves extra at its current value instead of setting it
            // to zero.
            if (store.hasData("Extra"))
                extra = store.getFloat("Extra");
            settings_.finishLoad(*this);
            break;
        }
        case Form::kDataStore:
            // The effect's own record is looked up only if the load reports success; otherwise
            // extra stays as it was.
            if (dataStore_.load(*this, data, size, true)) {
                void* stored = nullptr;
                uint32_t length = 0;
                dataStore_.store().get_data("Extra", &stored, &length);
                // The length must match exactly, since the copy always writes the size of a float:
                // an entry of 2 bytes would be read past its end. Copying bytes also avoids any
                // demand on the alignment of the stored data.
                if (stored && length == sizeof extra)
                    std::memcpy(&extra, stored, sizeof extra);
            }
            break;
        default:
            CInsertFX::setChunk(data, size);
            break;
        }
    }

    void parameterChanged(Ostra::ParameterProperty* property) override
    {
        // The id is used as an index into three arrays, so a property with an id outside the table
        // is dropped before any of them is touched.
        const int32_t id = property->id;
        if (id < 0 || id >= kNumRows)
            return;
        // The send mode is applied after modulation, so no depth or offset can pull the mix away
        // from fully wet while the effect sits on a send bus.
        float value = modulatedValue(property, pairs[id]);
        if (id == kMix)
            value = EffectSkeleton::sendModeMix(isSendMode(), value);
        engine[id] = value;
        // Counts deliveries, not changes: a repeated value counts too, which lets a test tell how
        // often the listener was called.
        ++heard[id];
    }

    // Re-applies a parameter with its pair, as the host's modulation targets do.
    void modulate(int32_t id, float depth, float offset)
    {
        // The pair has to be written before setValue, because parameterChanged reads it during
        // that call. Setting the property to its present value leaves it unchanged but still
        // notifies the listener, which carries the new pair to engine.
        pairs[id][0] = depth;
        pairs[id][1] = offset;
        properties[id]->setValue(properties[id]->getValue());
    }

    Ostra::ParameterProperty* properties[kNumRows] = {};
    // For each row, element 0 is the depth and element 1 the offset. Both at zero mean no
    // modulation.
    float pairs[kNumRows][2] = {};
    float engine[kNumRows] = {};
    int32_t heard[kNumRows] = {};
    float extra = 0.0f;

protected:
    // Protected, so a test cannot place the effect on the stack or delete it directly and holds it
    // through EffectRef instead. Without an editor the pointer is null and the delete does
    // nothing.
    ~SkeletonEffect() override { delete editor_; }

private:
    // Static because it is stored as a plain callback; the effect comes back through the userData
    // set in the constructor.
    static void modeText(Ostra::ParameterProperty* property, float value, char* text, bool /*withUnit*/,
                         void* userData)
    {
        auto* self = static_cast<SkeletonEffect*>(userData);
        // The small addition before truncation keeps a float just below a list index on that
        // index: 1.99 becomes 2.01 and prints 2, while 1.5 still prints 1. snprintf cuts the text
        // at the capacity.
        std::snprintf(text, Ostra::kParameterTextCapacity, "%s %s %d", self->getName(), property->getShortName(),
                      int(value + 0.02f));
    }

    Form form_;
    RecordingEditor* editor_ = nullptr;
    EffectSkeleton::SettingsStoreState settings_;
    EffectSkeleton::DataStoreState dataStore_;
};

// A property chunk holding only the given keys, with their values.
std::vector<uint8_t> propertyChunk(const std::vector<std::pair<std::string, float>>& values)
{
    // A manager of its own, with no effect or listener, lets a chunk hold keys and gaps that a
    // SkeletonEffect would not write itself.
    Ostra::CPropertyManager manager;
    for (const auto& [key, value] : values) {
        // The wide range leaves room for the test values, such as 99, under keys that have no row
        // in kRows. The id can be 0 for all of them because no listener uses it.
        Ostra::EffectParameterRow row{key, key, key, -1000.0f, 1000.0f, value, value, true, 0.0f, 15, 0};
        manager.getProperty(row);
    }
    void* data = nullptr;
    const int32_t size = manager.getChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes while the manager is still alive, so the result does not depend on it.
    return std::vector<uint8_t>(bytes, bytes + size);
}

// The chunk in the wrapping of a state form.
std::vector<uint8_t> wrapped(Form form, const std::vector<uint8_t>& chunk)
{
    void* data = nullptr;
    int32_t size = 0;
    uint32_t length = 0;
    // Both stores are declared outside the switch so that they outlive it: data is filled inside a
    // case and read only after it.
    CSettingStore settings;
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    switch (form) {
    case Form::kSettingsStore:
        // The record name differs in case between the forms, PP_DATA here and pp_data in the data
        // store, and has to match what the helpers look up.
        settings.addData("PP_DATA", chunk.data(), int32_t(chunk.size()));
        settings.serialize(&data, &size);
        break;
    case Form::kDataStore:
        store.set_data("pp_data", chunk.data(), uint32_t(chunk.size()));
        store.save_to_memory(&data, &length);
        size = int32_t(length);
        break;
    default:
        // Returns early because a bare chunk needs no wrapping and data is still null at this
        // point.
        return chunk;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

const char* formName(Form form)
{
    switch (form) {
    case Form::kSettingsStore:
        return "settings store";
    case Form::kDataStore:
        return "data store";
    default:
        return "bare chunk";
    }
}

// Tests that must hold for every way of saving loop over this, so a new form has to be added here
// to be covered.
constexpr Form kForms[] = {Form::kBase, Form::kSettingsStore, Form::kDataStore};

// The base fixture supplies root, the folder in which the preset file test writes.
class EffectSkeletonTest : public fxtest::ContentLocationTest {};

// ---------------------------------------------------------------------------------------------
// Registration and the value path

TEST_F(EffectSkeletonTest, RowsBecomePropertiesThatTellTheEffectAtOnce)
{
    EffectRef<SkeletonEffect> effect(new SkeletonEffect);
    Ostra::CPropertyManager& manager = effect->getPropertyManager();
    // Stops the test on a wrong count, since the loop below would otherwise ask the manager for
    // properties it does not have.
    ASSERT_EQ(manager.getNumProperties(), kNumRows);
    for (int32_t i = 0; i < kNumRows; ++i) {
        SCOPED_TRACE(kRows[i].key);
        Ostra::ParameterProperty* property = manager.getPropertyAt(i);
        EXPECT_EQ(property, effect->properties[i]);
        EXPECT_EQ(property->id, i);
        EXPECT_STREQ(property->getInternalNameText(), kRows[i].key.c_str());
        EXPECT_EQ(property->getValue(), kRows[i].value);
        // Once when registered, once more from the initial preset (every property at its default).
        EXPECT_EQ(effect->heard[i], 2);
        EXPECT_EQ(effect->engine[i], kRows[i].value);
    }
    // Only the automatable rows are host parameters.
    EXPECT_EQ(manager.getAutomatableProperties().size(), size_t(kNumRows - 1));

    // A row of a key that exists gets the property that is there, and the listener once more.
    Ostra::ParameterProperty* again[1] = {};
    // A table of one row: the result lands in again[0], while the row keeps its id kGain, so
    // heard[kGain] is the counter that goes from 2 to 3.
    EffectSkeleton::registerRows(manager, &kRows[kGain], 1, effect.get(), again);
    EXPECT_EQ(again[0], effect->properties[kGain]);
    EXPECT_EQ(manager.getNumProperties(), kNumRows);
    EXPECT_EQ(effect->heard[kGain], 3);
}

// Depth acts after the curve and offset before it. From the minimum, a depth of 0.5 gives 62.5,
// half of 125, while an offset that brings the travel to 0.5 gives only 125/12, about 10.42.
TEST_F(EffectSkeletonTest, CurveAndModulationPairReachTheEngine)
{
    struct Case {
        const char* name;
        float normalised;
        float depth;
        float offset;
        double expected;
    } const cases[] = {
        // Curve 10 over 0..125: the middle of the travel is a twelfth of the range.
        {"curve at half travel", 0.5f, 0.0f, 0.0f, 125.0 / 12.0},
        {"depth up from the minimum", 0.0f, 0.5f, 0.0f, 62.5},
        {"depth down from the maximum", 1.0f, -0.5f, 0.0f, 62.5},
        // The offset moves the travel before the curve: 0.25 + 0.25 lands on the middle.
        {"offset before the curve", 0.25f, 0.0f, 0.25f, 125.0 / 12.0},
        {"offset past the end", 0.9f, 0.0f, 0.5f, 125.0},
        {"full depth down", 0.7f, -1.0f, 0.0f, 0.0},
    };
    EffectRef<SkeletonEffect> effect(new SkeletonEffect);
    Ostra::ParameterProperty* attack = effect->properties[kAttack];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the pair left by the previous case, so the new position is set without modulation
        // before the pair under test is applied.
        effect->modulate(kAttack, 0.0f, 0.0f);
        attack->setNormalizedAndNotify(c.normalised);
        effect->modulate(kAttack, c.depth, c.offset);
        EXPECT_NEAR(effect->engine[kAttack], c.expected, 1e-4);
    }
    // Without a pair the property's own value arrives, not a trip through the curve.
    effect->modulate(kAttack, 0.0f, 0.0f);
    // Compared exactly on purpose: going to a normalised position and back through the curve could
    // change the last bits of 33.3.
    attack->setValue(33.3f);
    EXPECT_EQ(effect->engine[kAttack], 33.3f);
}

// Unlike the modulation above, depth works on the travel here. In the case with both, the offset
// moves 0 to 0.5 and the depth covers half of the remaining 0.5, giving 0.75; the curve then turns
// that into about 14.42 of 500.
TEST_F(EffectSkeletonTest, TravelScaledValueScalesThePositionBeforeTheCurve)
{
    // Curve 100 over 0..500: the middle of the travel is 500/102.
    const Ostra::EffectParameterRow row{"Fuzz", "Fuzz", "Fuzz", 0.0f, 500.0f, 0.0f, 0.0f, true, 100.0f, 2, 1};
    Ostra::CPropertyManager manager;
    Ostra::ParameterProperty* fuzz = manager.getProperty(row);
    struct Case {
        const char* name;
        float value;
        float depth;
        float offset;
        float travel;
        double expected;
    } const cases[] = {
        {"depth from zero", 0.0f, 0.5f, 0.0f, 0.5f, 500.0 / 102.0},
        {"no pair", 500.0f / 102.0f, 0.0f, 0.0f, 0.5f, 500.0 / 102.0},
        {"depth down from the top", 500.0f, -0.5f, 0.0f, 0.5f, 500.0 / 102.0},
        {"offset then depth", 0.0f, 0.5f, 0.5f, 0.75f, 500.0 * (1.0 - 101.0 * 0.25 / (100.0 * 0.25 + 1.0))},
        {"clamped at the top", 500.0f, 0.5f, 0.5f, 1.0f, 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fuzz->setValue(c.value);
        const float pair[2] = {c.depth, c.offset};
        // Starts outside the range 0 to 1, so a call that fails to write the travel cannot pass by
        // chance.
        float travel = -1.0f;
        const float value = EffectSkeleton::travelScaledValue(fuzz, pair, &travel);
        EXPECT_NEAR(travel, c.travel, 1e-5);
        EXPECT_NEAR(value, c.expected, 1e-3);
    }
}

TEST_F(EffectSkeletonTest, TextsComeFromTheRegisteredProperties)
{
    EffectRef<SkeletonEffect> effect(new SkeletonEffect);
    // The cases cover the ends where a number gives way to a sign: gain 0 has no finite dB value
    // and shows "-oo", and the ratio at its maximum of 10 shows "inf". Gain 0.5 is 20*log10(0.5),
    // about -6.02 dB. Balance carries a plus sign, Amount does not.
    struct Case {
        int32_t row;
        float value;
        int32_t flags;
        const char* expected;
    } const cases[] = {
        {kGain, 1.0f, 0, "+0.00"},
        {kGain, 1.0f, Ostra::kTextWithUnit, "+0.00dB"},
        {kGain, 0.0f, 0, "-oo"},
        {kGain, 0.5f, 0, "-6.02"},
        {kBalance, 0.5f, 0, "+50.00"},
        {kBalance, -0.5f, 0, "-50.00"},
        {kAmount, 0.5f, 0, "50.00"},
        {kAmount, 0.5f, Ostra::kTextWithUnit, "50.00%"},
        {kRatio, 2.0f, 0, " 1 : 2.00"},
        {kRatio, 10.0f, 0, " 1 : inf"},
        {kAttack, 25.0f, Ostra::kTextWithUnit, "25.0ms"},
        // The second callback form gets the property and its user pointer, and adds no unit.
        {kMode, 2.0f, Ostra::kTextWithUnit, "Skeleton Mode 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kRows[c.row].key) + " " + std::to_string(c.value));
        EXPECT_EQ(textOf(effect->getProperty(c.row), c.value, c.flags), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Send mode and the tail

TEST_F(EffectSkeletonTest, SendModeSendsAFullyWetMixThatIsNoHostParameter)
{
    EffectRef<SkeletonEffect> effect(new SkeletonEffect);
    Ostra::ParameterProperty* mix = effect->properties[kMix];
    mix->setValue(0.3f);
    EXPECT_FLOAT_EQ(effect->engine[kMix], 0.3f);
    EXPECT_TRUE(mix->isAutomatable());

    effect->setSendMode(true);
    EXPECT_FALSE(mix->isAutomatable());
    // Nothing has set the property since 0.3, so the new value proves that switching the mode
    // delivers the mix again by itself.
    EXPECT_EQ(effect->engine[kMix], 1.0f);
    mix->setValue(0.0f);
    EXPECT_EQ(effect->engine[kMix], 1.0f);
    // Full depth down would bring the mix to 0 on an insert bus; here it must change nothing.
    effect->modulate(kMix, -1.0f, 0.0f);
    EXPECT_EQ(effect->engine[kMix], 1.0f);

    // Back on an insert bus the property's own value (with its pair) counts again.
    effect->modulate(kMix, 0.0f, 0.0f);
    // Set while the send mode is still on, so engine stays at 1. Only the switch back can bring
    // the 0.2 through, which shows that the stored value survived and is delivered again.
    mix->setValue(0.2f);
    effect->setSendMode(false);
    EXPECT_FLOAT_EQ(effect->engine[kMix], 0.2f);
}

// A frame is silent if both channels lie within 1e-10 of zero, that limit included. A loud frame
// discards the earlier count, so 50 followed by one loud and two silent frames gives 2. At
// INT32_MAX the counter must stop: wrapping to a negative number would make an ended tail look
// active again.
TEST(EffectSkeleton, SilentFrameCounter)
{
    struct Case {
        const char* name;
        int32_t start;
        std::vector<float> left;
        std::vector<float> right;
        int32_t expected;
    } const cases[] = {
        {"all silent adds the block", 7, std::vector<float>(64, 0.0f), std::vector<float>(64, 0.0f), 71},
        {"at the limit is silent", 0, std::vector<float>(4, 1e-10f), std::vector<float>(4, -1e-10f), 4},
        {"loud first frame", 50, {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 2},
        {"loud right channel last", 50, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -2e-10f}, 0},
        {"only frames after the last loud one", 9, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f}, std::vector<float>(6, 0.0f), 2},
        {"saturates", INT32_MAX - 2, std::vector<float>(8, 0.0f), std::vector<float>(8, 0.0f), INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t counter = c.start;
        const float* outputs[2] = {c.left.data(), c.right.data()};
        // The counter is passed by reference and carries on from its start value, as it does from
        // block to block in process.
        EffectSkeleton::countSilentFrames(counter, outputs, int32_t(c.left.size()));
        EXPECT_EQ(counter, c.expected);
    }
}

TEST_F(EffectSkeletonTest, TheTailEndsAfterItsLengthOfSilence)
{
    EffectRef<SkeletonEffect> effect(new SkeletonEffect);
    effect->setTailLength(100);
    std::vector<float> signal(64, 0.0f);
    signal[20] = 0.25f;
    fxtest::render(effect.get(), signal);
    // Frame 20 is the last loud one of 64, so frames 21 to 63 count: 43.
    EXPECT_EQ(effect->getTailCounter(), 43);
    EXPECT_TRUE(effect->isTailActive());
    // 43 + 57 is exactly 100, which tests the boundary at which the tail stops being active.
    fxtest::render(effect.get(), std::vector<float>(57, 0.0f), 19);
    EXPECT_EQ(effect->getTailCounter(), 100);
    EXPECT_FALSE(effect->isTailActive());
}

// ---------------------------------------------------------------------------------------------
// State forms

TEST_F(EffectSkeletonTest, EveryStateFormRoundTrips)
{
    for (Form form : kForms) {
        SCOPED_TRACE(formName(form));
        EffectRef<SkeletonEffect> source(new SkeletonEffect(form));
        source->properties[kAttack]->setValue(80.0f);
        source->properties[kBalance]->setValue(-0.25f);
        source->properties[kMode]->setValue(3.0f);
        source->extra = 0.625f;
        const std::vector<uint8_t> chunk = chunkOf(source.get());
        ASSERT_FALSE(chunk.empty());

        EffectRef<SkeletonEffect> target(new SkeletonEffect(form));
        // The source still has its default gain of 1, so the load must overwrite this 3; a load
        // that skipped default values would show up here.
        target->properties[kGain]->setValue(3.0f);
        target->setChunk(chunk.data(), int32_t(chunk.size()));
        for (int32_t i = 0; i < kNumRows; ++i) {
            SCOPED_TRACE(kRows[i].key);
            EXPECT_EQ(target->properties[i]->getValue(), source->properties[i]->getValue());
            // The values must also arrive through the listener, not merely be stored in the
            // properties.
            EXPECT_EQ(target->engine[i], source->engine[i]);
        }
        // The base form has no place for the effect's own record, so extra is not compared there.
        if (form != Form::kBase) {
            EXPECT_EQ(target->extra, 0.625f);
        }
    }
}

TEST_F(EffectSkeletonTest, WrappedFormsHoldThePropertyChunkUnderTheirNames)
{
    EffectRef<SkeletonEffect> settingsEffect(new SkeletonEffect(Form::kSettingsStore));
    const std::vector<uint8_t> settingsChunk = chunkOf(settingsEffect.get());
    CSettingStore settings;
    settings.deserialize(settingsChunk.data(), int32_t(settingsChunk.size()));
    void* record = nullptr;
    int32_t recordLength = 0;
    settings.findData("PP_DATA", &record, &recordLength);
    ASSERT_NE(record, nullptr);
    // Makes sure that four bytes exist before memcmp reads them. A property chunk starts with
    // "ppCh", which shows that the record is the unchanged bare chunk.
    ASSERT_GE(recordLength, 4);
    EXPECT_EQ(std::memcmp(record, "ppCh", 4), 0);

    // The data store is compressed and scrambled: only a reader with both options finds it.
    EffectRef<SkeletonEffect> dataEffect(new SkeletonEffect(Form::kDataStore));
    const std::vector<uint8_t> dataChunk = chunkOf(dataEffect.get());
    Core::CDataStore plain;
    plain.load_from_memory(dataChunk.data(), uint32_t(dataChunk.size()));
    EXPECT_FALSE(plain.has_key("pp_data"));
    Core::CDataStore options(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    options.load_from_memory(dataChunk.data(), uint32_t(dataChunk.size()));
    void* entry = nullptr;
    uint32_t entryLength = 0;
    options.get_data("pp_data", &entry, &entryLength);
    ASSERT_NE(entry, nullptr);
    ASSERT_GE(entryLength, 4u);
    EXPECT_EQ(std::memcmp(entry, "ppCh", 4), 0);
}

// Each stored key ends in the key of a row. The values 99 and 7 differ from the defaults 25 and 4,
// so a key that found no property would be noticed.
TEST_F(EffectSkeletonTest, StoredKeysWithAPrefixLandOnTheirProperties)
{
    const std::vector<uint8_t> chunk = propertyChunk({{"#FX#kPad1FX0Attack", 99.0f}, {"#FX#kPad1FX0Ratio", 7.0f}});
    for (Form form : kForms) {
        SCOPED_TRACE(formName(form));
        EffectRef<SkeletonEffect> effect(new SkeletonEffect(form));
        const std::vector<uint8_t> state = wrapped(form, chunk);
        effect->setChunk(state.data(), int32_t(state.size()));
        EXPECT_EQ(effect->properties[kAttack]->getValue(), 99.0f);
        EXPECT_EQ(effect->properties[kRatio]->getValue(), 7.0f);
        EXPECT_EQ(effect->engine[kAttack], 99.0f);
    }
}

TEST_F(EffectSkeletonTest, ABarePropertyChunkRestoresThroughTheDataStoreForm)
{
    EffectRef<SkeletonEffect> bare(new SkeletonEffect(Form::kBase));
    bare->properties[kAttack]->setValue(12.0f);
    bare->properties[kMix]->setValue(0.4f);
    const std::vector<uint8_t> chunk = chunkOf(bare.get());
    ASSERT_EQ(std::memcmp(chunk.data(), "ppCh", 4), 0);

    EffectRef<SkeletonEffect> effect(new SkeletonEffect(Form::kDataStore));
    effect->properties[kGain]->setValue(2.0f);
    // A bare chunk has no entry for this, so the value has to survive the load.
    effect->extra = 0.5f;
    effect->setChunk(chunk.data(), int32_t(chunk.size()));
    EXPECT_EQ(effect->properties[kAttack]->getValue(), 12.0f);
    EXPECT_FLOAT_EQ(effect->engine[kMix], 0.4f);
    EXPECT_EQ(effect->properties[kGain]->getValue(), 1.0f);  // the bare form starts from the defaults
    EXPECT_EQ(effect->extra, 0.5f);
}

TEST_F(EffectSkeletonTest, WhatAStateLacks)
{
    // The bare and settings forms start from the defaults; the data form keeps the current
    // values when its property entry is missing.
    struct Case {
        // The last two cases give the data form nothing it can use, either no bytes or eight that
        // hold no property entry, and expect the values set beforehand, 3 and 70. The settings
        // form given no bytes falls back to 1 and 25.
        Form form;
        std::vector<uint8_t> state;
        float gainAfter;
        float attackAfter;
    } const cases[] = {
        {Form::kBase, propertyChunk({{"Attack", 50.0f}}), 1.0f, 50.0f},
        {Form::kSettingsStore, wrapped(Form::kSettingsStore, propertyChunk({{"Attack", 50.0f}})), 1.0f, 50.0f},
        {Form::kDataStore, wrapped(Form::kDataStore, propertyChunk({{"Attack", 50.0f}})), 1.0f, 50.0f},
        {Form::kSettingsStore, {}, 1.0f, 25.0f},
        {Form::kDataStore, {}, 3.0f, 70.0f},
        {Form::kDataStore, {1, 2, 3, 4, 5, 6, 7, 8}, 3.0f, 70.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(formName(c.form)) + " of " + std::to_string(c.state.size()) + " bytes");
        EffectRef<SkeletonEffect> effect(new SkeletonEffect(c.form));
        // Both values differ from the defaults and from the stored 50, so the result shows whether
        // a value was loaded, reset or kept.
        effect->properties[kGain]->setValue(3.0f);
        effect->properties[kAttack]->setValue(70.0f);
        // An empty state is passed as null with size 0, so the load has to cope with a null
        // pointer.
        effect->setChunk(c.state.empty() ? nullptr : c.state.data(), int32_t(c.state.size()));
        EXPECT_EQ(effect->properties[kGain]->getValue(), c.gainAfter);
        EXPECT_EQ(effect->properties[kAttack]->getValue(), c.attackAfter);
        EXPECT_EQ(effect->engine[kGain], c.gainAfter);
    }
}

TEST_F(EffectSkeletonTest, APresetFileKeepsWhatItLacksInTheSettingsForm)
{
    const std::vector<uint8_t> state = wrapped(Form::kSettingsStore, propertyChunk({{"Attack", 50.0f}}));
    // The file is named "partial" and the image inside says "Partial"; the name expected at the
    // end shows that the file name wins.
    const std::filesystem::path file = root / "partial.fxPreset";
    fxtest::writeBytes(file, fxtest::presetImage("Skeleton", "Partial", int32_t(state.size()), state));

    EffectRef<SkeletonEffect> effect(new SkeletonEffect(Form::kSettingsStore));
    effect->properties[kGain]->setValue(3.0f);
    // The same state given to setChunk directly resets the gain to 1, as the test before this one
    // shows. Loaded from a preset file it must leave the 3 in place.
    ASSERT_TRUE(CInsertFX::loadPresetFile(effect.get(), file.string().c_str()));
    EXPECT_EQ(effect->properties[kAttack]->getValue(), 50.0f);
    EXPECT_EQ(effect->properties[kGain]->getValue(), 3.0f);
    EXPECT_EQ(effect->engine[kGain], 3.0f);
    EXPECT_STREQ(effect->getPresetName(), "partial");
}

TEST_F(EffectSkeletonTest, AStateLoadTouchesOnlyAnEditorThatExists)
{
    // Declared outside the loop, so it outlives every editor that reports to it.
    testsupport::FXEditorOperationRecorder operations;
    const std::vector<uint8_t> chunk = propertyChunk({{"Attack", 40.0f}});
    for (Form form : kForms) {
        SCOPED_TRACE(formName(form));
        const std::vector<uint8_t> state = wrapped(form, chunk);
        EffectRef<SkeletonEffect> effect(new SkeletonEffect(form));
        effect->setChunk(state.data(), int32_t(state.size()));
        // Loading a state must not create an editor as a side effect.
        EXPECT_EQ(effect->getEditor(), nullptr);
        EXPECT_EQ(effect->properties[kAttack]->getValue(), 40.0f);

        // With an editor, the settings form marks it for redrawing; the others leave it be.
        effect->createEditor();
        ASSERT_NE(effect->getEditor(), nullptr);
        EXPECT_EQ(effect->getEditor()->getReferenceCount(), 2);
        // Drops anything recorded while the editor was created, so that only calls caused by the
        // load are compared.
        operations.clear();
        effect->setChunk(state.data(), int32_t(state.size()));
        const std::vector<std::string> expected =
            form == Form::kSettingsStore ? std::vector<std::string>{"setDirty:1"} : std::vector<std::string>{};
        EXPECT_EQ(operations.of(effect->getEditor()), expected);
    }
}

}  // namespace
