#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXVinylSimulator;

namespace Merra {

class CScrollView;

// The vinyl simulator's editor: a vertically scrolling panel under the preset strip with the
// auto-off button, the dials of the tone, horn, age, distortion, crackle, scratch, noise,
// engine, hum and rumble, and the menus of the noise sources' types.
class CFXVinylSimulatorEditor : public CFXGenericEditor {
public:
    explicit CFXVinylSimulatorEditor(CFXVinylSimulator* effect);

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXVinylSimulatorEditor"; }
    CView* newCopy() const override { return new CFXVinylSimulatorEditor(*this); }
    // Its listener hears "setDirty:1" or "setDirty:0": a state load marks the editor for repainting.
    void setDirty(bool dirty = true) override;

    CScrollView* getScrollView() const { return scrollView_; }
    CViewContainer* getPanel() const { return panel_; }

private:
    void build();
    // A plain menu of the choices over the key's text box, bound to the parameter, in the panel.
    void addVinylMenu(const char* key, int32_t id, const char* const* choices, int32_t count);

    CFXVinylSimulator* vinyl_;
    CScrollView* scrollView_ = nullptr;  // children of the view tree
    CViewContainer* panel_ = nullptr;
};

}  // namespace Merra
