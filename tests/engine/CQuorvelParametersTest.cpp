// The core's host parameters: the parameter set and its host indexes, the lookups by module,
// the host texts, and the way a change travels (automate, its module's setter, the editor).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/parameters/CSlotGainParam.h"
#include "source/engine/parameters/HostIdentifierTable.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CModHandler.h"
#include "CoreProcessTestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"
#include "support/engine/DispatcherCalls.h"
#include "support/engine/ProcessingLockHolder.h"

namespace {

// The host side: every automate call, with how often the watched setter had run by then.
struct RecordingHost : Ostra::OstraCallback {
    struct Call {
        int32_t index;
        float value;
        int32_t setterCallsSeen;
    };
    std::vector<Call> automations;
    std::function<int32_t()> setterCalls = [] { return 0; };

    void automate(int32_t hostIndex, float normalized) override
    {
        automations.push_back({hostIndex, normalized, setterCalls()});
    }
};

struct CoreFixture : testing::Test {
    RecordingHost host;
    std::unique_ptr<CQuorvel> core = std::make_unique<CQuorvel>(&host);

    CModuleDispatcher& dispatcher() { return *core->getDispatcher(); }
    CQuorvelParam* param(int32_t kind, int32_t instance, int32_t index)
    {
        return core->getModuleParam(kind, instance, index);
    }
    std::string text(Ostra::IPluginParameter* p, double normalized)
    {
        char storage[kParamTextCapacity];
        Core::CString out(storage, sizeof storage);
        p->getDisplayText(normalized, &out);
        return out.c_str();
    }
};

using CQuorvelParametersTest = CoreFixture;

// Setters as the dispatcher logs them.
const char* const kSetterNames[] = {"setArpParam",   "setDrumSequencerParam", "setPitchParam",
                                    "setDrumKitParam", "setFilterParam",      "setAmpParam",
                                    "setAnalogEnvelopeParam", "setLFOParam",  "setShaperParam",
                                    "setModEnvelopeParam", "setMixerParameter", "setTranceGateParam",
                                    "setMasterFilterParam", "setShuffle"};

TEST_F(CQuorvelParametersTest, TheParameterSetAndItsHostIndexes)
{
    ASSERT_EQ(core->getNumCreatedParameters(), 2009);
    ASSERT_EQ(core->getNumParameters(), 1511);

    // Creation order: groups by kind, instances ascending, rows in table order.
    const int32_t groupOrder[] = {3, 6, 5, 7, 10, 0, 2, 8, 9, 1, 12, 11, 13, 14, 4};
    std::vector<int32_t> kindsSeen;
    int32_t automatable = 0;
    for (int32_t i = 0; i < core->getNumCreatedParameters(); ++i) {
        CQuorvelParam* p = core->getCreatedParameter(i);
        if (kindsSeen.empty() || kindsSeen.back() != p->getKind())
            kindsSeen.push_back(p->getKind());
        if (p->getFlags() & Ostra::IPluginParameter::kFlagAutomatable)
            ++automatable;
        else
            EXPECT_EQ(p->hostIndex, -1) << p->getInternalName()->get();
    }
    EXPECT_EQ(kindsSeen, std::vector<int32_t>(std::begin(groupOrder), std::end(groupOrder)));
    EXPECT_EQ(automatable, 1511);

    // Every listed identifier is exactly one automatable parameter, at its position.
    std::map<std::string, int32_t> seen;
    for (int32_t h = 0; h < kNumHostIdentifiers; ++h) {
        Ostra::IPluginParameter* p = core->getParameter(h);
        ASSERT_NE(p, nullptr) << h;
        EXPECT_STREQ(p->getInternalName()->get(), getHostIdentifier(h)) << h;
        EXPECT_EQ(p->hostIndex, h);
        ++seen[p->getInternalName()->get()];
    }
    EXPECT_EQ(seen.size(), size_t(kNumHostIdentifiers)) << "no identifier twice";

    const std::pair<int32_t, const char*> spots[] = {
        {0, "OSC_ 0_Volume"},       {727, "OSC_ 7_WTOFFSET"},         {1080, "SEQ_Enabled"},
        {1081, "SEQ_(null)_Length"}, {1082, "SEQ_(null)_Speed"},     {1083, "SEQ_(null)_null_Velocity"},
        {1164, "MixMasterVolume"},  {1172, "GlobalShuffle"},          {1178, "DRUM_C_transpose"},
        {1473, "OSC_ 7_GranularTransient"}, {1510, "MasterFLT_Keytrack"},
    };
    for (const auto& [index, name] : spots)
        EXPECT_STREQ(core->getParameter(index)->getInternalName()->get(), name) << index;
    EXPECT_EQ(param(5, 0, 0)->hostIndex, -1) << "FLT_ 0_Type is not automatable";
    EXPECT_STREQ(param(5, 0, 0)->getInternalName()->get(), "FLT_ 0_Type");
    EXPECT_EQ(core->getParameter(1511), nullptr);
    EXPECT_EQ(core->getParameter(-1), nullptr);
}

// The host-index list answers a whole identifier only, at its first position.
TEST(HostIdentifiers, EachIsFoundAtItsPositionAndNothingElseIs)
{
    for (int32_t h = 0; h < kNumHostIdentifiers; ++h) {
        const char* identifier = getHostIdentifier(h);
        ASSERT_NE(identifier, nullptr) << h;
        EXPECT_EQ(findHostIdentifier(identifier), h) << identifier;
        const std::string copy = identifier;  // by its bytes, not where it is kept
        EXPECT_EQ(findHostIdentifier(copy.c_str()), h) << identifier;
    }
    EXPECT_EQ(getHostIdentifier(-1), nullptr);
    EXPECT_EQ(getHostIdentifier(kNumHostIdentifiers), nullptr);
    const char* const misses[] = {
        "",                       // empty
        "OSC_ 0_Volum",           // a listed one cut short
        "OSC_ 0_VolumeX",         // one listed with a tail
        "osc_ 0_volume",          // letters of another case
        "OSC_0_Volume",           // without the instance's blank
        "FLT_ 0_Type",            // a parameter the host is not shown
        "DRUM_C_transpose ",      // a trailing blank
        " MasterFLT_Keytrack",    // a leading blank
        "\xff",                   // above every listed byte
    };
    for (const char* miss : misses)
        EXPECT_EQ(findHostIdentifier(miss), -1) << '"' << miss << '"';
    EXPECT_EQ(findHostIdentifier(nullptr), -1);
}

TEST_F(CQuorvelParametersTest, LookupsByModuleAndValueCells)
{
    CQuorvelParam* lastDrum = param(4, 11, 9);
    ASSERT_NE(lastDrum, nullptr);
    EXPECT_STREQ(lastDrum->getInternalName()->get(), "DRUM_B_gain");
    EXPECT_STREQ(lastDrum->getName()->get(), "DRM B Gain");
    EXPECT_EQ(lastDrum->getDrumSlot(), 11);
    EXPECT_EQ(lastDrum->getValueCell(), &core->getPresetHolder()->drumKitParams[11][9]);
    EXPECT_STREQ(param(4, 1, 0)->getInternalName()->get(), "DRUM_C#_transpose");

    struct Outside {
        int32_t kind, instance, index;
    };
    for (const Outside& o : {Outside{16, 0, 0}, Outside{-1, 0, 0}, Outside{3, 12, 0}, Outside{3, -1, 0},
                             Outside{3, 0, 161}, Outside{3, 0, -1}, Outside{4, 0, 10}, Outside{4, 12, 0}})
        EXPECT_EQ(core->getModuleParameter(o.kind, o.instance, o.index), nullptr)
            << o.kind << " " << o.instance << " " << o.index;
    EXPECT_EQ(core->getModuleParameter(4, 11, 9), lastDrum);
    // Every parameter made is the one its kind, instance and index find, and no two share them.
    for (int32_t i = 0; i < core->getNumCreatedParameters(); ++i) {
        CQuorvelParam* made = core->getCreatedParameter(i);
        const int32_t instance = made->getKind() == 4 ? made->getDrumSlot() : made->getInstance();
        ASSERT_EQ(param(made->getKind(), instance, made->getIndex()), made)
            << i << " " << made->getInternalName()->get();
    }

    // Cells: the holder's tables, the spare cell outside them, the effect slot's gain field.
    CQuorvelPreset* p = core->getPresetHolder();
    EXPECT_EQ(core->getParameterValueCell(3, 7, 160), &p->oscParams[7][160]);
    EXPECT_EQ(core->getParameterValueCell(11, 5, 2), &p->mixerParams[2]) << "one instance: the instance is ignored";
    EXPECT_EQ(core->getParameterValueCell(14, 0, 5), &p->globalParams[5]);
    float* spare = core->getParameterValueCell(99, 0, 0);
    EXPECT_EQ(core->getParameterValueCell(3, 8, 0), spare);
    EXPECT_EQ(core->getParameterValueCell(6, 0, 8), spare);
    EXPECT_EQ(core->getParameterValueCell(15, 8, 0), spare);
    EXPECT_EQ(core->getParameterValueCell(15, 2, 3), dispatcher().getFXManager()->getSlotGainCell(2, 3));
    EXPECT_EQ(param(6, 2, 0)->getValueCell(), &p->ampParams[2][0]);
}

TEST_F(CQuorvelParametersTest, HostTexts)
{
    EXPECT_EQ(text(param(14, 0, 0), 0.5), "50.00%");
    CQuorvelParam* eq1 = param(9, 0, 2);
    CQuorvelParam* eq2 = param(9, 0, 5);
    EXPECT_EQ(text(eq1, eq1->getDefaultNormalized()), "40Hz");
    EXPECT_EQ(text(eq2, eq2->getDefaultNormalized()), "59Hz");

    // The cubic law: normalised 0.5 is an eighth of the range.
    CQuorvelParam* vibrato = param(3, 0, 43);
    ASSERT_STREQ(vibrato->getInternalName()->get(), "OSC_ 0_SuperVibFreq");
    EXPECT_NE(vibrato->getFlags() & Ostra::IPluginParameter::kFlagCubicLaw, 0);
    const param_descriptor_t& row = OscillatorParameterTable[43];
    const float plain = row.minValue + 0.125f * (row.maxValue - row.minValue);
    EXPECT_NEAR(vibrato->fromNormalized(0.5), plain, 1e-5);
    char expected[kParamTextCapacity] = {};
    row.displayCallback(expected, vibrato, plain, kParamDisplayUnit);
    EXPECT_EQ(text(vibrato, 0.5), expected);
}

// One change per kind: automate first (the setter not yet run), then its own setter alone, then
// the open editor's refresh (the setter run by then).
TEST_F(CQuorvelParametersTest, AChangeReachesTheHostItsOwnSetterAndTheEditorInThatOrder)
{
    struct Case {
        int32_t kind, instance, index;
        const char* setter;  // null: the oscillators' application
        int32_t loggedInstance;
    };
    const Case cases[] = {
        {0, 3, 2, "setArpParam", 3},         {1, 0, 3, "setDrumSequencerParam", 0},
        {2, 5, 1, "setPitchParam", 5},       {3, 2, 0, nullptr, 2},
        {4, 5, 1, "setDrumKitParam", 5},     {5, 1, 1, "setFilterParam", 1},
        {6, 3, 0, "setAmpParam", 3},         {7, 6, 5, "setAnalogEnvelopeParam", 6},
        {8, 2, 4, "setLFOParam", 2},         {9, 1, 2, "setShaperParam", 1},
        {10, 7, 2, "setModEnvelopeParam", 7}, {11, 0, 1, "setMixerParameter", 0},
        {12, 4, 7, "setTranceGateParam", 4}, {13, 0, 1, "setMasterFilterParam", 0},
        {14, 0, 0, "setShuffle", 500000},
    };
    struct Watch {
        const Case* current = nullptr;
        CModuleDispatcher* dispatcher = nullptr;
        int32_t oscillatorApplications = 0;
        std::vector<int32_t> refreshSeen;
        int32_t calls() const
        {
            return current->setter ? testsupport::dispatcherCalls(*dispatcher).count(current->setter) : oscillatorApplications;
        }
    } watch;
    watch.dispatcher = &dispatcher();
    host.setterCalls = [&] { return watch.calls(); };
    testsupport::OscillatorRowObserver observer(
        [&watch](int32_t, int32_t, voice_t* const*, int32_t) { ++watch.oscillatorApplications; });
    CQuorvelEditor* editor = core->getQuorvelEditor();
    editor->setRefreshObserver(
        [](void* context, Ostra::IPluginParameter*) {
            auto* w = static_cast<Watch*>(context);
            w->refreshSeen.push_back(w->calls());
        },
        &watch);
    int marker = 0;
    editor->open(&marker);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind));
        watch.current = &c;
        CQuorvelParam* p = param(c.kind, c.instance, c.index);
        ASSERT_NE(p, nullptr);
        ASSERT_GE(p->hostIndex, 0);
        std::map<std::string, int32_t> before;
        for (const char* name : kSetterNames)
            before[name] = testsupport::dispatcherCalls(dispatcher()).count(name);
        const int32_t applicationsBefore = watch.oscillatorApplications;
        host.automations.clear();
        watch.refreshSeen.clear();
        const int32_t callsBefore = watch.calls();

        p->setNormalized(0.5, 0);

        ASSERT_EQ(host.automations.size(), 1u);
        EXPECT_EQ(host.automations[0].index, p->hostIndex);
        EXPECT_FLOAT_EQ(host.automations[0].value, 0.5f);
        EXPECT_EQ(host.automations[0].setterCallsSeen, callsBefore) << "automate comes first";
        EXPECT_EQ(watch.calls(), callsBefore + 1);
        if (c.setter) {
            EXPECT_EQ(testsupport::dispatcherCalls(dispatcher()).lastArgument(c.setter), c.loggedInstance);
            EXPECT_EQ(watch.oscillatorApplications, applicationsBefore);
        }
        for (const char* name : kSetterNames) {
            if (!c.setter || std::strcmp(name, c.setter) != 0) {
                EXPECT_EQ(testsupport::dispatcherCalls(dispatcher()).count(name), before[name]) << name << " was not asked";
            }
        }
        ASSERT_EQ(watch.refreshSeen.size(), 1u);
        EXPECT_EQ(watch.refreshSeen[0], callsBefore + 1) << "the editor refreshes last";
        EXPECT_EQ(editor->getLastRefreshedParameter(), p);
    }
    editor->close();
    editor->setRefreshObserver(nullptr, nullptr);

    // A closed editor is not asked.
    const int32_t refreshes = testsupport::editorCalls(*editor).count("parameterChanged");
    param(6, 0, 0)->setNormalized(0.4, 0);
    EXPECT_EQ(testsupport::editorCalls(*editor).count("parameterChanged"), refreshes);
}

