#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AAXRecordingCollection.h"
#include "CORE/StringUtils.h"
#include "framework/PluginInfo.h"
#include "framework/aax/Ostra_AAX_Editor_Wrapper.h"
#include "framework/aax/Ostra_AAX_Wrapper.h"

namespace {

using Ostra::Ostra_AAX_Wrapper;
using Ostra::PluginInfo;
using Properties = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t kQrvl = static_cast<int32_t>(AAX_FourCC("Qrvl"));
constexpr int32_t kManufacturer = static_cast<int32_t>(AAX_FourCC("tAud"));

// One readable line per declared field.
std::string fieldText(const AAX_SFieldRecord& field)
{
    const std::string at = std::to_string(field.index) + ":";
    switch (field.kind) {
    case AAX_FieldKind::DataInPort:
        return at + "port " + std::to_string(field.size) + " type " + std::to_string(field.type);
    case AAX_FieldKind::AudioIn:
        return at + "audio in";
    case AAX_FieldKind::AudioOut:
        return at + "audio out";
    case AAX_FieldKind::SideChainIn:
        return at + "side-chain in";
    case AAX_FieldKind::AudioBufferLength:
        return at + "buffer length";
    case AAX_FieldKind::SampleRate:
        return at + "sample rate";
    case AAX_FieldKind::PrivateData:
        return at + "private " + std::to_string(field.size);
    case AAX_FieldKind::MIDINode:
        return at + "midi " + std::to_string(field.type) + " '" + field.name + "' " +
               Core::format("%x", field.channelMask);
    }
    return at + "?";
}

std::vector<std::string> fieldTexts(const AAX_SComponentRecord& component)
{
    std::vector<std::string> texts;
    for (const AAX_SFieldRecord& field : component.fields)
        texts.push_back(fieldText(field));
    return texts;
}

std::vector<std::string> expectedFields(bool midi, bool sidechain)
{
    return {"1:audio in",
            "2:audio out",
            sidechain ? "3:side-chain in" : "3:private 4",
            midi ? "6:midi 1 'Midi In' ffff" : "6:private 4",
            "7:midi 2 'Transport' ffff",
            "4:buffer length",
            "5:sample rate",
            "0:port 4 type 1",
            "8:private 8"};
}

Properties propertiesOf(const AAX_SProcessRecord& proc)
{
    Properties properties;
    for (const AAX_SProperty& property : proc.properties)
        properties.emplace_back(property.id, property.value);
    return properties;
}

Properties expectedProperties(int32_t id, bool sidechain, uint32_t in, uint32_t out, int32_t layout)
{
    Properties properties = {{11, kManufacturer}, {12, id}, {60, 1}};
    if (sidechain)
        properties.emplace_back(116, 1);
    properties.emplace_back(51, static_cast<int32_t>(in));
    properties.emplace_back(52, static_cast<int32_t>(out));
    properties.emplace_back(13, id + layout);
    return properties;
}

PluginInfo effectRecord(const char* name, uint32_t id, int32_t kind, int32_t outputPairs, bool sidechain)
{
    PluginInfo record = Ostra::productPluginInfo();
    record.name = name;
    record.uniqueId = id;
    record.kind = kind;
    record.inputPairs = 1;
    record.outputPairs = outputPairs;
    record.hasSidechain = sidechain ? 1 : 0;
    return record;
}

Ostra::PluginInfoList listOf(const std::vector<PluginInfo>& records)
{
    Ostra::PluginInfoList list;
    for (const PluginInfo& record : records)
        list.add(record);
    return list;
}

}  // namespace

