#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXImpulse;

namespace Merra {

// The impulse effect's editor over the generic effect editor: the impulse's waveform scope, its
// name and the load-error box (headless here: it records what the effect calls).
//
// Threads: the effect calls back after loads and rebuilds on the editor's thread, but after a
// restored state on whichever thread set it. The real editor may only post that work to the
// GUI thread; this stand-in records the calls under its own lock, with the calling thread.
class CFXImpulseEditor : public CFXGenericEditor {
public:
    static constexpr const char* kLoadErrorText = "Error while loading impulse-data";
    static constexpr const char* kLoadErrorCaption = "Error";
    static constexpr const char* kLoadErrorButton = "OK";

    explicit CFXImpulseEditor(CFXImpulse* effect);

    // The engine's impulse (two channels at 44,100 Hz) for the scope; recorded as
    // "updateScope:<length>".
    void updateScope(float* const* buffer, int32_t length, int32_t flags = 0);
    // Recorded as "setImpulseName:<name>".
    void setImpulseName(const char* name);
    // The modal box with kLoadErrorText, kLoadErrorCaption and kLoadErrorButton; recorded as
    // "showLoadError".
    void showLoadError();

    // A copy of what was recorded so far, safe beside a refresh on another thread.
    std::vector<std::string> getRefreshCalls() const;
    std::thread::id getLastRefreshThread() const;
    float* const* getScopeBuffer() const;
    int32_t getScopeLength() const;
    std::string getImpulseName() const;

private:
    void note(const std::string& call);

    mutable std::mutex lock_;
    std::vector<std::string> refreshCalls_;
    std::thread::id lastRefreshThread_;
    float* const* scopeBuffer_ = nullptr;
    int32_t scopeLength_ = 0;
    std::string impulseName_;
};

}  // namespace Merra
