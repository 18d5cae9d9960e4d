#pragma once

// The modulation-envelope page: a tab per modulation envelope, each with an option bar (enable,
// loop mode, speed, sync, trigger mode, offset), a horizontally zoomable point editor and a
// preset line for envelope presets. GUI thread.

#include <cstdint>

#include "lib/Merra_CViewContainer.h"
#include "source/editor/presets/CPitchModEnvBrowserInterface.h"
#include "source/editor/widgets/CEnvelopeOptionBar.h"

class CQuorvel;

namespace Merra {

class CModEnvelopeDisplay;
class CTriggerModeContext;
class CZoomScrollView;
class Merra_TextEditModable;

// The option bar of an envelope page; the page adds its trigger and offset sections.
class CModEnvelopeOptionBar : public CEnvelopeOptionBar {
public:
    using CEnvelopeOptionBar::CEnvelopeOptionBar;
    CModEnvelopeOptionBar(const CModEnvelopeOptionBar& other) = default;

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CModEnvelopeOptionBar"; }
    CView* newCopy() const override { return new CModEnvelopeOptionBar(*this); }
};

// The page of one modulation envelope.
class CModEnvelopeContainer : public CViewContainer {
public:
    static constexpr int32_t kModuleKind = 10;
    static constexpr int32_t kOffsetTag = 1234;
    static constexpr int32_t kPresetBrowserFlags = 7;

    // The preset line goes into the browser container, which the tab view shows with the tab.
    CModEnvelopeContainer(const CRect& size, CFrame* frame, CQuorvel* core, int32_t index,
                          CViewContainer* browserContainer);
    CModEnvelopeContainer(const CModEnvelopeContainer& other);
    ~CModEnvelopeContainer() override = default;

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CModEnvelopeContainer"; }
    CView* newCopy() const override { return new CModEnvelopeContainer(*this); }

    int32_t getIndex() const { return index; }
    CQuorvel* getCore() const { return core; }
    CPitchModEnvBrowserInterface& getPresetInterface() { return presetInterface; }
    // The parts as built; a copy finds its own among its copied children.
    CModEnvelopeOptionBar* getOptionBar() const;
    CTriggerModeContext* getTriggerMenu() const;
    Merra_TextEditModable* getOffsetEdit() const;
    CZoomScrollView* getZoomView() const;
    CModEnvelopeDisplay* getDisplay() const;

private:
    int32_t index;
    CQuorvel* core;
    CPitchModEnvBrowserInterface presetInterface;
};

}  // namespace Merra

// The page's outer container, to be added to the editor's centre area by the caller.
Merra::CViewContainer* CreateModEnvGUIModule(Merra::CViewContainer* container, CQuorvel* core);