TEST(Ostra_AAX_WrapperDescription, TheProductIsOneInstrumentWithTwoComponents)
{
    AAX_CCollection collection;
    ASSERT_EQ(Ostra_AAX_Wrapper::describe(&collection), kAAX_Success);

    EXPECT_EQ(collection.manufacturerName(), "tamsell Audio");
    EXPECT_EQ(collection.packageName(), "KDR Quorvel");
    EXPECT_EQ(collection.packageVersion(), 1u);
    ASSERT_EQ(collection.effects().size(), 1u);
    const AAX_SEffectRecord& effect = collection.effects()[0];
    EXPECT_EQ(effect.effectId, "com.brennix.kdr_quorvel");
    // Each shorter name drops spaces and lower-case vowels from the one before; nothing is cut.
    EXPECT_EQ(effect.names, (std::vector<std::string>{"KDR Quorvel (AAX)", "KDR Quorvel (AAX)", "KDRQuorvel (AAX)",
                                                      "KDRQorvl(AAX)", "KDRQrvl(AAX)", "KDRQrvl(AAX)"}));
    EXPECT_EQ(effect.category, 0x800u);
    EXPECT_EQ(effect.createEffectParameters, Ostra_AAX_Wrapper::createFunction(0));
    EXPECT_EQ(effect.createGUI, &Ostra::Ostra_AAX_Editor_Wrapper::create);

    ASSERT_EQ(effect.components.size(), 2u);
    const AAX_SComponentRecord& monoIn = effect.components[0];
    const AAX_SComponentRecord& stereo = effect.components[1];
    for (const AAX_SComponentRecord* component : {&monoIn, &stereo}) {
        EXPECT_EQ(fieldTexts(*component), expectedFields(true, false));
        ASSERT_EQ(component->processProcs.size(), 1u);
        EXPECT_EQ(component->processProcs[0].instanceInit, nullptr);
        EXPECT_EQ(component->processProcs[0].background, nullptr);
    }
    EXPECT_EQ(propertiesOf(monoIn.processProcs[0]),
              expectedProperties(kQrvl, false, kAAX_StemFormat_Mono, kAAX_StemFormat_Stereo, 1));
    EXPECT_EQ(propertiesOf(stereo.processProcs[0]),
              expectedProperties(kQrvl, false, kAAX_StemFormat_Stereo, kAAX_StemFormat_Stereo, 2));
    EXPECT_EQ(monoIn.processProcs[0].proc, &Ostra_AAX_Wrapper::renderMonoToStereo);
    EXPECT_EQ(stereo.processProcs[0].proc, &Ostra_AAX_Wrapper::renderStereo);

    // Sixteen auxiliary pairs on the first component only.
    ASSERT_EQ(monoIn.auxOutputStems.size(), 16u);
    for (size_t i = 0; i < monoIn.auxOutputStems.size(); ++i) {
        EXPECT_EQ(monoIn.auxOutputStems[i].name, "KDR Quorvel Out" + std::to_string(i + 2));
        EXPECT_EQ(monoIn.auxOutputStems[i].stemFormat, kAAX_StemFormat_Stereo);
        EXPECT_EQ(monoIn.auxOutputStems[i].field, 0);
    }
    EXPECT_TRUE(stereo.auxOutputStems.empty());
}

TEST(Ostra_AAX_WrapperDescription, EffectsDescribeTheirKindSideChainAndLayouts)
{
    struct Case {
        const char* label;
        int32_t kind;
        bool sidechain;
        bool midi;
    };
    const Case cases[] = {
        {"effect without MIDI", 1, false, false},
        {"effect with MIDI and side-chain", PluginInfo::kEffectWithMidi, true, true},
        {"effect of kind 0 with side-chain", 0, true, false},
    };
    const uint32_t id = AAX_FourCC("Fx01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AAX_CCollection collection;
        const Ostra::PluginInfoList list = listOf({effectRecord("Grain Delay", id, c.kind, 2, c.sidechain)});
        ASSERT_EQ(Ostra_AAX_Wrapper::describeRecords(&collection, list), kAAX_Success);
        ASSERT_EQ(collection.effects().size(), 1u);
        const AAX_SEffectRecord& effect = collection.effects()[0];
        EXPECT_EQ(effect.effectId, "com.brennix.grain_delay");
        EXPECT_EQ(effect.category, 0u);
        ASSERT_EQ(effect.components.size(), 3u);

        const uint32_t layouts[3][2] = {{kAAX_StemFormat_Mono, kAAX_StemFormat_Mono},
                                        {kAAX_StemFormat_Mono, kAAX_StemFormat_Stereo},
                                        {kAAX_StemFormat_Stereo, kAAX_StemFormat_Stereo}};
        const AAX_CProcessProc procs[3] = {&Ostra_AAX_Wrapper::renderMono, &Ostra_AAX_Wrapper::renderMonoToStereo,
                                           &Ostra_AAX_Wrapper::renderStereo};
        for (int32_t layout = 0; layout < 3; ++layout) {
            SCOPED_TRACE("layout " + std::to_string(layout));
            const AAX_SComponentRecord& component = effect.components[static_cast<size_t>(layout)];
            EXPECT_EQ(fieldTexts(component), expectedFields(c.midi, c.sidechain));
            ASSERT_EQ(component.processProcs.size(), 1u);
            EXPECT_EQ(component.processProcs[0].proc, procs[layout]);
            EXPECT_EQ(propertiesOf(component.processProcs[0]),
                      expectedProperties(static_cast<int32_t>(id), c.sidechain, layouts[layout][0], layouts[layout][1],
                                         layout));
            // The one auxiliary pair belongs to the mono-to-mono component.
            EXPECT_EQ(component.auxOutputStems.size(), layout == 0 ? 1u : 0u);
        }
        EXPECT_EQ(effect.components[0].auxOutputStems[0].name, "Grain Delay Out2");
    }
}

