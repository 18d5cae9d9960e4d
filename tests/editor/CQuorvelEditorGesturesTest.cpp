// Edit gestures through the editor: knobs dragged in the fake window reach the host as begin,
// automate and end, the outermost gesture's end makes one 'parm' undo step of the parameters
// that changed, and undo and redo put the values back, also from a spill file; a forged step
// changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "EditorResponseFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "framework/ParameterProperty.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/panels/CAnalogEnvelopePreview.h"
#include "source/editor/panels/CShaperEQPlot.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/presets/CUndoManager.h"
#include "support/ViewTreeFixtures.h"

namespace quorveleditorgesturestest {

using Call = editortest::RecordingHostCallback::Call;

// The effect number given to the effect manager, and expected back at offset 144 of an effect
// parameter's entry.
constexpr int32_t kClipperEffect = 32;
constexpr int32_t kStepTag = CQuorvelEditor::kParameterStepTag;

template <typename T>
T readAt(const uint8_t* data, size_t at)
{
    // Copied byte by byte, so the offset needs no alignment. The length is not checked: the caller
    // must know that the block reaches `at` plus the size of the type.
    T value;
    std::memcpy(&value, data + at, sizeof(value));
    return value;
}

// The blocks the editor hands to the history, copied.
struct SeenSteps {
    // Static because the editor takes a plain function and a context pointer, which must be a
    // SeenSteps. Bytes and name are copied so that a test can read them after the call has
    // returned.
    static void observe(void* context, const uint8_t* data, int32_t size, const char* name)
    {
        auto* seen = static_cast<SeenSteps*>(context);
        seen->blocks.emplace_back(data, data + size);
        seen->names.emplace_back(name);
    }
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<std::string> names;
};

// Two knobs bound to the host parameters 0 and 1 at the frame's top left: a film-strip knob
// each, 200 pixels of vertical drag for the whole range.
class CQuorvelEditorGestures : public editorresponsetest::EditorResponseTest {
protected:
    void SetUp() override
    {
        EditorResponseTest::SetUp();
        strip = new Merra::CBitmap();
        // The height is the 5 times 20.0 that makeKnob passes for the strip's frames.
        strip->setSize(20, 100);
        a = makeKnob(Merra::CRect(10, 300, 30, 320), 0);
        b = makeKnob(Merra::CRect(50, 300, 70, 320), 1);
        // Setting up the knobs writes parameter values, so history and recorded calls are emptied
        // afterwards and the tests can count from zero.
        undo().clear();
        world->host.calls.clear();
        editor()->setParameterStepObserver(&SeenSteps::observe, &seen);
    }
    void TearDown() override
    {
        // The editor holds a pointer to `seen`, so the observer has to go while the fixture still
        // exists.
        editor()->setParameterStepObserver(nullptr, nullptr);
        // Either pointer is null once a test has closed the window that held the knobs.
        for (Merra::Merra_AnimKnob* knob : {a, b})
            if (knob)
                knob->setParameter(nullptr);
        // Gives up the fixture's own reference to the strip, taken when it was created.
        strip->forget();
        EditorResponseTest::TearDown();
    }
    Merra::Merra_AnimKnob* makeKnob(const Merra::CRect& rect, int32_t hostIndex)
    {
        auto* knob = new Merra::Merra_AnimKnob(rect, nullptr, nullptr, 0, 5, 20.0, strip, Merra::CPoint(), nullptr);
        frame()->addView(knob);
        Ostra::IPluginParameter* parameter = world->core().getParameter(hostIndex);
        // The value is set before the knob is bound, so each knob starts at 0.25.
        parameter->setNormalized(0.25, 2);
        knob->setParameter(parameter);
        return knob;
    }
    CUndoManager& undo() { return *world->core().getUndoManager(); }
    Ostra::IPluginParameter* parameterOf(Merra::Merra_AnimKnob* knob) { return knob->getParameter(); }
    std::string nameOf(Merra::Merra_AnimKnob* knob) { return parameterOf(knob)->getName()->get(); }
    std::string internalNameOf(Ostra::IPluginParameter* parameter) { return parameter->getInternalName()->get(); }
    // Counts since the last time the recorded calls were cleared, so a test clears them before the
    // part it wants to measure.
    int32_t count(const char* kind, int32_t index)
    {
        int32_t n = 0;
        for (const Call& call : world->host.calls)
            n += call.kind == kind && call.index == index ? 1 : 0;
        return n;
    }
    // One gesture on a parameter outside any control: begin, a new value, end.
    void edit(Ostra::IPluginParameter* parameter, double value)
    {
        // The start value is taken when the gesture begins, so the new value has to be set after
        // this call and before the end.
        editor()->beginEdit(parameter);
        parameter->setNormalized(value, 4);
        editor()->endEdit(parameter);
    }