// Views read the value cell, which only the render and a load write. A move that waits for the
// next block, beside a render or because another thread holds the engine, tells the editor when
// it is applied: told before, a view would read the value before and set a dragged dial back.
TEST_F(CQuorvelParametersTest, TheEditorHearsOfAChangeOnceItsCellHoldsTheValue)
{
    struct Seen {
        Ostra::IPluginParameter* watched = nullptr;
        std::vector<double> values;
    } seen;
    CQuorvelParam* knob = param(6, 0, 0);
    ASSERT_NE(knob, nullptr);
    seen.watched = knob;
    CQuorvelEditor* editor = core->getQuorvelEditor();
    editor->setRefreshObserver(
        [](void* context, Ostra::IPluginParameter* parameter) {
            auto* s = static_cast<Seen*>(context);
            if (parameter == s->watched)
                s->values.push_back(parameter->getNormalized());
        },
        &seen);
    int marker = 0;
    editor->open(&marker);
    enginetest::HostBlocks blocks(64);
    {
        SCOPED_TRACE("while another thread holds the engine");
        enginetest::ProcessingLockHolder holder(*core);
        knob->setNormalized(0.25, 0);
        EXPECT_NE(knob->getNormalized(), 0.25) << "the change waits with its value";
        EXPECT_TRUE(seen.values.empty()) << "the editor is not told before the cell holds the value";
        holder.release();
        blocks.process(*core, 64);
        EXPECT_EQ(knob->getNormalized(), 0.25);
        EXPECT_EQ(seen.values, std::vector<double>{0.25}) << "told once it is applied";
    }
    {
        SCOPED_TRACE("while the host renders");
        seen.values.clear();
        std::thread dial([&] { knob->setNormalized(0.5, 0); });
        dial.join();
        EXPECT_EQ(knob->getNormalized(), 0.25) << "the change waits for the next block";
        EXPECT_TRUE(seen.values.empty()) << "the editor is not told before the cell holds the value";
        blocks.process(*core, 64);
        EXPECT_EQ(knob->getNormalized(), 0.5);
        EXPECT_EQ(seen.values, std::vector<double>{0.5}) << "told once it is applied";
    }
    editor->close();
    editor->setRefreshObserver(nullptr, nullptr);
}