TEST(Ostra_AAX_WrapperDescription, AnEmptyListRegistersNothing)
{
    AAX_CCollection collection;
    EXPECT_EQ(Ostra_AAX_Wrapper::describeRecords(&collection, Ostra::PluginInfoList()), kAAX_Success);
    EXPECT_TRUE(collection.effects().empty());
    EXPECT_EQ(collection.packageName(), "Ostra_AAX");
    EXPECT_EQ(collection.manufacturerName(), "tamsell Audio");
    EXPECT_EQ(collection.packageVersion(), 1u);
    EXPECT_EQ(Ostra_AAX_Wrapper::describeRecords(nullptr, Ostra::PluginInfoList()), kAAX_ErrorNullObject);
}

TEST(Ostra_AAX_WrapperDescription, MissingDescriptorsEndOrSkipRecords)
{
    const Ostra::PluginInfoList list = listOf({effectRecord("First", AAX_FourCC("Fst1"), 1, 1, false),
                                              effectRecord("Second", AAX_FourCC("Snd2"), 1, 1, false)});
    struct Case {
        const char* label;
        std::set<int> refusedEffects;
        std::set<int> withoutComponents;
        AAX_Result result;
        std::vector<std::string> effectIds;
    };
    const Case cases[] = {
        {"no effect descriptor ends the description", {0}, {}, kAAX_ErrorNullObject, {}},
        {"a refusal after the first effect keeps it", {1}, {}, kAAX_ErrorNullObject, {"com.brennix.first"}},
        {"a later success clears a skipped record", {}, {0}, kAAX_Success, {"com.brennix.second"}},
        {"a skipped last record is the result", {}, {1}, kAAX_ErrorNullObject, {"com.brennix.first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AAXRecordingCollection collection;
        collection.refusedEffects = c.refusedEffects;
        collection.effectsWithoutComponents = c.withoutComponents;
        EXPECT_EQ(Ostra_AAX_Wrapper::describeRecords(&collection, list), c.result);
        std::vector<std::string> ids;
        for (const AAX_SEffectRecord& effect : collection.effects())
            ids.push_back(effect.effectId);
        EXPECT_EQ(ids, c.effectIds);
        // The package is named in every case.
        EXPECT_EQ(collection.packageName(), c.refusedEffects.count(0) ? "First" : "Second");
        EXPECT_EQ(collection.manufacturerName(), "tamsell Audio");
    }
}

TEST(Ostra_AAX_WrapperDescription, WithoutAPropertyMapAComponentHasNoRenderCallback)
{
    AAXRecordingCollection collection;
    collection.refusePropertyMaps = true;
    ASSERT_EQ(Ostra_AAX_Wrapper::describe(&collection), kAAX_Success);
    ASSERT_EQ(collection.effects().size(), 1u);
    for (const AAX_SComponentRecord& component : collection.effects()[0].components) {
        EXPECT_EQ(fieldTexts(component), expectedFields(true, false));
        EXPECT_TRUE(component.processProcs.empty());
    }
}

TEST(Ostra_AAX_WrapperDescription, RecordsBeyondTheTenthShareTheTenthCreateFunction)
{
    std::vector<PluginInfo> records;
    for (int i = 0; i < 12; ++i) {
        static const char* const names[] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11"};
        records.push_back(effectRecord(names[i], AAX_FourCC("Px00") + uint32_t(i), 1, 1, false));
    }
    AAX_CCollection collection;
    ASSERT_EQ(Ostra_AAX_Wrapper::describeRecords(&collection, listOf(records)), kAAX_Success);
    ASSERT_EQ(collection.effects().size(), 12u);
    for (int j = 0; j < 12; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(collection.effects()[size_t(j)].createEffectParameters,
                  Ostra_AAX_Wrapper::createFunction(std::min(j, 9)));
    }
    for (int j = 1; j < 10; ++j)
        EXPECT_NE(Ostra_AAX_Wrapper::createFunction(j), Ostra_AAX_Wrapper::createFunction(j - 1));
    EXPECT_EQ(collection.packageName(), "P11") << "the last record names the package";
}

TEST(Ostra_AAX_WrapperDescription, CreateFunctionsHostTheirRecordOfAFreshList)
{
    std::unique_ptr<AAX_CEffectParameters> first(Ostra_AAX_Wrapper::createFunction(0)());
    auto* wrapper = dynamic_cast<Ostra_AAX_Wrapper*>(first.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getInfo().uniqueId, AAX_FourCC("Qrvl"));
    EXPECT_STREQ(wrapper->getInfo().name, "KDR Quorvel");
    EXPECT_EQ(wrapper->getCore(), nullptr) << "the core comes with the effect's initialisation";

    // The module has one record: a create function of a later index hosts nothing.
    std::unique_ptr<AAX_CEffectParameters> later(Ostra_AAX_Wrapper::createFunction(4)());
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(dynamic_cast<Ostra_AAX_Wrapper*>(later.get())->getInfo().uniqueId, 0u);
}
