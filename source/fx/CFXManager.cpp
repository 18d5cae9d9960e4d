#include "source/fx/CFXManager.h"

#include <cstring>

#include "source/engine/modules/CInertModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"

namespace {

void addInto(float* destination, const float* source, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        destination[i] += source[i];
}

void zero(float* channel, int32_t frames) { std::memset(channel, 0, sizeof(float) * size_t(frames)); }

const char* const kBusNames[] = {"Master FX", "FX 1", "FX 2", "FX 3", "FX4", "FX5", "Send FX Bus", "Send FX Rack",
                                 nullptr};

}  // namespace

const char* const* CFXManager::getBusNameTable() { return kBusNames; }

CFXManager::CFXManager(CQuorvel* owner)
    : owner_(owner), buses_(std::make_unique<Bus[]>(kNumBuses)), routes_(std::make_unique<Route[]>(kNumRoutes))
{
    for (int32_t b = 0; b < kNumBuses; ++b) {
        Bus& bus = buses_[b];
        for (int32_t c = 0; c < 2; ++c) {
            bus.inputPair[c] = bus.input[c];
            bus.directPair[c] = bus.direct[c];
        }
        // The master bus and bus 5 reach the main output; every other bus feeds the master bus.
        bus.route = (b == 0 || b == 5) ? kMainOutput : 0;
    }
    for (int32_t r = 0; r < kNumRoutes; ++r)
        for (int32_t c = 0; c < 2; ++c)
            routes_[r].pairPointers[c] = routes_[r].pair[c];
    for (int32_t s = 0; s < kNumSends; ++s)
        for (int32_t c = 0; c < 2; ++c)
            sendPairs_[s][c] = sends_[s][c];
    updateBusOrder();
}

CFXManager::~CFXManager() = default;

void CFXManager::setRunState(int32_t state, double beatPosition)
{
    runState_ = state;
    runningBeatPosition_ = beatPosition;
}

void CFXManager::registerBusModules(CModuleKeeper* keeper)
{
    busModules_[0] = std::make_unique<CInertModule>("MST.FX", kModuleFX, 0);
    for (int32_t b = 1; b < 5; ++b)
        busModules_[b] = std::make_unique<CInertModule>("FX%i", kModuleFX, b);
    for (int32_t s = 0; s < kNumSends; ++s) {
        sendModules_[s] = std::make_unique<CInertModule>("SFX%i", kModuleSendFX, s);
        sendModules_[s]->setName("S%i", s + 1);
    }
    if (!keeper)
        return;
    for (auto& module : busModules_)
        keeper->addModule(module.get());
    for (auto& module : sendModules_)
        keeper->addModule(module.get());
}

float** CFXManager::getBusInputBuffer(int32_t bus)
{
    if (bus < 0 || bus >= kNumBuses)
        return nullptr;
    buses_[bus].inputUsed = true;
    return buses_[bus].inputPair;
}

float** CFXManager::getSendInputBuffer(int32_t send)
{
    if (send < 0 || send >= kNumSends)
        return nullptr;
    sendsUsed_ = true;
    return sendPairs_[send];
}

void CFXManager::mixVoiceIntoBus(int32_t bus, float** voice, int32_t frames)
{
    if (bus < 0 || bus >= kNumBuses || frames > kBlockFrames)
        return;
    Bus& record = buses_[bus];
    record.directUsed = true;
    for (int32_t c = 0; c < 2; ++c)
        addInto(record.direct[c], voice[c], frames);
}

float** CFXManager::getRouteBuffer(int32_t route)
{
    const uint32_t low = uint32_t(route) & 0xFFu;
    return low < uint32_t(kNumRoutes) ? routes_[low].pairPointers : nullptr;
}

void CFXManager::markRouteUsed(int32_t route)
{
    const uint32_t low = uint32_t(route) & 0xFFu;
    if (low < uint32_t(kNumRoutes))
        routes_[low].used = true;
}

void CFXManager::updateBusOrder()
{
    int32_t depth[kNumBuses] = {};
    depth[0] = 99999;
    for (int32_t b = 0; b < kNumBuses; ++b)
        if (buses_[b].route >= 0 && buses_[b].route <= 6)
            ++depth[buses_[b].route];
    for (int32_t b = 0; b < kNumBuses; ++b)
        if (buses_[b].route >= 0 && buses_[b].route <= 6)
            depth[buses_[b].route] += depth[b];
    for (int32_t b = 0; b < kNumBuses; ++b) {
        int32_t at = b;
        while (at > 0 && depth[order_[at - 1]] > depth[b]) {
            order_[at] = order_[at - 1];
            --at;
        }
        order_[at] = b;
    }
}

bool CFXManager::destinationOf(int32_t route, float** channels, float** pair)
{
    if (route == kMainOutput) {
        pair[0] = channels[0];
        pair[1] = channels[1];
        return true;
    }
    if (route >= 0 && route < kNumBuses) {
        buses_[route].inputUsed = true;
        pair[0] = buses_[route].input[0];
        pair[1] = buses_[route].input[1];
        return true;
    }
    if (route == 10 || route == 20 || route == 30 || route == 40) {
        const int32_t outputPair = route / 10;
        pair[0] = channels[2 * outputPair];
        pair[1] = channels[2 * outputPair + 1];
        return true;
    }
    return false;
}

void CFXManager::passBus(Bus& bus, float** channels, int32_t frames)
{
    // Unfed, the bus's pairs still hold the zeros of its last pass and would add nothing.
    if (!bus.inputUsed && !bus.directUsed)
        return;
    float* destination[2] = {};
    const bool routed = destinationOf(bus.route, channels, destination);
    for (int32_t c = 0; c < 2; ++c) {
        if (routed) {
            addInto(destination[c], bus.input[c], frames);
            if (bus.directUsed)
                addInto(destination[c], bus.direct[c], frames);
        }
        zero(bus.input[c], frames);
        zero(bus.direct[c], frames);
    }
    bus.directUsed = false;
    bus.inputUsed = false;
}

void CFXManager::processBuses(float** channels, int32_t frames)
{
    if (frames <= 0 || frames > kBlockFrames)
        return;
    for (int32_t b : order_) {
        if (b == 7 && sendsUsed_) {
            for (auto& send : sends_)
                for (auto& channel : send)
                    zero(channel, frames);
            sendsUsed_ = false;
        }
        passBus(buses_[b], channels, frames);
    }
    for (int32_t r = 0; r < kNumRoutes; ++r) {
        Route& route = routes_[r];
        if (!route.used)
            continue;
        for (int32_t c = 0; c < 2; ++c) {
            addInto(channels[2 * (5 + r) + c], route.pair[c], frames);
            zero(route.pair[c], frames);
        }
        route.used = false;
    }
}

float* CFXManager::getSlotGainCell(int32_t bus, int32_t slot)
{
    if (bus < 0 || bus >= kNumBuses || slot < 0 || slot >= kNumSlots)
        return nullptr;
    return &buses_[bus].slotGain[slot];
}

float CFXManager::getSlotGain(int32_t bus, int32_t slot) const
{
    if (bus < 0 || bus >= kNumBuses || slot < 0 || slot >= kNumSlots)
        return 0.0f;
    return buses_[bus].slotGain[slot];
}

void CFXManager::setSlotGain(int32_t bus, int32_t slot, float gain)
{
    if (float* cell = getSlotGainCell(bus, slot))
        *cell = gain;
}
