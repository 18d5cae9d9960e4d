#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/aax/AAX_IDescriptors.h"

// The description interfaces kept as plain records, the form in which the module hands its
// effects to a host.

enum class AAX_FieldKind : int32_t {
    DataInPort,
    AudioIn,
    AudioOut,
    SideChainIn,
    AudioBufferLength,
    SampleRate,
    PrivateData,
    MIDINode,
};

struct AAX_SFieldRecord {
    int32_t index = 0;
    AAX_FieldKind kind = AAX_FieldKind::PrivateData;
    uint32_t size = 0;     // data-in port packets and private data
    int32_t type = 0;      // data-in port type or MIDI node type
    std::string name;      // MIDI nodes
    uint32_t channelMask = 0;
};

struct AAX_SStemRecord {
    int32_t field = 0;
    uint32_t stemFormat = 0;
    std::string name;
};

struct AAX_SProperty {
    int32_t id = 0;
    int32_t value = 0;
};

struct AAX_SProcessRecord {
    AAX_CProcessProc proc = nullptr;
    std::vector<AAX_SProperty> properties;
    AAX_CInstanceInitProc instanceInit = nullptr;
    AAX_CBackgroundProc background = nullptr;

    // False when the map does not hold the id.
    bool findProperty(int32_t id, int32_t& value) const;
};

struct AAX_SComponentRecord {
    std::vector<AAX_SFieldRecord> fields;
    std::vector<AAX_SStemRecord> auxOutputStems;
    std::vector<AAX_SProcessRecord> processProcs;

    // Null when no field has that index.
    const AAX_SFieldRecord* findField(int32_t index) const;
};

struct AAX_SEffectRecord {
    std::string effectId;
    std::vector<std::string> names;
    uint32_t category = kAAX_Category_None;
    std::vector<AAX_SComponentRecord> components;
    AAX_CreateEffectParametersProc createEffectParameters = nullptr;
    AAX_CreateEffectGUIProc createGUI = nullptr;
};

// A property map that keeps its entries in the order they were added.
class AAX_CPropertyMap : public AAX_IPropertyMap {
public:
    AAX_Result AddProperty(int32_t id, int32_t value) override;
    const std::vector<AAX_SProperty>& properties() const { return properties_; }

private:
    std::vector<AAX_SProperty> properties_;
};

// A component descriptor that records what it is told.
class AAX_CComponentDescriptor : public AAX_IComponentDescriptor {
public:
    AAX_Result AddAudioIn(int32_t field) override;
    AAX_Result AddAudioOut(int32_t field) override;
    AAX_Result AddSideChainIn(int32_t field) override;
    AAX_Result AddAudioBufferLength(int32_t field) override;
    AAX_Result AddSampleRate(int32_t field) override;
    AAX_Result AddDataInPort(int32_t field, uint32_t packetSize, int32_t portType) override;
    AAX_Result AddPrivateData(int32_t field, uint32_t size) override;
    AAX_Result AddMIDINode(int32_t field, int32_t nodeType, const char* name, uint32_t channelMask) override;
    AAX_Result AddAuxOutputStem(int32_t field, uint32_t stemFormat, const char* name) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    // Only maps of this descriptor are accepted.
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                     AAX_CInstanceInitProc instanceInit, AAX_CBackgroundProc background) override;
    AAX_Result Clear() override;

    const AAX_SComponentRecord& record() const { return record_; }

protected:
    // Keeps a map made by a derived descriptor, so that it is accepted too.
    AAX_IPropertyMap* keepPropertyMap(std::unique_ptr<AAX_CPropertyMap> map);

private:
    AAX_Result addField(int32_t field, AAX_FieldKind kind, uint32_t size = 0, int32_t type = 0);
    const AAX_CPropertyMap* ownMap(const AAX_IPropertyMap* map) const;

    AAX_SComponentRecord record_;
    // Maps stay valid across Clear, for callers that still hold one.
    std::vector<std::unique_ptr<AAX_CPropertyMap>> maps_;
};

// An effect descriptor that records what it is told.
class AAX_CEffectDescriptor : public AAX_IEffectDescriptor {
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    // Only components that derive from AAX_CComponentDescriptor can be copied.
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(uint32_t category) override;
    AAX_Result AddEffectParametersCreator(AAX_CreateEffectParametersProc create) override;
    AAX_Result AddGUICreator(AAX_CreateEffectGUIProc create) override;

    const AAX_SEffectRecord& record() const { return record_; }

protected:
    AAX_IComponentDescriptor* keepComponent(std::unique_ptr<AAX_CComponentDescriptor> component);

private:
    AAX_SEffectRecord record_;
    std::vector<std::unique_ptr<AAX_CComponentDescriptor>> components_;
};

// A collection that records the effects added to it, with the package's names and version.
class AAX_CCollection : public AAX_ICollection {
public:
    AAX_IEffectDescriptor* NewDescriptor() override;
    // Only descriptors that derive from AAX_CEffectDescriptor can be copied; the id must not be
    // empty.
    AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* effect) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result SetPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;

    const std::vector<AAX_SEffectRecord>& effects() const { return effects_; }
    const std::string& manufacturerName() const { return manufacturerName_; }
    const std::string& packageName() const { return packageName_; }
    uint32_t packageVersion() const { return packageVersion_; }

protected:
    AAX_IEffectDescriptor* keepDescriptor(std::unique_ptr<AAX_CEffectDescriptor> descriptor);

private:
    std::vector<AAX_SEffectRecord> effects_;
    std::vector<std::unique_ptr<AAX_CEffectDescriptor>> descriptors_;
    std::string manufacturerName_;
    std::string packageName_;
    uint32_t packageVersion_ = 0;
};
