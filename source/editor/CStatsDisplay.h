#pragma once

#include <atomic>
#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CTextLabel.h"
#include "lib/Merra_CViewContainer.h"

class CQuorvel;

// The status line's voice field: active voices against the voice limit ("7/16"), red once the
// limit is reached, and a menu of the voice limits that sets the core's. It is its own listener.
// GUI thread.
class CVoiceLimitControl : public Merra::CCustomOptionMenu, public CControlListener {
public:
    static constexpr int32_t kNumLimits = 15;
    static constexpr int32_t kLimits[kNumLimits] = {1, 2, 3, 4, 6, 8, 12, 16, 18, 24, 32, 36, 40, 48, 64};
    static constexpr int32_t kInitialLimit = 16;

    CVoiceLimitControl(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core);

    // "Notify:PresetChanged" shows 0 active voices and the preset's limit at once.
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void draw(Merra::CDrawContext* context) override;
    // The chosen entry's tag becomes the core's voice limit; the text follows at the next idle.
    void valueChanged(Merra::CControl* control) override;
    using Merra::CCustomOptionMenu::valueChanged;

    // Nothing when neither count changed.
    void setVoices(int32_t active);
    const char* getText() const { return text_; }
    int32_t getShownActive() const { return shownActive_; }
    int32_t getShownLimit() const { return shownLimit_; }

private:
    void refreshLimit(bool always);
    void show(int32_t active, int32_t limit);

    CQuorvel* core_;
    char text_[32] = {};
    int32_t shownActive_ = 0;
    int32_t shownLimit_ = kInitialLimit;
};

// The status line: the voice field over the running oscillators on the left, the CPU load over
// the host tempo on the right. The editor's idle pass feeds it; the tempo follows the host's
// tempo message. Built from the skin key's ".pos" and ".font". GUI thread.
class CStatsDisplay : public Merra::CViewContainer, public CControlListener {
public:
    static constexpr double kColumnWidth = 62.0;

    CStatsDisplay(const char* skinKey, Merra::CFrame* frame, CQuorvel* core);

    // "Notify:HostTempoChanged" shows the core's tempo; every message then reaches the children.
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void valueChanged(Merra::CControl* /*control*/) override {}

    void setVoices(int32_t active);
    // A fraction: 1.0 is 100 %. Also shows a tempo that arrived during a paint.
    void setCPU(float load);
    void setOscillators(int32_t count);

    CVoiceLimitControl* getVoiceField() const { return voiceField; }
    Merra::CTextLabel* getCpuLabel() const { return cpuLabel; }
    Merra::CTextLabel* getTempoLabel() const { return tempoLabel; }
    Merra::CTextLabel* getOscLabel() const { return oscLabel; }

private:
    void showTempo();

    CVoiceLimitControl* voiceField = nullptr;
    Merra::CTextLabel* cpuLabel = nullptr;
    Merra::CTextLabel* tempoLabel = nullptr;
    Merra::CTextLabel* oscLabel = nullptr;
    CQuorvel* core;
    std::atomic<bool> tempoPending_{false};
};

// The status line from "main.statusdisplay", added to the frame; the editor keeps the pointer.
CStatsDisplay* createStatusDisplay(Merra::CFrame* frame, CQuorvel* core);
