#include "source/presets/CQuorvelPreset.h"

#include <cstring>

#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/parameters/param_descriptor_t.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/engine/trancegate/TranceGateParameterTable.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/modmatrix/ModEnvelopeParameterTable.h"

namespace {

const char kBlobTag[] = "QuorvelPresetData";

// Every cell at its descriptor's initial value, normalised by the descriptor's range and law.
void fillInitialValues(float* cells, const param_descriptor_t* table, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        cells[k] = table[k].toNormalized(table[k].initialValue);
}

struct DefaultRoute {
    int32_t kind;
    int32_t index;
    uint8_t on;
    float level;
};

// Entries 0..16 of an oscillator's table; 16 ends it.
const DefaultRoute kOscillatorRoutes[17] = {
    {1, 0, 0, 0.0f},   {2, 0, 1, 0.0f},   {9, -1, 1, 0.0f},  {4, 0, 1, 0.0f},   {9, -1, 1, 0.0f},
    {5, 0, 0, 0.0f},   {9, -1, 1, 0.0f},  {11, 0, 0, 0.0f},  {7, 1, 1, 0.2f},   {10, -1, 1, 0.2f},
    {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f},
    {10, -1, 1, 0.2f}, {0, -1, 0, 0.0f},
};

// Entries 0..12 of a drum slot's table; the rest stays zero.
const DefaultRoute kDrumSlotRoutes[13] = {
    {1, 0, 0, 0.0f},   {9, -1, 1, 0.0f},  {9, -1, 1, 0.0f},  {9, -1, 1, 0.0f},  {9, -1, 1, 0.0f},
    {7, 0, 1, 0.2f},   {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f},
    {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f},
};

}  // namespace

// The reset leaves these to the init preset; without one an instance starts at their tables.
CQuorvelPreset::CQuorvelPreset(CQuorvel* owner) : owner_(owner)
{
    for (float* cells : modEnvParams)
        fillInitialValues(cells, modEnvelopeParameterTable(), kNumModEnvelopeParams);
    for (float* cells : tranceGateParams)
        fillInitialValues(cells, tranceGateParameterTable(), kNumTranceGateParams);
    fillInitialValues(drumSeqParams, drumSequencerParameterTable(), kNumDrumSequencerParams);
}

void CQuorvelPreset::writePresetData(void** data, uint32_t* size)
{
    ++writeCount_;
    written_.assign(kBlobTag, kBlobTag + sizeof(kBlobTag));
    for (int shift = 0; shift < 32; shift += 8)
        written_.push_back(static_cast<uint8_t>(writeCount_ >> shift));
    if (data)
        *data = written_.data();
    if (size)
        *size = static_cast<uint32_t>(written_.size());
}

int32_t CQuorvelPreset::setDataChunk(const void* data, int32_t length, bool asynchronous)
{
    ++setDataChunkCalls;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes && length > 0)
        lastChunk.assign(bytes, bytes + length);
    else
        lastChunk.clear();
    lastChunkAsynchronous = asynchronous;
    return 1;
}

void CQuorvelPreset::reset(int32_t flags)
{
    if (!(flags & 2))
        return;
    std::memset(oscRouteTable, 0, sizeof(oscRouteTable));
    for (int32_t i = 0; i < 8; ++i)
        initRouteTable(i);
    for (int32_t slot = 0; slot < 12; ++slot)
        resetDrumSlotRouteTable(slot);
    for (int32_t i = 0; i < 4; ++i) {
        ampEnvelopeSource[i] = i;
        filterEnvelopeSource[i] = 4 + i;
    }
    for (ArpKeySetting& setting : arpKeySettings)
        setting = ArpKeySetting{};
    fillInitialValues(mixerParams, CMasterMixer::descriptorTable(), CMasterMixer::kNumParams);
    fillInitialValues(masterFilterParams, CMasterFilter::descriptorTable(), CMasterFilter::kNumParams);
    for (int32_t i = 0; i < 4; ++i) {
        fillInitialValues(ampParams[i], CAmpModule::descriptorTable(), CAmpModule::kNumParams);
        fillInitialValues(filterParams[i], CFilterModule::getDescriptors(), CFilterModule::kNumParameters);
        fillInitialValues(analogEnvParams[i], CAnalogEnvelope::descriptorTable(), CAnalogEnvelopeBase::kNumParams);
        fillInitialValues(analogEnvParams[4 + i], CFilterEnvelope::descriptorTable(), CAnalogEnvelopeBase::kNumParams);
    }
    for (float* cells : pitchParams)
        fillInitialValues(cells, CPitchModule::descriptorTable(), CPitchModule::kNumParams);
    for (float* cells : arpParams)
        fillInitialValues(cells, arpParameterTable(), kNumArpParams);
    for (float* cells : lfoParams)
        fillInitialValues(cells, lfoParameterTable(), kNumLFOParams);
    for (float* cells : shaperParams)
        fillInitialValues(cells, shaperParameterTable(), kNumShaperParams);
    for (float* cells : drumKitParams)
        fillInitialValues(cells, CDrumKitModule::descriptorTable(), CDrumKitModule::kNumSlotParams);
}

void CQuorvelPreset::setShaperCurveName(int32_t shaper, const char* name)
{
    if (shaper < 0 || shaper >= 4)
        return;
    char* slot = shaperModelNames[shaper];
    const size_t length = name ? strnlen(name, sizeof shaperModelNames[0] - 1) : 0;
    if (length)
        std::memmove(slot, name, length);
    slot[length] = 0;
}

void CQuorvelPreset::initRouteTable(int32_t oscillator)
{
    route_t* table = oscRouteTable[oscillator];
    for (int32_t i = 0; i < 17; ++i) {
        table[i].kind = kOscillatorRoutes[i].kind;
        table[i].index = kOscillatorRoutes[i].index;
        if (i < 16 && i != 5)
            table[i].flag.on = kOscillatorRoutes[i].on;
        if (i >= 8 && i < 16)
            table[i].level = kOscillatorRoutes[i].level;
    }
}

void CQuorvelPreset::resetDrumSlotRouteTable(int32_t slot)
{
    route_t* table = drumRouteTable[slot];
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    for (int32_t i = 0; i < 13; ++i) {
        table[i].kind = kDrumSlotRoutes[i].kind;
        table[i].index = kDrumSlotRoutes[i].index;
        table[i].flag.on = kDrumSlotRoutes[i].on;
        table[i].level = kDrumSlotRoutes[i].level;
    }
}
