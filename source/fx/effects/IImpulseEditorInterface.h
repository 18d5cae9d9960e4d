#pragma once

#include <cstdint>

// What the impulse effect offers its editor beside the common effect operations. Called on the
// editor's thread, never on the audio thread.
class IImpulseEditorInterface {
public:
    virtual ~IImpulseEditorInterface() = default;

    // Loads a ".wav", ".aif" or ".aiff" impulse file and prepares it; the editor hears back
    // through its scope, name and error calls.
    virtual void loadImpulse(const char* path) = 0;
    // Writes 0: the editor asks it, and nothing it shows depends on the answer.
    virtual void getEditorValue(int32_t* value) = 0;
    // At the end of a control edit; the impulse is rebuilt for the parameters that shape it.
    virtual void onParameterEditEnd(int32_t id) = 0;
};