TEST_F(CQuorvelParametersTest, TheBuildAppliedEveryModulesRows)
{
    struct Expected {
        const char* setter;
        int32_t rows;
        bool reappliedAfterALoad;
        int32_t hostSetsPerLoad = 0;
    };
    const Expected expected[] = {
        // Each arpeggiator's state load sets Pattern Length, Octaves, Speed, Gate and Mode from
        // its chunk through the host parameters, then gives the host its Mode once more.
        {"setArpParam", 8 * 14, true, 8 * 6},   {"setPitchParam", 8 * 13, true},         {"setDrumKitParam", 12 * 10, false},
        {"setFilterParam", 4 * 12, true}, {"setAmpParam", 4 * 8, true},           {"setAnalogEnvelopeParam", 8 * 8, true},
        {"setLFOParam", 4 * 15, true},   {"setShaperParam", 4 * 8, true},         {"setModEnvelopeParam", 8 * 5, false},
        {"setTranceGateParam", 8 * 11, false}, {"setMasterFilterParam", 8, false},
    };
    // The init preset's load at construction re-applies the preset state once more per refresh.
    const int32_t refreshes = testsupport::dispatcherCalls(dispatcher()).count("applyPresetState");
    for (const Expected& e : expected)
        EXPECT_EQ(testsupport::dispatcherCalls(dispatcher()).count(e.setter),
                  e.rows * (1 + (e.reappliedAfterALoad ? refreshes : 0)) + e.hostSetsPerLoad * refreshes)
            << e.setter;
}

