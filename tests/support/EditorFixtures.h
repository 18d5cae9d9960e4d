#pragma once

// A host callback, an editor and frame helpers that write down what reaches the host and the
// frame's window, for the tests of the frame and the editor base.

#include <cstdio>
#include <string>
#include <vector>

#include "framework/OstraCallback.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"

namespace editortest {

// "(left, top, right, bottom)", for comparing rectangles in messages.
inline std::string text(const Merra::CRect& r)
{
    char out[96];
    std::snprintf(out, sizeof(out), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
    return out;
}

// Records the edit gestures and window requests a host receives, in order.
class RecordingHostCallback : public Ostra::OstraCallback {
public:
    struct Call {
        std::string kind;  // "beginEdit", "automate", "endEdit", "resizeWindow"
        int32_t index;     // the host index, or the width for resizeWindow
        float value;       // the automated value, or the height for resizeWindow
        bool operator==(const Call& other) const
        {
            return kind == other.kind && index == other.index && value == other.value;
        }
    };

    int32_t beginEdit(int32_t index) override
    {
        calls.push_back({"beginEdit", index, 0.0f});
        return 1;
    }
    int32_t endEdit(int32_t index) override
    {
        calls.push_back({"endEdit", index, 0.0f});
        return 1;
    }
    void automate(int32_t index, float value) override { calls.push_back({"automate", index, value}); }
    float getHostTempo() override { return tempo; }
    int32_t resizeWindow(int32_t width, int32_t height) override
    {
        calls.push_back({"resizeWindow", width, float(height)});
        return 1;
    }

    std::vector<Call> calls;
    float tempo = 133.0f;
};

// The editor base as a product editor uses it, writing down hint texts and the messages the
// frame's views leave unhandled.
class RecordingEditor : public Merra::CMerrabelEditor {
public:
    explicit RecordingEditor(Ostra::OstraCallback* host = nullptr, int32_t width = 300, int32_t height = 200,
                             Ostra::IPluginBase* plugin = nullptr)
        : CMerrabelEditor(plugin, host)
    {
        setEditorSize(width, height);
    }
    // Every edit gesture a view opens or closes, host parameter or not.
    void beginEdit(Ostra::IPluginParameter* parameter) override
    {
        beganEdits.push_back(parameter);
        CMerrabelEditor::beginEdit(parameter);
    }
    void endEdit(Ostra::IPluginParameter* parameter) override
    {
        endedEdits.push_back(parameter);
        CMerrabelEditor::endEdit(parameter);
    }
    void setHintText(const char* text) override { hints.emplace_back(text ? text : "(null)"); }
    int32_t onFrameNotify(Merra::CBaseObject* sender, const char* message) override
    {
        notified.emplace_back(message ? message : "(null)");
        notifySenders.push_back(sender);
        return 0;
    }
    void onIdle() override { ++idles; }

    std::vector<std::string> hints;
    std::vector<std::string> notified;
    std::vector<Merra::CBaseObject*> notifySenders;
    std::vector<Ostra::IPluginParameter*> beganEdits;
    std::vector<Ostra::IPluginParameter*> endedEdits;
    int idles = 0;
};

// The headless window a frame makes by default.
inline Merra::CHeadlessFrame* headless(const Merra::CFrame& frame)
{
    return static_cast<Merra::CHeadlessFrame*>(frame.getPlatformFrame());
}

// One paint of the frame into a software context of its own size; empties the collected
// rectangles (or the dirty flag).
inline void paintOnce(Merra::CFrame& frame)
{
    auto* context = new Merra::CDrawContext_AGG(&frame, nullptr, nullptr);
    frame.draw(context);
    context->forget();
}

}  // namespace editortest
