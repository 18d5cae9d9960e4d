/*
 * Builds the plain records that describe a package's effects from the calls made on the descriptor
 * interfaces. Each New call makes an object that its parent owns and hands out as a raw pointer,
 * valid while the parent lives. Adding goes the other way and copies: a process procedure takes
 * the properties of its map, an effect takes the record of a component, and the collection takes
 * the record of an effect. Each object therefore has to be filled before it is added, from the
 * property map outwards, because later changes do not reach the copy.
 */
#include "platform/aax/AAX_CCollection.h"

namespace {

// Constructing a std::string from a null pointer is undefined, so a null text is turned into an
// empty string first.
std::string textOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

bool AAX_SProcessRecord::findProperty(int32_t id, int32_t& value) const
{
    // The first match wins, so with entries {5, 1} and {5, 2} the id 5 yields 1. On a miss the
    // caller's value is left as it was.
    for (const AAX_SProperty& property : properties)
        if (property.id == id) {
            value = property.value;
            return true;
        }
    return false;
}

// The result points into the fields vector, so it holds only until fields are added or the record
// is replaced or destroyed.
const AAX_SFieldRecord* AAX_SComponentRecord::findField(int32_t index) const
{
    for (const AAX_SFieldRecord& field : fields)
        if (field.index == index)
            return &field;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

AAX_Result AAX_CPropertyMap::AddProperty(int32_t id, int32_t value)
{
    properties_.push_back({id, value});
    return kAAX_Success;
}

// ---------------------------------------------------------------------------------------------

AAX_Result AAX_CComponentDescriptor::addField(int32_t field, AAX_FieldKind kind, uint32_t size, int32_t type)
{
    // A negative index is refused before anything is recorded, which leaves the list unchanged.
    if (field < 0)
        return kAAX_ErrorInvalidArgument;
    AAX_SFieldRecord record;
    record.index = field;
    record.kind = kind;
    record.size = size;
    record.type = type;
    record_.fields.push_back(record);
    return kAAX_Success;
}

AAX_Result AAX_CComponentDescriptor::AddAudioIn(int32_t field) { return addField(field, AAX_FieldKind::AudioIn); }

AAX_Result AAX_CComponentDescriptor::AddAudioOut(int32_t field) { return addField(field, AAX_FieldKind::AudioOut); }

AAX_Result AAX_CComponentDescriptor::AddSideChainIn(int32_t field)
{
    return addField(field, AAX_FieldKind::SideChainIn);
}

AAX_Result AAX_CComponentDescriptor::AddAudioBufferLength(int32_t field)
{
    return addField(field, AAX_FieldKind::AudioBufferLength);
}

AAX_Result AAX_CComponentDescriptor::AddSampleRate(int32_t field)
{
    return addField(field, AAX_FieldKind::SampleRate);
}

AAX_Result AAX_CComponentDescriptor::AddDataInPort(int32_t field, uint32_t packetSize, int32_t portType)
{
    return addField(field, AAX_FieldKind::DataInPort, packetSize, portType);
}

AAX_Result AAX_CComponentDescriptor::AddPrivateData(int32_t field, uint32_t size)
{
    return addField(field, AAX_FieldKind::PrivateData, size);
}

AAX_Result AAX_CComponentDescriptor::AddMIDINode(int32_t field, int32_t nodeType, const char* name,
                                                 uint32_t channelMask)
{
    const AAX_Result result = addField(field, AAX_FieldKind::MIDINode, 0, nodeType);
    // Only after a success is the last field the one just added; after a refusal, back() would
    // reach an earlier field or an empty list.
    if (result == kAAX_Success) {
        record_.fields.back().name = textOrEmpty(name);
        record_.fields.back().channelMask = channelMask;
    }
    return result;
}

AAX_Result AAX_CComponentDescriptor::AddAuxOutputStem(int32_t field, uint32_t stemFormat, const char* name)
{
    // Stems go into their own list, so findField does not see them.
    record_.auxOutputStems.push_back({field, stemFormat, textOrEmpty(name)});
    return kAAX_Success;
}

AAX_IPropertyMap* AAX_CComponentDescriptor::NewPropertyMap()
{
    return keepPropertyMap(std::make_unique<AAX_CPropertyMap>());
}

AAX_IPropertyMap* AAX_CComponentDescriptor::keepPropertyMap(std::unique_ptr<AAX_CPropertyMap> map)
{
    // The vector holds pointers to maps on the heap, so when it grows the maps stay in place and
    // pointers handed out earlier remain valid.
    maps_.push_back(std::move(map));
    return maps_.back().get();
}

const AAX_CPropertyMap* AAX_CComponentDescriptor::ownMap(const AAX_IPropertyMap* map) const
{
    // Comparing addresses finds the concrete type without a cast, and a map made by another
    // descriptor yields null.
    for (const auto& own : maps_)
        if (own.get() == map)
            return own.get();
    return nullptr;
}

AAX_Result AAX_CComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                                           AAX_CInstanceInitProc instanceInit,
                                                           AAX_CBackgroundProc background)
{
    const AAX_CPropertyMap* map = ownMap(properties);
    if (!proc || !map)
        return kAAX_ErrorInvalidArgument;
    // The properties are copied here, so entries added to the map afterwards do not reach this
    // procedure. The instance-init and background procedures are optional and recorded even when
    // null.
    record_.processProcs.push_back({proc, map->properties(), instanceInit, background});
    return kAAX_Success;
}

AAX_Result AAX_CComponentDescriptor::Clear()
{
    // Only the record is reset. A map made before the call is still known to ownMap and can be
    // passed to AddProcessProc_Native again.
    record_ = AAX_SComponentRecord();
    return kAAX_Success;
}

// ---------------------------------------------------------------------------------------------

AAX_IComponentDescriptor* AAX_CEffectDescriptor::NewComponentDescriptor()
{
    return keepComponent(std::make_unique<AAX_CComponentDescriptor>());
}

AAX_IComponentDescriptor* AAX_CEffectDescriptor::keepComponent(std::unique_ptr<AAX_CComponentDescriptor> component)
{
    components_.push_back(std::move(component));
    return components_.back().get();
}

AAX_Result AAX_CEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
    // The cast gives null both for a null pointer and for a foreign implementation, so one test
    // covers the two.
    const auto* recorded = dynamic_cast<const AAX_CComponentDescriptor*>(component);
    if (!recorded)
        return kAAX_ErrorInvalidArgument;
    // Since this is a copy, the caller may clear the descriptor, describe another component with
    // it and add it again.
    record_.components.push_back(recorded->record());
    return kAAX_Success;
}