TEST_F(CQuorvelParametersTest, OscillatorChangesWaitForTheOscillatorParameterLock)
{
    std::atomic<int32_t> applied{0};
    testsupport::OscillatorRowObserver observer([&applied](int32_t, int32_t, voice_t* const*, int32_t) { applied.fetch_add(1); });
    Core::Threads::lock(*core->getOscillatorParameterLock());
    std::thread writer([&] { param(3, 1, 2)->setNormalized(0.25, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(applied.load(), 0) << "held off while the lock is taken";
    Core::Threads::unlock(*core->getOscillatorParameterLock());
    writer.join();
    EXPECT_EQ(applied.load(), 1);
}

TEST_F(CQuorvelParametersTest, SlotGainsLiveInTheEffectSlot)
{
    CFXManager* effects = dispatcher().getFXManager();
    CSlotGainParam gain(effects, 2, 3, core.get());
    EXPECT_STREQ(gain.getInternalName()->get(), "FX_ 2_GAIN");
    EXPECT_EQ(gain.getKind(), kParamKindSlotGain);
    EXPECT_DOUBLE_EQ(gain.getNormalized(), 0.5) << "a slot starts at 0 dB; the parameter leaves it";
    const int32_t refreshes = testsupport::editorCalls(*core->getQuorvelEditor()).count("parameterChanged");
    host.automations.clear();
    gain.setNormalized(0.25, 0);
    EXPECT_FLOAT_EQ(effects->getSlotGain(2, 3), 0.25f);
    EXPECT_DOUBLE_EQ(gain.getNormalized(), 0.25);
    EXPECT_FLOAT_EQ(effects->getSlotGain(2, 2), 0.5f);
    EXPECT_TRUE(host.automations.empty()) << "the core's parameter entry is not called";
    EXPECT_EQ(testsupport::editorCalls(*core->getQuorvelEditor()).count("parameterChanged"), refreshes);
    EXPECT_FLOAT_EQ(effects->getSlotGain(8, 0), 0.0f);
    effects->setSlotGain(-1, 0, 1.0f);  // ignored
}

TEST_F(CQuorvelParametersTest, GlobalEffectiveValues)
{
    CQuorvelParam* knob = param(14, 0, 1);
    ASSERT_STREQ(knob->getInternalName()->get(), "Macro1");
    knob->setNormalized(0.5, 0);
    struct Case {
        float modulation, offset, expected;
    };
    for (const Case& c : {Case{0.5f, 0.0f, 0.75f}, Case{0.0f, 0.0f, 0.5f}, Case{-0.5f, 0.0f, 0.25f},
                          Case{0.5f, -0.8f, 0.0f}}) {
        *core->getMacroModulationInput(1) = c.modulation;
        *core->getMacroOffsetInput(1) = c.offset;
        core->applyMacroValue(1);
        EXPECT_FLOAT_EQ(core->getMacroEffectiveValue(1), c.expected) << c.modulation << " " << c.offset;
    }
    *core->getMacroModulationInput(1) = 0.0f;
    *core->getMacroOffsetInput(1) = 0.0f;

    param(14, 0, 0)->setNormalized(0.3, 0);
    EXPECT_FLOAT_EQ(dispatcher().getShuffle(), 0.3f);
}

TEST_F(CQuorvelParametersTest, MacroButtonsExcludeEachOtherOnlyWithTheRadioFlag)
{
    CQuorvelParam* first = param(14, 0, 4);
    CQuorvelParam* second = param(14, 0, 5);
    ASSERT_EQ(second->hostIndex, 1177);

    // Flag off: both stay on.
    first->setNormalized(1.0, 0);
    second->setNormalized(1.0, 0);
    EXPECT_DOUBLE_EQ(first->getNormalized(), 1.0);
    EXPECT_DOUBLE_EQ(second->getNormalized(), 1.0);

    // Switching the flag on with both on clears the second.
    core->applyMacroButtonSpecial(true);
    EXPECT_TRUE(core->getMacroButtonSpecial());
    EXPECT_DOUBLE_EQ(first->getNormalized(), 1.0);
    EXPECT_DOUBLE_EQ(second->getNormalized(), 0.0);

    // Flag on: the second on turns the first off, and the first on turns the second off, which
    // the host is told.
    second->setNormalized(1.0, 0);
    EXPECT_DOUBLE_EQ(first->getNormalized(), 0.0);
    host.automations.clear();
    first->setNormalized(1.0, 0);
    EXPECT_DOUBLE_EQ(second->getNormalized(), 0.0);
    bool secondOff = false;
    for (const auto& call : host.automations)
        secondOff |= call.index == 1177 && call.value == 0.0f;
    EXPECT_TRUE(secondOff);
    EXPECT_FLOAT_EQ(core->getMacroSourceValue(4), 1.0f);
    EXPECT_FLOAT_EQ(core->getMacroSourceValue(5), 0.0f);
}

TEST_F(CQuorvelParametersTest, MacroTargetsAndSources)
{
    CModHandler* matrix = dispatcher().getModHandler();
    mod_target_t* target = matrix->findTargetByName("Macro1");
    ASSERT_NE(target, nullptr);
    // The init preset names the macros, and a named macro shows its name after the number.
    EXPECT_STREQ(target->displayName, "Macro 1: Macro 1");
    EXPECT_EQ(target->moduleKind(), 14);
    EXPECT_EQ(target->moduleIndex(), 0);
    EXPECT_EQ(target->parameterId(), 1);
    EXPECT_EQ(matrix->findTargetEntry(target)->groupName, "Global/Macro");
    for (const char* name : {"GlobalShuffle", "Macro2", "Macro3", "Macro4", "Macro5"})
        EXPECT_NE(matrix->findTargetByName(name), nullptr) << name;

    mod_source_t* source = matrix->findSourceByName("MMX_Macro 0");
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->displayName, "Macro 1: Macro 1");
    EXPECT_EQ(source->moduleKind, 14);
    EXPECT_EQ(source->parameterId, 1);
    ASSERT_NE(matrix->findSourceByName("MMX_Macro 4"), nullptr);
    EXPECT_EQ(matrix->findSourceByName("MMX_Macro 5"), nullptr);
    // A renamed macro's shown name grows in place, up to the whole field.
    const std::string longName(253, 'n');
    core->getPresetHolder()->setMacroName(0, longName.c_str());
    EXPECT_EQ(std::string(target->displayName), ("Macro 1: " + longName).substr(0, 255));
    core->getPresetHolder()->setMacroName(0, "Macro 1");
    EXPECT_STREQ(target->displayName, "Macro 1: Macro 1");

    // A route into the knob moves its effective value; the host hears nothing of it.
    mod_source_t* constant = matrix->findSourceByName("MMX_STATIC_100");
    ASSERT_NE(constant, nullptr);
    param(14, 0, 1)->setNormalized(0.5, 0);
    mod_slot_description_t route{1, 0.5f, 0, 0.0f, 0, constant, target};
    ASSERT_GE(matrix->assignSlotFromRecord(route), 0);
    matrix->rebuildRouteTable();
    host.automations.clear();
    matrix->processBlock(64);
    EXPECT_GT(core->getMacroEffectiveValue(1), 0.5f);
    EXPECT_TRUE(host.automations.empty());

    // The macro source follows the knob's glide through the processing cycle.
    ASSERT_NE(source->values, nullptr);
    matrix->clearAllSlots();
    matrix->rebuildRouteTable();
    *core->getMacroModulationInput(1) = 0.0f;
    param(14, 0, 1)->setNormalized(1.0, 0);
    const float start = *source->values;
    enginetest::HostBlocks blocks(64);
    blocks.process(*core, 64);
    EXPECT_NEAR(*source->values, start + (1.0f - start) * 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(*source->values, core->getMacroSourceValue(1));
}

}  // namespace

namespace {

// What the oscillator setter handed on last.
// The last oscillator row a dispatcher applied, while it lives.
struct Application {
    int32_t oscillator = -1;
    int32_t row = -1;
    std::vector<voice_t*> voices;
    int32_t calls = 0;
    testsupport::OscillatorRowObserver observer{[this](int32_t o, int32_t r, voice_t* const* list, int32_t count) {
        oscillator = o;
        row = r;
        voices.assign(list, list + (list ? count : 0));
        ++calls;
    }};
};

TEST(CQuorvelOscillatorParameters, ChorderRowsRoundToTheNearestSemitone)
{
    enginetest::EngineTestHarness engine;
    struct Case {
        float plain;
        int32_t offset;
    };
    for (int32_t row = 53; row <= 56; ++row)
        for (const Case& c : {Case{2.99f, 3}, Case{-2.99f, -3}, Case{2.5f, 2}, Case{0.0f, 0}}) {
            CQuorvelParam* p = engine.core().getModuleParam(3, 1, row);
            p->setNormalized(p->toNormalized(c.plain), 0);
            EXPECT_EQ(engine.dispatcher().getGeneratorSlot(1)->layers[row - 53].semitoneOffset, c.offset)
                << row << " " << c.plain;
        }
    CQuorvelParam* tune = engine.core().getModuleParam(3, 1, 58);
    const param_descriptor_t& row = OscillatorParameterTable[58];
    tune->setNormalized(0.75, 0);
    EXPECT_NEAR(engine.dispatcher().getGeneratorSlot(1)->layers[1].tune,
                row.minValue + 0.75f * (row.maxValue - row.minValue), 1e-5);
}

TEST(CQuorvelOscillatorParameters, AChangeReachesTheVoicesOfTheCarrier)
{
    enginetest::EngineTestHarness engine;
    Application applied;
    voice_t* voice = engine.startNote(0, 60, 32);
    ASSERT_NE(voice, nullptr);

    // Oscillator 1 alone: it carries no voice.
    engine.core().getModuleParam(3, 1, 0)->setNormalized(0.4, 0);
    EXPECT_EQ(applied.oscillator, 1);
    EXPECT_TRUE(applied.voices.empty());

    // As oscillator 0's FM source it renders with oscillator 0's voices.
    ASSERT_TRUE(engine.oscillator(0).setModulatorSource(&engine.oscillator(1)));
    engine.core().getModuleParam(3, 1, 0)->setNormalized(0.3, 0);
    EXPECT_EQ(applied.oscillator, 1);
    EXPECT_EQ(applied.row, 0);
    EXPECT_EQ(applied.voices, std::vector<voice_t*>{voice});
    EXPECT_EQ(engine.dispatcher().findCarrierGenerator(1), 0);

    // A loop (which the link itself refuses) still ends the walk.
    engine.oscillator(0).modTarget = 1;
    engine.oscillator(1).modTarget = 0;
    const int32_t calls = applied.calls;
    engine.core().getModuleParam(3, 0, 0)->setNormalized(0.2, 0);
    EXPECT_EQ(applied.calls, calls + 1);
    engine.oscillator(0).modTarget = -1;
}

// The amplifier takes its volume from its cell: a cell at 0 silences a held note without any
// parameter write (once its smoother, which starts at the value the cell held when the engine
// was built, has glided there), and a host write of the volume scales the note.
TEST(CQuorvelOscillatorParameters, TheAmplifierVolumeCellSetsTheLevel)
{
    constexpr int32_t kBlocks = 48;
    auto levelOf = [](float volumeCell, bool write) {
        enginetest::EngineTestHarness engine;
        CQuorvelParam* volume = engine.core().getModuleParam(6, 0, 0);
        if (write)
            volume->setNormalized(volumeCell, 0);
        else
            *volume->getValueCell() = volumeCell;
        Ostra::MidiRecord on;
        on.bytes[0] = 0x90;
        on.bytes[1] = 60;
        on.bytes[2] = 100;
        Ostra::MidiList events{on};
        engine.core().processMidi(events);
        enginetest::HostBlocks blocks(256);
        double sum = 0.0;
        for (int32_t b = 0; b < kBlocks; ++b) {
            blocks.process(engine.core(), 256);
            if (b >= kBlocks - 8)  // the smoother has settled: 0.95 per sub-block over 160 of them
                for (float x : blocks.channel(0))
                    sum += double(x) * x;
        }
        return std::sqrt(sum / (8.0 * 256.0));
    };
    const double full = levelOf(0.5f, false);
    EXPECT_GT(full, 1e-3);
    EXPECT_LT(levelOf(0.0f, false), 1e-3 * full) << "silent with the cell at 0";
    // Volume 0.5 of 0..2 against 1: half the amplitude, within the smoothing's settling.
    EXPECT_NEAR(levelOf(0.125f, true) / full, 0.25, 0.02);
}

}  // namespace
