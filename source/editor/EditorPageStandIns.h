#pragma once

// What the editor's responses need of pages that are not built yet: the oscillator tab view and
// the oscillator sub-editor pages with their overlays and display switches. Each keeps its
// interface and writes down what it was asked in one shared log ("<page>:<operation>
// <argument>"), so the editor's tests can read the calls back in order. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/views/CMidiKeySelector.h"

class CDynamicTabView;
class CQuorvel;
class CQuorvelEditor;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CGranularEditorContainer;

std::vector<std::string>& editorPageCalls();

// An overlay that shows one oscillator's sample over the pages.
class CSampleOverlay : public CViewContainer {
public:
    CSampleOverlay(const char* name, const CRect& size);
    void setOscillator(int32_t oscillatorIndex);
    int32_t getOscillator() const { return oscillator_; }

private:
    const char* name_;
    int32_t oscillator_ = -1;
};

// A two-state switch that shows or hides an overlay; it draws nothing yet.
class COverlaySwitch : public CControl {
public:
    COverlaySwitch(const CRect& size, CControlListener* listener);
    void draw(CDrawContext* /*context*/) override { setDirty(false); }
    CView* newCopy() const override { return new COverlaySwitch(*this); }
};

}  // namespace Merra

// The granular page's builder: returns the page, which the caller adds, and makes its sample
// overlay (added to the container, which is the frame); both are stored in the editor, listened
// to by it.
Merra::CGranularEditorContainer* createGranularEditor(CQuorvelEditor* editor, CQuorvel* core,
                                                     Merra::CViewContainer* container);
// The oscillator tab view ("OSC_TAB_STATE"): one tab per active oscillator and the fixed
// "DRUMS" tab of the drum kit, the editor its listener; stored in the editor.
CDynamicTabView* createOscillatorTabs(CQuorvelEditor* editor, Merra::CViewContainer* container);
