#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/panels/ModulePanelParts.h"

class CQuorvel;

// A module panel's page whose module an analogue envelope drives (an amplifier's, a voice
// filter's): the envelope's five dials, the menu that chooses the envelope driving the module
// and the envelope light. While that menu names another envelope the area behind the dials is
// darkened; a preset change binds the page's curve buttons again. GUI thread.
class CEnvelopePanelPage : public Merra::CViewContainer, public CControlListener {
public:
    CEnvelopePanelPage(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core);

    // Binds the page's curve buttons to its module's curve values.
    virtual void bindCurves() = 0;

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect) override;
    void valueChanged(Merra::CControl* /*control*/) override {}

    bool isExternalActive() const { return externalActive_; }
    const Merra::CRect& getBlackoutRect() const { return blackout_; }
    void setBlackoutRect(const Merra::CRect& rect) { blackout_ = rect; }
    modulepanel::ModuleTabReveal& getReveal() { return reveal_; }

protected:
    // The dials of analogue envelope `envelope` from the skin's "<prefix>.dials.env..." items,
    // then the driving-envelope menu ("<prefix>.textbox.external", of the selector's kind, for
    // module `module`) and the light ("<prefix>.led...", of the module type).
    void addEnvelopeControls(Merra::CFrame* frame, const char* prefix, int32_t envelope, int32_t selectorKind,
                             int32_t moduleType, int32_t module);

    CQuorvel* core_;

private:
    bool externalActive_ = false;
    Merra::CRect blackout_;
    modulepanel::ModuleTabReveal reveal_;
};
