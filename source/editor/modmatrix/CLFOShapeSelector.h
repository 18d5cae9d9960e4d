#pragma once

// The "SHAPE" page of an LFO panel: a menu of the twenty LFO shapes (shown as icons) that draws
// the chosen shape with the LFO's phase and offset as a preview, and the "ONESHOT" switch along
// its left edge. Random shapes preview with a fixed random state, so a preview never flickers
// between redraws or differs between instances; custom shapes follow their edits live. GUI thread.

#include <cstdint>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "source/modmatrix/CLFOGenerator.h"

class CQuorvel;

namespace ContextHanlder {
class CLFOShapeHandler;
}

namespace Merra {

class CLFOShapeSelector : public CCustomOptionMenu {
public:
    static constexpr int32_t kEntries = kMatrixLFOShapeCount;
    static constexpr int32_t kFirstCustomEntry = 17;
    static constexpr int32_t kOneShotWidth = 20;
    static constexpr uint32_t kPreviewRandomState = 3222762794u;
    static constexpr uint32_t kPreviewRandomMultiplier = 196683919u;
    static constexpr int32_t kShapeParameter = 0;
    static constexpr int32_t kPhaseParameter = 1;
    static constexpr int32_t kOffsetParameter = 2;
    static constexpr int32_t kOneShotParameter = 13;

    CLFOShapeSelector(const CRect& size, CFrame* frame, CQuorvel* core, int32_t lfoIndex);
    CLFOShapeSelector(const CLFOShapeSelector& other) = delete;
    CLFOShapeSelector& operator=(const CLFOShapeSelector&) = delete;
    ~CLFOShapeSelector() override;

    void draw(CDrawContext* context) override;
    // Inside the one-shot strip the switch toggles; elsewhere the menu opens.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void valueChanged() override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CLFOShapeSelector"; }

    // The entry drawn, limited to the twenty shapes.
    int32_t shownEntry() const;
    int32_t getCurrentEntry() const { return currentEntry; }
    void setCurrentEntry(int32_t entry) { currentEntry = entry; }
    bool isOneShot() const { return oneShot; }
    const CRect& getPreviewArea() const { return previewArea; }
    const CRect& getOneShotArea() const { return oneShotArea; }
    const std::vector<float>& getPreview() const { return previewBuffer; }

private:
    void renderPreview();

    CQuorvel* core;
    Ostra::IPluginParameter* offsetParameter;
    Ostra::IPluginParameter* phaseParameter;
    Ostra::IPluginParameter* oneShotParameter;
    CMerrabelEditor* registeredWith = nullptr;
    CLFOGenerator generator;
    std::vector<float> previewBuffer;
    int32_t currentEntry = 0;
    bool oneShot = false;
    CRect previewArea;
    CRect oneShotArea;
    CColor lineColour;
    CColor oneShotOnColour;
    CColor oneShotOffColour;
    ContextHanlder::CLFOShapeHandler* itemHandler = nullptr;  // owned
};

}  // namespace Merra
