#pragma once

#include <cstdint>

#include "CORE/CDataStore.h"
#include "framework/CPropertyManager.h"

class CFXMiniChain;
struct FXTransport;

namespace Ostra {
class ParameterProperty;
}

// The side chain an effect in send mode embeds: a MiniChain with the built-in send shape whose
// mix the host offers as its own last parameter "SC MIX". Declare it after nothing that the
// host's property manager outlives: it takes the property out of that manager when it goes.
class MiniChainSideChain {
public:
    static constexpr const char* kMixShortName = "SC MIX";
    static constexpr const char* kChunkRecord = "sidechain_data";

    explicit MiniChainSideChain(Ostra::CPropertyManager& hostProperties);
    ~MiniChainSideChain();
    MiniChainSideChain(const MiniChainSideChain&) = delete;
    MiniChainSideChain& operator=(const MiniChainSideChain&) = delete;

    // Makes the chain once (the first send-mode call): "First Note", the send shape, and its
    // mix at 0 added to the host's parameters. Later calls keep the existing one.
    void create();
    bool exists() const { return chain_ != nullptr; }
    CFXMiniChain* chain() { return chain_; }
    Ostra::ParameterProperty* mixProperty();

    // What the host's getParameter answers for the index of "SC MIX"; null without a chain.
    float* getMixParameter();
    // Over the host's processed signal, in place.
    void process(float** signal, FXTransport* transport, int32_t frames);
    void sideChainTrigger();
    void sideChainSetValue(int32_t frames);
    void setPlayState(uint8_t running, double position);

    // The chain's state under "sidechain_data" in the host's store.
    void save(Core::CDataStore& store);
    // A stored state, then the send shape again: the settings come back, the shape stays the
    // built-in one. Nothing without a chain or without the record.
    void restore(Core::CDataStore& store);
    void restore(const void* data, int32_t size);

private:
    Ostra::CPropertyManager& hostProperties_;
    CFXMiniChain* chain_ = nullptr;
};
