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

// A stood-in sub-editor page whose controls follow one oscillator.
class COscSubEditorSwitch {
public:
    virtual void switchParameters(int32_t oscillatorIndex) = 0;

protected:
    ~COscSubEditorSwitch() = default;
};

// One oscillator sub-editor page of the "EDITOR" tab, named for the log.
class COscSubEditorPage : public CViewContainer, public COscSubEditorSwitch {
public:
    COscSubEditorPage(const char* name, const CRect& size);
    void switchParameters(int32_t oscillatorIndex) override;
    const char* getPageName() const { return name_; }

private:
    const char* name_;
};

}  // namespace Merra

// The builders of the "EDITOR" tab's pages; each returns its page, which the caller adds. The
// freeform builder also makes the resampler overlay and its switch (added to the container), the
// granular builder the granular page and its sample overlay (added to the container, which is the
// frame); both store what they made in the editor, listened to by it.
Merra::COscSubEditorPage* createFreeformEditor(CQuorvelEditor* editor, CQuorvel* core, Merra::CViewContainer* container,
                                               bool visible, int32_t);
Merra::CGranularEditorContainer* createGranularEditor(CQuorvelEditor* editor, CQuorvel* core,
                                                     Merra::CViewContainer* container);
// The oscillator tab view ("OSC_TAB_STATE"): one tab per active oscillator and the fixed
// "DRUMS" tab of the drum kit, the editor its listener; stored in the editor.
CDynamicTabView* createOscillatorTabs(CQuorvelEditor* editor, Merra::CViewContainer* container);
