#pragma once

#include <cstdint>

#include "platform/vst2/VstTypes.h"

class AudioEffect;

// The base of a VST2 plug-in's editor, as the effect's editor opcodes reach it.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;

    // Hands out the editor's rectangle; 1 when there is one.
    virtual int32_t getRect(ERect** rect)
    {
        if (rect)
            *rect = nullptr;
        return 0;
    }
    // Opens inside the host's window; 1 on success.
    virtual int32_t open(void* parentWindow)
    {
        systemWindow = parentWindow;
        return 0;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    // 1 when the key was used.
    virtual int32_t onKeyDown(VstKeyCode& /*keyCode*/) { return 0; }
    virtual int32_t onKeyUp(VstKeyCode& /*keyCode*/) { return 0; }
    virtual int32_t onWheel(float /*distance*/) { return 0; }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