    SeenSteps seen;
    Merra::CBitmap* strip = nullptr;
    // These belong to the frame. A test that closes the window must set them to null, or TearDown
    // would touch deleted views.
    Merra::Merra_AnimKnob* a = nullptr;
    Merra::Merra_AnimKnob* b = nullptr;
};

TEST_F(CQuorvelEditorGestures, OverlappingDragsMakeOneStepOfBothParameters)
{
    // A is held while B's gesture begins; A is let go first.
    world->press(20, 310);
    world->move(20, 270);  // 40 up: +0.2
    fake->pump();
    // B's gesture is made by direct calls because the only pointer is still holding A.
    b->beginEdit();
    b->setValue(0.75f);
    b->valueChanged();
    b->performEdit();
    EXPECT_EQ(editor()->getGestureDepth(), 2);
    // Takes the depth from 2 to 1. A step is made only when the depth reaches 0, whichever control
    // gets there, so B closes the gesture that A opened.
    world->release(20, 270);
    fake->pump();
    EXPECT_EQ(undo().getStepCount(), 0) << "the outer gesture is still open";
    EXPECT_EQ(count("endEdit", 0), 1) << "A's end still reaches the host";
    b->endEdit();
    EXPECT_EQ(editor()->getGestureDepth(), 0);
    EXPECT_EQ(editor()->getGestureCount(), 0u);

    ASSERT_EQ(undo().getStepCount(), 1);
    const char* name = nullptr;
    undo().getStepName(0, &name);
    const std::string expected = "param. change: " + nameOf(a) + "/" + nameOf(b);
    EXPECT_EQ(std::string(name), expected);
    EXPECT_EQ(count("beginEdit", 0), 1);
    EXPECT_EQ(count("beginEdit", 1), 1);
    EXPECT_EQ(count("endEdit", 1), 1);

    ASSERT_EQ(seen.blocks.size(), 1u);
    const std::vector<uint8_t>& block = seen.blocks[0];
    // A header of 8 bytes and one entry of 672 bytes per parameter: 8 + 2 * 672 = 1352.
    ASSERT_EQ(block.size(), 1352u);
    // The header holds the number of entries, then four bytes of zero.
    EXPECT_EQ(readAt<int32_t>(block.data(), 0), 2);
    EXPECT_EQ(readAt<int32_t>(block.data(), 4), 0);
    const Ostra::IPluginParameter* parameters[2] = {parameterOf(a), parameterOf(b)};
    // A's end is 0.25 plus 40 of 200 pixels, 0.45. It is read back from the parameter, so the
    // exact comparison below is not upset by rounding.
    const float ends[2] = {float(parameterOf(a)->getNormalized()), 0.75f};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Within an entry the parameter's address is at 0, its internal name at 8, bus, slot and
        // id at 136, 140 and 144, and the start and end values as floats at 148 and 152.
        const uint8_t* entry = block.data() + 8 + 672 * i;
        EXPECT_EQ(readAt<uint64_t>(entry, 0), reinterpret_cast<uint64_t>(parameters[i]));
        EXPECT_STREQ(reinterpret_cast<const char*>(entry + 8),
                     internalNameOf(const_cast<Ostra::IPluginParameter*>(parameters[i])).c_str());
        EXPECT_EQ(readAt<int32_t>(entry, 136), 0) << "bus, slot and id stay 0 for the core's parameters";
        EXPECT_EQ(readAt<int32_t>(entry, 144), 0);
        EXPECT_EQ(readAt<float>(entry, 148), 0.25f);
        EXPECT_EQ(readAt<float>(entry, 152), ends[i]);
        // The rest of the entry, 672 - 156 = 516 bytes, has to be zero throughout.
        EXPECT_EQ(std::count(entry + 156, entry + 672, 0), 516);
    }
    EXPECT_NEAR(ends[0], 0.45f, 1e-6);

