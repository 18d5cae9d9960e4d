#include "source/engine/modules/CBasicModule.h"

#include <cstdarg>
#include <cstdio>

#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"

CBasicModule::CBasicModule(const char* nameFormat, int32_t moduleType, int32_t index)
    : moduleType_(moduleType), index_(index)
{
    for (std::atomic<int32_t>& voice : voices_)
        voice.store(-1, std::memory_order_relaxed);
    if (nameFormat)
        std::snprintf(name_, sizeof(name_), nameFormat, index + 1);
}

CBasicModule::~CBasicModule() = default;

const char* CBasicModule::getName() { return name_; }

void CBasicModule::setActive(bool active)
{
    if (activeBits_)
        activeBits_->set(activeBit_, active);
    else
        active_.store(active, std::memory_order_relaxed);
}

void CBasicModule::keepActiveIn(ActiveModuleBits& bits, uint32_t bit)
{
    bits.set(bit, active_.load(std::memory_order_relaxed));
    activeBit_ = bit;
    activeBits_ = &bits;
}

int32_t CBasicModule::getModuleType() { return moduleType_; }

bool CBasicModule::canRemove() { return true; }

int32_t CBasicModule::countActiveOfSameType(CQuorvel* core)
{
    CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr;
    return keeper ? keeper->countActiveModules(moduleType_) : 0;
}

int32_t CBasicModule::getModuleTag() { return 0; }

void CBasicModule::resetToDefaults() { resetFromInitPreset(this); }

void CBasicModule::loadModulePreset(Core::CDataStore* /*store*/) {}

void CBasicModule::saveState(Core::CDataStore* /*store*/) {}

void CBasicModule::resetVoiceStates() {}

void CBasicModule::copyFrom(CBasicModule* /*other*/) {}

void CBasicModule::registerAtModMatrix(CModHandler* /*handler*/) {}

void CBasicModule::refreshIdleDisplay() {}

int32_t CBasicModule::findVoice(int32_t voice, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        if (voices_[i].load(std::memory_order_relaxed) == voice)
            return i;
    return -1;
}

void CBasicModule::removeAt(int32_t position, int32_t count)
{
    // The count drops first, so a reader never looks past the entries that stay valid.
    voiceCount_.store(count - 1, std::memory_order_release);
    for (int32_t i = position; i + 1 < count; ++i)
        voices_[i].store(voices_[i + 1].load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void CBasicModule::addActiveVoice(int32_t voice)
{
    if (voice < 0 || voice >= kMaxActiveVoices)
        return;
    int32_t count = voiceCount_.load(std::memory_order_relaxed);
    const int32_t position = findVoice(voice, count);
    if (position >= 0) {
        removeAt(position, count);
        --count;
    }
    if (count >= kMaxActiveVoices)
        return;
    voices_[count].store(voice, std::memory_order_relaxed);
    voiceCount_.store(count + 1, std::memory_order_release);
}

void CBasicModule::removeActiveVoice(int32_t voice)
{
    const int32_t count = voiceCount_.load(std::memory_order_relaxed);
    const int32_t position = findVoice(voice, count);
    if (position >= 0)
        removeAt(position, count);
}

int32_t CBasicModule::getOldestVoice() { return getActiveVoice(0); }

// The list's own count: a module may report voices in other units (paired voices).
int32_t CBasicModule::getNewestVoice() { return getActiveVoice(voiceCount_.load(std::memory_order_acquire) - 1); }

int32_t CBasicModule::getNumActiveVoices() { return voiceCount_.load(std::memory_order_acquire); }

void CBasicModule::clearActiveVoices() { voiceCount_.store(0, std::memory_order_release); }

int32_t CBasicModule::getActiveVoice(int32_t position)
{
    if (position < 0 || position >= voiceCount_.load(std::memory_order_acquire))
        return -1;
    return voices_[position].load(std::memory_order_relaxed);
}

void CBasicModule::setName(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(name_, sizeof(name_), format, args);
    va_end(args);
}
