#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/engine/modules/CModuleListener.h"

class CBasicModule;
class CQuorvel;

namespace Merra {

// What the selector tells its listener view after every change: the module's own envelope
// ("none") is chosen, or another one. Compared by address.
extern const char kMessageExternalInctive[];
extern const char kMessageExternalActive[];

// The drop-down of an amplifier or filter panel that chooses the envelope driving it: its own
// analog envelope ("none", shown "---"), another active analog envelope, or an active modulation
// envelope (assignment 8 + its index). For an amplifier a modulation envelope that cannot end a
// voice is offered disabled, and when it is assigned anyway the selector pulses red. The menu
// changes on the GUI thread only: an activation announced on another thread (a load's job) is
// rebuilt there by the GUI loop.
class CAnalogEnvelopeSelector : public CCustomOptionMenu, public CControlListener, public CModuleListener {
public:
    static constexpr int32_t kFilter = 5;
    static constexpr int32_t kAmplifier = 6;

    CAnalogEnvelopeSelector(const CRect& size, CFrame* frame);
    ~CAnalogEnvelopeSelector() override;

    // Kind 5 filter, 6 amplifier; any other kind follows assignment 0. While it has a module the
    // selector hears the keeper's activations.
    void setModule(CQuorvel* core, int32_t kind, int32_t index, CView* listenerView);
    void rebuildMenu();

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void valueChanged(CControl* control) override;
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;

    const char* getText() const { return displayText_; }
    bool isWarning() const { return warning_; }
    int32_t getOwnEnvelopeIndex() const { return ownEnvelope_; }

private:
    // Reads the core's assignment and shows it.
    void synchronise();
    int32_t assignment() const;
    // True for a modulation envelope (assignment 8 and up) that cannot end a voice.
    bool keepsVoiceAlive(int32_t assignment) const;
    void tellListener();
    const char* nameForTag(int32_t tag);
    // At once on the views' thread, else posted to the GUI loop, one rebuild waiting at a time.
    void rebuildOnViewThread();

    CQuorvel* core_ = nullptr;
    int32_t kind_ = 0;
    int32_t index_ = 0;
    int32_t previous_ = 0;
    int32_t ownEnvelope_ = 0;
    char displayText_[256] = {};
    std::vector<CBasicModule*> analogEnvelopes_;
    std::vector<CBasicModule*> modEnvelopes_;
    bool warning_ = false;
    CAnimationTimer pulse_;
    CView* listenerView_ = nullptr;
    CFrame* madeFor_;
    std::atomic<bool> rebuildPosted_{false};
    GuiHandOver handOver_;
};

}  // namespace Merra