    // Undo sets the start values, redo the end values; the bound views follow each time.
    undo().undoToStep(0);
    EXPECT_FLOAT_EQ(float(parameterOf(a)->getNormalized()), 0.25f);
    EXPECT_FLOAT_EQ(float(parameterOf(b)->getNormalized()), 0.25f);
    EXPECT_FLOAT_EQ(a->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(b->getValue(), 0.25f);
    undo().applyStep(0);
    EXPECT_FLOAT_EQ(float(parameterOf(a)->getNormalized()), ends[0]);
    EXPECT_FLOAT_EQ(float(parameterOf(b)->getNormalized()), 0.75f);
    EXPECT_FLOAT_EQ(a->getValue(), ends[0]);
    EXPECT_FLOAT_EQ(b->getValue(), 0.75f);
}

TEST_F(CQuorvelEditorGestures, EachStepOfADragReachesTheHostOnce)
{
    world->press(20, 310);
    // Ten moves of 4 pixels, each worth 4 / 200 = 0.02, and pumped one by one so that they are
    // handled as separate steps.
    for (int y = 306; y >= 270; y -= 4) {
        world->move(20, y);
        fake->pump();
    }
    world->release(20, 270);
    fake->pump();
    std::vector<float> values;
    for (const Call& call : world->host.calls)
        if (call.kind == "automate" && call.index == 0)
            values.push_back(call.value);
    ASSERT_GE(values.size(), 5u);
    // Each move changes the value, so two equal neighbours can only mean that one step was
    // reported twice.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_NE(values[i], values[i - 1]) << "step " << i << " was sent twice";
    EXPECT_FLOAT_EQ(values.back(), float(parameterOf(a)->getNormalized()));

    // A gesture that only reports (no new value) still reaches the host, also with the value the
    // last gesture ended on.
    world->host.calls.clear();
    // A repeated value is held back only within one gesture. A new gesture has to report even
    // though its value equals the last one sent.
    a->beginEdit();
    a->performEdit();
    a->endEdit();
    EXPECT_EQ(count("automate", 0), 1);
}

TEST_F(CQuorvelEditorGestures, ASecondBeginIsIgnoredAndAReleaseAtTheStartMakesNoStep)
{
    // A second press while the knob is held begins again: ignored.
    world->press(20, 310);
    // No release comes between the two presses. If the second one counted, the depth would be 2
    // and a single release would leave the gesture open.
    world->press(20, 310);
    world->move(20, 290);
    fake->pump();
    EXPECT_EQ(editor()->getGestureDepth(), 1);
    EXPECT_EQ(count("beginEdit", 0), 1);
    world->move(20, 310);  // back to the start
    world->release(20, 310);
    fake->pump();
    EXPECT_EQ(editor()->getGestureDepth(), 0);
    // A step needs an end value that differs from the start value, not merely movement in between.
    EXPECT_EQ(undo().getStepCount(), 0) << "let go at its start value";
    EXPECT_EQ(count("beginEdit", 0), 1);
    EXPECT_EQ(count("endEdit", 0), 1) << "the host still sees the gesture";
    EXPECT_TRUE(seen.blocks.empty());

    // The preset step parameter reaches the host but never the history.
    CPrevNextDummyParameter* next = editor()->findDummyParameterById("@NextPreset");
    ASSERT_NE(next, nullptr);
    edit(next, 1.0);
    // The parameter is not entered among the open gestures, so its end finds nothing to turn into
    // a step.
    EXPECT_EQ(editor()->getGestureCount(), 0u);
    EXPECT_EQ(undo().getStepCount(), 0);

    // A step name passed to the end replaces the composed one.
    Ostra::IPluginParameter* p = parameterOf(b);
    editor()->beginEdit(p);
    p->setNormalized(0.5, 4);
    // Ends the gesture as endEdit does, but with a name to use in place of the one composed from
    // the parameter names.
    editor()->endParameterGesture(p, "route edit");
    ASSERT_EQ(undo().getStepCount(), 1);
    const char* name = nullptr;
    undo().getStepName(0, &name);
    EXPECT_STREQ(name, "route edit");
}

// The whole sound as the host would store it.
std::vector<uint8_t> soundOf(CQuorvel& core)
{
    void* data = nullptr;
    // The core supplies the buffer, so its bytes are copied and a later call cannot change a sound
    // kept for comparison. A size of zero or less gives an empty vector.
    const int32_t size = core.getChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

TEST_F(CQuorvelEditorGestures, ADragCutShortByTheWindowClosingLeavesNothingOpenForTheNextEdit)
{
    // Kept separately, because the parameter belongs to the core and outlives the knob that is
    // about to be deleted.
    Ostra::IPluginParameter* held = parameterOf(a);
    world->press(20, 310);
    world->move(20, 270);  // 40 up: +0.2
    fake->pump();
    ASSERT_EQ(editor()->getGestureDepth(), 1);
    world->reopen();  // the knobs go with the old window; a close clears the history
    // Tells TearDown that there are no knobs left to unbind.
    a = b = nullptr;
    EXPECT_EQ(editor()->getGestureDepth(), 0);
    EXPECT_EQ(editor()->getGestureCount(), 0u);
    EXPECT_EQ(count("beginEdit", 0), 1);
    EXPECT_EQ(count("endEdit", 0), 1) << "the host's gesture is closed";
    EXPECT_NEAR(held->getNormalized(), 0.45, 1e-6) << "the drag's value stays";
    EXPECT_EQ(undo().getStepCount(), 0);

    // The next edit is a step of its own, which one undo and one redo take back and forth.
    Ostra::IPluginParameter* next = world->core().getParameter(1);
    // The whole sound is compared, not just the edited parameter, so a leftover of the interrupted
    // drag in the new step would show.
    const std::vector<uint8_t> before = soundOf(world->core());
    world->host.calls.clear();
    edit(next, 0.6);
    const std::vector<uint8_t> after = soundOf(world->core());
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(count("beginEdit", 1), 1);
    EXPECT_EQ(count("endEdit", 1), 1);
    undo().undoToStep(0);
    EXPECT_TRUE(soundOf(world->core()) == before);
    undo().applyStep(0);
    EXPECT_TRUE(soundOf(world->core()) == after);
}

TEST_F(CQuorvelEditorGestures, AnEffectReplacedDuringADragLetsGoOfItsParameter)
{
    CFXManager* effects = world->core().getFXManager();
    // Bus 2, slot 3. The history is cleared after such calls so that only the edits made by the
    // test are counted.
    effects->assignEffect(2, 3, kClipperEffect);
    undo().clear();
    const auto firstAutomatable = [&] {
        CInsertFX* effect = effects->getEffect(2, 3);
        for (int32_t i = 0; effect && i < effect->getParameterCount(); ++i)
            if (effect->getProperty(i) && effect->getProperty(i)->isAutomatable())
                return effect->getProperty(i);
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        // Null means there is no effect, or none of its parameters can be automated.
        return static_cast<Ostra::ParameterProperty*>(nullptr);
    };
    struct Case {
        const char* name;
        bool removed;  // else built again in its place
    };
    for (const Case& row : {Case{"replaced", false}, Case{"removed", true}}) {
        SCOPED_TRACE(row.name);
        // Builds the effect again if an earlier round has removed it.
        if (!effects->getEffect(2, 3))
            effects->assignEffect(2, 3, kClipperEffect);
        undo().clear();
        Ostra::ParameterProperty* property = firstAutomatable();
        ASSERT_NE(property, nullptr);
        Ostra::IPluginParameter* core = world->core().getParameter(1);
        // The effect's knob and a core knob are held; the effect goes under the first.
        editor()->beginEdit(property);
        // Moves to the far side of the middle, so the value changes whatever the effect's default
        // is.
        property->setNormalized(property->getNormalized() < 0.5 ? 0.9 : 0.1, 4);
        // The effect's gesture is the outer one and stays open. Its own end is not sent, so the
        // editor has to drop it when the effect goes.
        editor()->beginEdit(core);
        core->setNormalized(0.7, 4);
        ASSERT_EQ(editor()->getGestureDepth(), 2);
        if (row.removed)
            effects->removeEffect(2, 3);
        else
            effects->assignEffect(2, 3, kClipperEffect);
        // From here on `property` points to a deleted object and is not used again.
        undo().clear();
        // The core knob's end closes the outermost gesture: one step, of the core parameter only.
        editor()->endEdit(core);
        EXPECT_EQ(editor()->getGestureDepth(), 0);
        EXPECT_EQ(editor()->getGestureCount(), 0u);
        ASSERT_EQ(undo().getStepCount(), 1);
        const char* name = nullptr;
        undo().getStepName(0, &name);
        EXPECT_EQ(std::string(name), "param. change: " + std::string(core->getName()->get()));
        // A later edit makes its own step.
        edit(core, 0.2);
        // If a trace of the deleted parameter were still open, this edit would not return the
        // depth to 0 and no second step would appear.
        EXPECT_EQ(undo().getStepCount(), 2);
    }
}

// A menu that sets its parameter from its select callback, as the rate-mode menu does.
class CallbackSetMenu : public Merra::CCustomOptionMenu {
public:
    using CCustomOptionMenu::CCustomOptionMenu;
    // Empty, so the control does not write its value itself and the select callback is the only
    // place where the parameter changes.
    void valueChanged() override {}
};

TEST_F(CQuorvelEditorGestures, AMenuThatSetsItsParameterInItsCallbackMakesOneStepPerChoice)
{
    auto* menu = new CallbackSetMenu(Merra::CRect(100, 300, 160, 320), nullptr, nullptr, nullptr, 0);
    for (const char* entry : {"A", "B", "C", "D"})
        menu->addEntry(entry);
    frame()->addView(menu);
    Ostra::IPluginParameter* bound = world->core().getParameter(3);
    menu->setParameter(bound);
    menu->setSelectCallback([menu, bound](Merra::CMenuItem*) {
        // Four entries spread over the range: index 0, 1, 2 and 3 give 0, 1/3, 2/3 and 1.
        bound->setNormalized(double(menu->getCurrentIndex(false)) / 3.0, 4);
    });
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a wheel step",
         [&] {
             // Button 5 is a wheel step down in X, sent here at the centre of the menu.
             world->send(gui::RawInput::kButtonPress, 130, 310, 0, 5);
             world->send(gui::RawInput::kButtonRelease, 130, 310, 0, 5);
             fake->pump();
         }},
        {"a choice from the pop-up", [&] { menu->choose(2, nullptr); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Both cases start from entry 0 with the parameter at 0, so any choice that works leaves a
        // value above 0.
        menu->setCurrent(0, false);
        bound->setNormalized(0.0, 2);
        undo().clear();
        world->host.calls.clear();
        const std::vector<uint8_t> start = soundOf(world->core());
        row.act();
        ASSERT_GT(bound->getNormalized(), 0.0) << "the callback set the value";
        ASSERT_EQ(undo().getStepCount(), 1);
        // The callback's change has to fall inside the gesture of the choice: one begin and one
        // end, not a second pair from the callback.
        EXPECT_EQ(count("beginEdit", bound->hostIndex), 1);
        EXPECT_EQ(count("endEdit", bound->hostIndex), 1);
        const std::vector<uint8_t> after = soundOf(world->core());
        undo().undoToStep(0);
        EXPECT_EQ(bound->getNormalized(), 0.0);
        EXPECT_TRUE(soundOf(world->core()) == start);
        undo().applyStep(0);
        EXPECT_TRUE(soundOf(world->core()) == after);
    }
    // Unbound before the view is removed and deleted, so the parameter is not left with a listener
    // that no longer exists.
    menu->setParameter(nullptr);
    frame()->removeView(menu, true);
}

TEST_F(CQuorvelEditorGestures, AValueHeldInDoublePrecisionLetGoAtItsStartIsNoChange)
{
    // 0.1 has no exact single-precision form: the start is kept as a float.
    viewtree::FakeParameter held("Mix");
    // As a float, 0.1 becomes about 0.1000000015. Compared with the double it would look changed,
    // so both ends have to be compared in single precision.
    held.value = 0.1;
    // An index of its own, so the recorded calls can be told apart from those of the knobs.
    held.hostIndex = 40;
    editor()->beginEdit(&held);
    held.value = 0.3;
    held.value = 0.1;
    editor()->endEdit(&held);
    EXPECT_EQ(undo().getStepCount(), 0);
    EXPECT_EQ(count("beginEdit", 40), 1);
    EXPECT_EQ(count("endEdit", 40), 1);
}

TEST_F(CQuorvelEditorGestures, AnEffectParameterIsFoundAgainByItsPlace)
{
    CFXManager* effects = world->core().getFXManager();
    effects->assignEffect(2, 3, kClipperEffect);
    undo().clear();
    CInsertFX* effect = effects->getEffect(2, 3);
    ASSERT_NE(effect, nullptr);
    Ostra::ParameterProperty* property = nullptr;
    for (int32_t i = 0; i < effect->getParameterCount() && !property; ++i)
        if (effect->getProperty(i) && effect->getProperty(i)->isAutomatable())
            property = effect->getProperty(i);
    ASSERT_NE(property, nullptr);
    ASSERT_EQ(property->ownerCode, 0x705F6678);
    const double start = property->getNormalized();
    // Always at least 0.4 from the start, so the edit cannot be mistaken for no change.
    const double end = start < 0.5 ? 0.9 : 0.1;
    edit(property, end);
    ASSERT_EQ(seen.blocks.size(), 1u);
    const uint8_t* entry = seen.blocks[0].data() + 8;
    EXPECT_EQ(readAt<uint64_t>(entry, 0), 0u) << "no pointer for an effect's parameter";
    EXPECT_STREQ(reinterpret_cast<const char*>(entry + 8), property->getInternalNameText());
    // Bus, slot and effect number take the place of the address, so the entry can still be
    // resolved after the effect object has been replaced.
    EXPECT_EQ(readAt<int32_t>(entry, 136), 2);
    EXPECT_EQ(readAt<int32_t>(entry, 140), 3);
    EXPECT_EQ(readAt<int32_t>(entry, 144), kClipperEffect);

    // The effect is rebuilt in between: undo and redo reach the new object's parameter.
    const std::string key = property->getInternalNameText();
    const auto current = [&] {
        // Looked up afresh on each call, as the object changes during the test. -1 lies outside
        // the normalized range and marks a parameter that was not found.
        Ostra::ParameterProperty* now = effects->getEffectParameter(2, 3, kClipperEffect, key.c_str());
        return now ? now->getNormalized() : -1.0;
    };
    effects->assignEffect(2, 3, kClipperEffect);
    ASSERT_NE(effects->getEffect(2, 3), effect);
    // Neither 0.9 nor 0.1, so redo has to write a value to reach the end.
    effects->getEffectParameter(2, 3, kClipperEffect, key.c_str())->setNormalized(0.5, 4);
    ASSERT_EQ(undo().getStepCount(), 1);
    undo().undoToStep(0);
    EXPECT_NEAR(current(), start, 1e-6);
    undo().applyStep(0);
    EXPECT_NEAR(current(), end, 1e-6);

    // Gone: the entry is skipped.
    effects->removeEffect(2, 3);
    // Undo and redo must neither fail nor bring the removed effect back.
    undo().undoToStep(0);
    EXPECT_EQ(effects->getEffect(2, 3), nullptr);
    undo().applyStep(0);
    EXPECT_EQ(effects->getEffect(2, 3), nullptr);
}

TEST_F(CQuorvelEditorGestures, AStepSpilledToAFileAppliesTheSame)
{
    ASSERT_FALSE(undo().getTempFolder().empty()) << "the spill folder exists";
    // 153 entries are 102,824 bytes, beyond the size kept in memory.
    constexpr int32_t kParameters = 153;
    std::vector<Ostra::IPluginParameter*> parameters;
    for (int32_t i = 0; i < kParameters; ++i)
        parameters.push_back(world->core().getParameter(i + 2));
    std::vector<double> starts;
    for (Ostra::IPluginParameter* p : parameters) {
        starts.push_back(p->getNormalized());
        // All gestures are opened before any is closed. They nest 153 deep, and only the last end
        // makes a step, which holds all of them.
        editor()->beginEdit(p);
    }
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setNormalized(starts[i] < 0.5 ? 0.875 : 0.125, 4);
    // A change meeting a timer's short hold of the processing lock waits for the next block.
    enginetest::HostBlocks(64).process(world->core(), 64);
    std::vector<double> ends;
    for (Ostra::IPluginParameter* p : parameters) {
        // Read just before the end, so this is the value the editor stores and not merely the one
        // that was requested.
        ends.push_back(p->getNormalized());
        editor()->endEdit(p);
    }
    ASSERT_EQ(seen.blocks.size(), 1u);
    ASSERT_EQ(seen.blocks[0].size(), size_t(8 + 672 * kParameters));
    ASSERT_EQ(undo().getStepCount(), 1);
    size_t spilled = 0;
    // Only files at least as large as the block count, which leaves out smaller ones in the same
    // folder.
    for (const auto& file : std::filesystem::directory_iterator(undo().getTempFolder()))
        spilled += file.is_regular_file() && file.file_size() >= seen.blocks[0].size() ? 1 : 0;
    EXPECT_EQ(spilled, 1u) << "the block lives in a file";

    // The step's own sets can meet a timer's hold of the processing lock as well.
    undo().undoToStep(0);
    enginetest::HostBlocks(64).process(world->core(), 64);
    for (size_t i = 0; i < parameters.size(); ++i)
        ASSERT_NEAR(parameters[i]->getNormalized(), starts[i], 1e-6) << i;
    undo().applyStep(0);
    enginetest::HostBlocks(64).process(world->core(), 64);
    for (size_t i = 0; i < parameters.size(); ++i)
        ASSERT_NEAR(parameters[i]->getNormalized(), ends[i], 1e-6) << i;
}

TEST_F(CQuorvelEditorGestures, AForgedBlockChangesNothing)
{
    Ostra::IPluginParameter* own = parameterOf(a);
    // A parameter object of no instance, gone before the step is applied: using its address
    // would be a use after free.
    auto stranger = std::make_unique<viewtree::FakeParameter>();
    // The address is kept as a number only, since the object is deleted on the next line.
    const uint64_t strangerAddress = reinterpret_cast<uint64_t>(stranger.get());
    stranger.reset();

    struct Forgery {
        const char* name;
        int32_t count;
        // Passed to the history separately from the allocation, so a row can claim less than was
        // written.
        int32_t size;  // of the block handed to the history
        uint64_t pointer;
        int32_t bus;
        bool unterminatedName;
    };
    // A true block with one entry is 8 + 672 = 680 bytes. A count of 2 would need 1352, so reading
    // its second entry would run past the end.
    const Forgery forgeries[] = {
        {"no entries", 0, 8 + 672, reinterpret_cast<uint64_t>(own), 0, false},
        {"a negative count", -3, 8 + 672, reinterpret_cast<uint64_t>(own), 0, false},
        {"a count beyond the block", 2, 8 + 672, reinterpret_cast<uint64_t>(own), 0, false},
        {"a block shorter than its header", 1, 4, reinterpret_cast<uint64_t>(own), 0, false},
        {"an address of no parameter here", 1, 8 + 672, strangerAddress, 0, false},
        {"an effect place outside the buses", 1, 8 + 672, 0, 99, false},
        {"an effect name without its end", 1, 8 + 672, 0, 0, true},
    };
    for (const Forgery& forgery : forgeries) {
        SCOPED_TRACE(forgery.name);
        // Every row carries 0.9 and 0.8 as its values, so finding 0.25 afterwards shows that
        // neither undo nor redo wrote anything.
        own->setNormalized(0.25, 2);
        // A full block is allocated even for the row that declares only 4 bytes, so the writes
        // below stay inside it. The block is handed to the history with the step and is not freed
        // here.
        auto* block = static_cast<uint8_t*>(CUndoManager::allocBuffer(editor(), 8 + 672));
        std::memcpy(block, &forgery.count, 4);
        uint8_t* entry = block + 8;
        std::memcpy(entry, &forgery.pointer, 8);
        if (forgery.unterminatedName)
            std::memset(entry + 8, 'x', 128);
        else
            std::strcpy(reinterpret_cast<char*>(entry + 8), internalNameOf(own).c_str());
        std::memcpy(entry + 136, &forgery.bus, 4);
        const float start = 0.9f, end = 0.8f;
        std::memcpy(entry + 148, &start, 4);
        std::memcpy(entry + 152, &end, 4);
        undo().clear();
        ASSERT_NE(CUndoManager::createStep(editor(), kStepTag, block, forgery.size, "forged"), nullptr);
        undo().undoToStep(0);
        undo().applyStep(0);
        EXPECT_EQ(own->getNormalized(), 0.25);
    }
    // The same block with a true count and address applies.
    auto* block = static_cast<uint8_t*>(CUndoManager::allocBuffer(editor(), 8 + 672));
    const int32_t one = 1;
    const uint64_t address = reinterpret_cast<uint64_t>(own);
    // Both values have an exact binary form, so the result can be compared exactly.
    const float start = 0.5f, end = 0.625f;
    std::memcpy(block, &one, 4);
    std::memcpy(block + 8, &address, 8);
    std::memcpy(block + 8 + 148, &start, 4);
    std::memcpy(block + 8 + 152, &end, 4);
    undo().clear();
    // Without this step the rows above could pass merely because such blocks are not applied at
    // all.
    ASSERT_NE(CUndoManager::createStep(editor(), kStepTag, block, 8 + 672, "true"), nullptr);
    undo().undoToStep(0);
    EXPECT_EQ(float(own->getNormalized()), 0.5f);
}

TEST_F(CQuorvelEditorGestures, EnvelopeAndShaperParametersShowTheirPopUps)
{
    // The editor built both pop-ups, hidden: nothing is bound yet.
    Merra::CAnalogEnvelopePreview* envelope = editor()->pages.envelopePopUp;
    Merra::CShaperEQPlot* shaper = editor()->pages.shaperPopUp;
    ASSERT_NE(envelope, nullptr);
    ASSERT_NE(shaper, nullptr);
    EXPECT_FALSE(envelope->isVisible());
    EXPECT_FALSE(shaper->isVisible());
    CQuorvelParam* attack = world->core().getModuleParam(kParamKindAnalogEnvelope, 0, 0);
    CQuorvelParam* drive = world->core().getModuleParam(kParamKindShaper, 0, 0);
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(drive, nullptr);

    editor()->beginEdit(attack);
    EXPECT_TRUE(envelope->isVisible());
    EXPECT_EQ(envelope->getShownParameter(), attack);
    // Each pop-up answers only to its own kind of parameter, so the other one stays hidden.
    EXPECT_FALSE(shaper->isVisible());
    editor()->endEdit(attack);
    EXPECT_FALSE(envelope->isShown()) << "fading after the end's message, which the pop-up answers";

    editor()->beginEdit(drive);
    EXPECT_TRUE(shaper->isVisible());
    EXPECT_EQ(shaper->getShownParameter(), drive);
    editor()->endEdit(drive);
    EXPECT_FALSE(shaper->isShown());

    // An analogue envelope's shaper page shows no shaper pop-up.
    drive->setOwnerKind(kParamKindAnalogEnvelope);
    editor()->beginEdit(drive);
    EXPECT_FALSE(shaper->isShown());
    editor()->endEdit(drive);
    drive->setOwnerKind(-1);

    // Without the pop-ups the end still sends its message.
    editor()->pages.envelopePopUp = nullptr;
    frame()->removeView(envelope, true);
    editor()->beginEdit(attack);
    editor()->endEdit(attack);
    EXPECT_EQ(heard(Notify::HideEnvelopePopUp), 1);
}

}  // namespace quorveleditorgesturestest
