#pragma once

#include <cstdint>

#include "platform/aax/AAX_Types.h"

// The description interfaces a plug-in fills when the host registers the module: a collection of
// effects, each with names, categories, processing components and create functions.

class AAX_CEffectParameters;
class AAX_CEffectGUI;

using AAX_CreateEffectParametersProc = AAX_CEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_CEffectGUI* (*)();
// One host call renders every instance context in [begin, end); each context is an array of
// pointers, one per declared field, in field order.
using AAX_CProcessProc = void (*)(void* const begin[], const void* end);
using AAX_CInstanceInitProc = AAX_Result (*)(const void* context, int32_t action);
using AAX_CBackgroundProc = AAX_Result (*)();

// Properties of one processing procedure.
class AAX_IPropertyMap {
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(int32_t id, int32_t value) = 0;
};

// One processing component: the fields of its algorithm context, auxiliary output stems and
// the render procedures with their properties.
class AAX_IComponentDescriptor {
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual AAX_Result AddAudioIn(int32_t field) = 0;
    virtual AAX_Result AddAudioOut(int32_t field) = 0;
    virtual AAX_Result AddSideChainIn(int32_t field) = 0;
    virtual AAX_Result AddAudioBufferLength(int32_t field) = 0;
    virtual AAX_Result AddSampleRate(int32_t field) = 0;
    virtual AAX_Result AddDataInPort(int32_t field, uint32_t packetSize, int32_t portType) = 0;
    // Instance memory of size bytes that the host hands to ResetFieldData.
    virtual AAX_Result AddPrivateData(int32_t field, uint32_t size) = 0;
    virtual AAX_Result AddMIDINode(int32_t field, int32_t nodeType, const char* name, uint32_t channelMask) = 0;
    virtual AAX_Result AddAuxOutputStem(int32_t field, uint32_t stemFormat, const char* name) = 0;
    // Owned by the descriptor; null when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                             AAX_CInstanceInitProc instanceInit, AAX_CBackgroundProc background) = 0;
    // Forgets fields, stems and procedures, so the descriptor can describe the next component.
    virtual AAX_Result Clear() = 0;
};

// One effect: names longest first, categories, components and the two create functions.
class AAX_IEffectDescriptor {
public:
    virtual ~AAX_IEffectDescriptor() = default;
    // Owned by the descriptor; null when none can be made.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    // Takes a copy of what the component describes now.
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;
    virtual AAX_Result AddEffectParametersCreator(AAX_CreateEffectParametersProc create) = 0;
    virtual AAX_Result AddGUICreator(AAX_CreateEffectGUIProc create) = 0;
};

// What the module's description function fills.
class AAX_ICollection {
public:
    virtual ~AAX_ICollection() = default;
    // Owned by the collection; null when none can be made.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    // Takes a copy of what the effect describes now.
    virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* effect) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result SetPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};