AAX_Result AAX_CEffectDescriptor::AddName(const char* name)
{
    if (!name)
        return kAAX_ErrorInvalidArgument;
    record_.names.emplace_back(name);
    return kAAX_Success;
}

AAX_Result AAX_CEffectDescriptor::AddCategory(uint32_t category)
{
    // Categories accumulate as bits: a record holding 1 that is given 4 ends up with 5.
    record_.category |= category;
    return kAAX_Success;
}

AAX_Result AAX_CEffectDescriptor::AddEffectParametersCreator(AAX_CreateEffectParametersProc create)
{
    record_.createEffectParameters = create;
    return create ? kAAX_Success : kAAX_ErrorInvalidArgument;
}

AAX_Result AAX_CEffectDescriptor::AddGUICreator(AAX_CreateEffectGUIProc create)
{
    record_.createGUI = create;
    return create ? kAAX_Success : kAAX_ErrorInvalidArgument;
}

// ---------------------------------------------------------------------------------------------

AAX_IEffectDescriptor* AAX_CCollection::NewDescriptor()
{
    return keepDescriptor(std::make_unique<AAX_CEffectDescriptor>());
}

AAX_IEffectDescriptor* AAX_CCollection::keepDescriptor(std::unique_ptr<AAX_CEffectDescriptor> descriptor)
{
    descriptors_.push_back(std::move(descriptor));
    return descriptors_.back().get();
}

AAX_Result AAX_CCollection::AddEffect(const char* effectId, AAX_IEffectDescriptor* effect)
{
    const auto* recorded = dynamic_cast<const AAX_CEffectDescriptor*>(effect);
    // The null test must come before the id's first character is read.
    if (!recorded || !effectId || !*effectId)
        return kAAX_ErrorInvalidArgument;
    effects_.push_back(recorded->record());
    // The id is set on the copy, not on the descriptor, so one descriptor can be added under
    // several ids.
    effects_.back().effectId = effectId;
    return kAAX_Success;
}

AAX_Result AAX_CCollection::SetManufacturerName(const char* name)
{
    manufacturerName_ = textOrEmpty(name);
    return kAAX_Success;
}

AAX_Result AAX_CCollection::SetPackageName(const char* name)
{
    packageName_ = textOrEmpty(name);
    return kAAX_Success;
}

AAX_Result AAX_CCollection::SetPackageVersion(uint32_t version)
{
    packageVersion_ = version;
    return kAAX_Success;
}
