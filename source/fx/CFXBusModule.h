#pragma once

#include <cstdint>

#include "source/engine/modules/CBasicModule.h"

class CFXManager;

// The routing views tell the send rack's modules from the other effect-bus modules by it.
constexpr int32_t kSendRackTag = 0x7261636B;  // 'rack'

// The common ground of the effect-bus modules: they hold no state of their own, since the effect
// state is stored with the buses, not through the module registry.
class CFXHostModule : public CBasicModule {
public:
    using CBasicModule::CBasicModule;

    void loadState(Core::CDataStore* /*store*/, int32_t /*index*/, int32_t /*flags*/) override {}
    void saveState(Core::CDataStore* /*store*/) override {}
    void loadModulePreset(Core::CDataStore* /*store*/) override {}
    void resetVoiceStates() override {}
    void registerAtModMatrix(CModHandler* /*handler*/) override {}
    void refreshIdleDisplay() override {}
};

// One of the effect buses 0 to 6 as a module of the instrument: its active flag is the bus's,
// and resetting it empties the bus. Holds no audio; the bus records are the manager's.
class CFXBusModule : public CFXHostModule {
public:
    CFXBusModule(const char* nameFormat, int32_t moduleType, int32_t bus, CFXManager* manager);

    // Keeps the bus record's flag equal; a bus going off sends the buses routed into it on.
    void setActive(bool active) override;
    // The master bus, FX1 and the send bus always exist.
    bool canRemove() override;
    void resetToDefaults() override;
    // The whole source bus (another bus module) with new effects; this bus keeps its own
    // route when the source is the master bus, and bus 5 only goes to the main output.
    void copyFrom(CBasicModule* other) override;

    int32_t getBus() const { return bus_; }

private:
    int32_t bus_;
    CFXManager* manager_;
};

// One send bus of the send rack (bus 7); its index is the rack slot that holds its effect.
class CFXSendBusModule : public CFXHostModule {
public:
    CFXSendBusModule(const char* nameFormat, int32_t moduleType, int32_t index, CFXManager* manager);

    int32_t getModuleTag() override { return kSendRackTag; }
    void resetToDefaults() override;
    // A new effect of the source send's kind with its chunk; an empty source, and a send copied
    // onto itself, change nothing.
    void copyFrom(CBasicModule* other) override;

private:
    static constexpr int32_t kRackBus = 7;
    CFXManager* manager_;
};

// The send rack as a whole: resetting it empties all eight sends.
class CFXSendBusDMYModule : public CFXHostModule {
public:
    CFXSendBusDMYModule(const char* nameFormat, int32_t moduleType, int32_t index, CFXManager* manager);

    int32_t getModuleTag() override { return kSendRackTag; }
    void resetToDefaults() override;
    void copyFrom(CBasicModule* /*other*/) override {}

private:
    static constexpr int32_t kRackBus = 7;
    CFXManager* manager_;
};
