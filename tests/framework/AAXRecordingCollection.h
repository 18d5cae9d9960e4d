#pragma once

// The layer's recording collection with the host's refusals the tests need: no effect
// descriptor, no component descriptor or no property map, for chosen effects.

#include <memory>
#include <set>

#include "platform/aax/AAX_CCollection.h"

class AAXRecordingCollection : public AAX_CCollection {
public:
    // Indexes count the descriptors asked for, from 0.
    std::set<int> refusedEffects;
    std::set<int> effectsWithoutComponents;
    bool refusePropertyMaps = false;

    AAX_IEffectDescriptor* NewDescriptor() override
    {
        const int index = effectsAsked++;
        if (refusedEffects.count(index))
            return nullptr;
        return keepDescriptor(std::make_unique<Effect>(effectsWithoutComponents.count(index) != 0, refusePropertyMaps));
    }

    int effectsAsked = 0;

private:
    class Component : public AAX_CComponentDescriptor {
    public:
        explicit Component(bool refuseMaps_) : refuseMaps(refuseMaps_) {}
        AAX_IPropertyMap* NewPropertyMap() override
        {
            return refuseMaps ? nullptr : AAX_CComponentDescriptor::NewPropertyMap();
        }

    private:
        bool refuseMaps;
    };

    class Effect : public AAX_CEffectDescriptor {
    public:
        Effect(bool refuseComponents_, bool refuseMaps_) : refuseComponents(refuseComponents_), refuseMaps(refuseMaps_) {}
        AAX_IComponentDescriptor* NewComponentDescriptor() override
        {
            return refuseComponents ? nullptr : keepComponent(std::make_unique<Component>(refuseMaps));
        }

    private:
        bool refuseComponents;
        bool refuseMaps;
    };
};
