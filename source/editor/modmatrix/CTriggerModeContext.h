#pragma once

#include <cstdint>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"

class CQuorvel;
class CTriggerHandler;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

// The pop-up that chooses how a modulation envelope or LFO is (re)started: by the first or last
// note, the arpeggiators, the drum sequencer, all oscillators or one, one drum slot, or (LFOs)
// free running. It writes the trigger-mode parameter and the trigger handler's source. The
// entries are built again at every opening, so they follow the active oscillators and their
// names. GUI thread.
class CTriggerModeContext : public CCustomOptionMenu {
public:
    static constexpr int32_t kAllOscillatorsTag = 1000;
    static constexpr int32_t kFirstOscillatorTag = 1001;
    static constexpr int32_t kFirstDrumTag = 2001;
    static constexpr int32_t kFreeTag = 3000;

    CTriggerModeContext(const CRect& size, CFrame* frame, Ostra::IPluginParameter* modeParameter,
                        CTriggerHandler* triggerHandler);
    // The same entries, parameter, handler and variant flags; closed.
    CTriggerModeContext(const CTriggerModeContext& other);
    ~CTriggerModeContext() override;

    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CTriggerModeContext(*this); }

    // Both take effect at the next build of the menu.
    void enableFreeMode() { freeEntry = true; }
    void enableVoiceModes() { voiceEntries = true; }
    void setTarget(CTriggerHandler* handler);
    // Binds the menu to another mode parameter, registered for it while in an editor.
    void setModeParameter(Ostra::IPluginParameter* parameter);

    void draw(CDrawContext* context) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    bool popup() override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;

    void buildMenu();
    // What choosing the entry of the tag writes: the mode first, then the handler's selection.
    void chooseTag(int32_t tag);

    const std::string& getLabel() const { return label; }
    int32_t getCurrentTag() const { return currentTag; }
    Ostra::IPluginParameter* getModeParameter() const { return modeParameter; }
    CTriggerHandler* getTriggerHandler() const { return triggerHandler; }

private:
    void installSelectCallback();
    void addTagged(const char* title, int32_t tag);
    void readState();

    Ostra::IPluginParameter* modeParameter;
    CTriggerHandler* triggerHandler;
    CQuorvel* core;  // the mode parameter's
    std::string label;
    int32_t currentTag = 0;
    bool freeEntry = false;
    bool voiceEntries = false;
    bool registered = false;
};

// The item handler of every trigger-mode menu: the look and feel's entries with a second text at
// the right, "PER VOICE" for the per-voice entry and "GLOBAL" for the others; narrow entries
// grow by 20 pixels to make room for it.
class CTriggerModeHandler : public IMenuItemHandler {
public:
    // Without a look and feel the default one, fetched on first use.
    explicit CTriggerModeHandler(CLookAndFeel* look = nullptr) : lookAndFeel_(look) {}

    void drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* menu) override;
    void drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                  CCustomOptionMenu* menu) override;
    bool measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* menu) override;

    static CTriggerModeHandler* instance();

private:
    CLookAndFeel* lookAndFeel();
    CLookAndFeel* lookAndFeel_;  // not counted
};

}  // namespace Merra
