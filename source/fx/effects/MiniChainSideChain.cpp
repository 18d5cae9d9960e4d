#include "source/fx/effects/MiniChainSideChain.h"

#include "framework/ParameterProperty.h"
#include "source/fx/effects/CFXMiniChain.h"

MiniChainSideChain::MiniChainSideChain(Ostra::CPropertyManager& hostProperties) : hostProperties_(hostProperties) {}

MiniChainSideChain::~MiniChainSideChain()
{
    if (!chain_)
        return;
    // The chain's manager owns the property; the host's must not keep it past the chain.
    if (Ostra::ParameterProperty* mix = mixProperty())
        hostProperties_.removeProperty(mix);
    chain_->forget();
}

void MiniChainSideChain::create()
{
    if (chain_)
        return;
    chain_ = new CFXMiniChain();
    chain_->setSyncMode(CFXMiniChain::kFirstNote);
    chain_->loadSendPreset(false);
    Ostra::ParameterProperty* mix = mixProperty();
    if (!mix)
        return;
    mix->setShortName(kMixShortName);
    mix->setNormalizedAndNotify(0.0f);
    mix->setDefault(0.0f);
    hostProperties_.addProperty(mix);
}

Ostra::ParameterProperty* MiniChainSideChain::mixProperty()
{
    return chain_ ? chain_->getProperty(CFXMiniChain::kMix) : nullptr;
}

float* MiniChainSideChain::getMixParameter() { return chain_ ? chain_->getParameter(CFXMiniChain::kMix) : nullptr; }

void MiniChainSideChain::process(float** signal, FXTransport* transport, int32_t frames)
{
    if (chain_)
        chain_->process(signal, signal, transport, frames);
}

void MiniChainSideChain::sideChainTrigger()
{
    if (chain_)
        chain_->sideChainTrigger();
}

void MiniChainSideChain::sideChainSetValue(int32_t frames)
{
    if (chain_)
        chain_->sideChainSetValue(frames);
}

void MiniChainSideChain::setPlayState(uint8_t running, double position)
{
    if (chain_)
        chain_->setPlayState(running, position);
}

void MiniChainSideChain::save(Core::CDataStore& store)
{
    if (!chain_)
        return;
    void* data = nullptr;
    int32_t size = 0;
    chain_->getChunk(&data, &size);
    if (data && size > 0)
        store.set_data(kChunkRecord, data, uint32_t(size));
}

void MiniChainSideChain::restore(Core::CDataStore& store)
{
    if (!chain_ || !store.has_key(kChunkRecord))
        return;
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(kChunkRecord, &data, &size);
    if (size <= uint32_t(INT32_MAX))
        restore(data, int32_t(size));
}

void MiniChainSideChain::restore(const void* data, int32_t size)
{
    if (!chain_ || !data)
        return;
    chain_->setChunk(data, size);
    chain_->loadSendPreset(true);
}
