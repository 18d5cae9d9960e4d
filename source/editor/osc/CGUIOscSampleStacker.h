#pragma once

// The sample stacker of an oscillator display: in sample-player mode an oscillator plays up to
// four samples at once, one per stack slot. Closed, only a handle strip shows along the bottom
// of the scope; open, the panel slides up over the scope (which shrinks to stay visible) with
// one row per filled slot: delete, solo, the slot's browser and its volume.

#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CViewContainer.h"

class COscScopeDisplay;
class CQuorvel;
class CWaveTableBrowser;

namespace Notify {
// The page's own messages: a row became the selected one; a slot's solo changed.
extern const char SelectionChanged[];
extern const char StackerSolochanged[];
}  // namespace Notify

namespace Merra {

class CControl;
class CDeleteButton;
class CGUIOscSampleStacker;
class CSampleSoloButton;
class CSoundBrowserContainer;

// The handle strip: an open/close chevron in the middle once two samples are stacked, and an
// add cross at the right end while a slot is free. The cross opens the sample choice of a
// hidden browser of the strip's own, aimed at the first free slot.
class CGUIOscSampleStackerOpenCloseAdd : public CView {
public:
    CGUIOscSampleStackerOpenCloseAdd(const CRect& rect, CGUIOscSampleStacker* stacker, CQuorvel* core,
                                     int32_t oscillator, CFrame* frame);
    // A copy owns a hidden browser of its own.
    CGUIOscSampleStackerOpenCloseAdd(const CGUIOscSampleStackerOpenCloseAdd& other);
    CGUIOscSampleStackerOpenCloseAdd& operator=(const CGUIOscSampleStackerOpenCloseAdd&) = delete;
    ~CGUIOscSampleStackerOpenCloseAdd() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CGUIOscSampleStackerOpenCloseAdd(*this); }
    const char* getClassName() const override { return "CGUIOscSampleStackerOpenCloseAdd"; }

    ::CWaveTableBrowser* getBrowser() const { return browser_; }
    const CRect& getHandleBox() const { return handleBox_; }
    const CRect& getAddBox() const { return addBox_; }
    bool isHandleVisible() const { return handleVisible_; }
    bool isAddVisible() const { return addVisible_; }
    int32_t getLastFilledCount() const { return lastFilled_; }

    // The eight per-slot parameters a fresh slot starts from, by their first slot's number.
    static const int32_t kSlotParameters[8];

private:
    CGUIOscSampleStacker* stacker_;
    CQuorvel* core_;
    int32_t oscillator_;
    CRect handleBox_, addBox_;
    bool shownOpen_ = false;
    int32_t lastFilled_ = 0;
    bool handleVisible_ = false;
    bool addVisible_ = true;
    CColor crossColour_{255, 255, 255, 255};
    ::CWaveTableBrowser* browser_ = nullptr;  // owned, never in the view tree
};

// One row: the slot number, the delete button (shown while the pointer is over the row), the
// solo button, the slot's browser and its volume dial. A click on an unselected row first only
// selects it.
class CGUIOscSampleStackerSlot : public CViewContainer {
public:
    CGUIOscSampleStackerSlot(const CRect& rect, CFrame* frame, CGUIOscSampleStacker* stacker, CQuorvel* core,
                             int32_t oscillator, int32_t slot, int32_t slotHeight);
    ~CGUIOscSampleStackerSlot() override;
    CGUIOscSampleStackerSlot(const CGUIOscSampleStackerSlot&) = delete;
    CGUIOscSampleStackerSlot& operator=(const CGUIOscSampleStackerSlot&) = delete;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;

    int32_t getSlot() const { return slot_; }
    bool isHighlighted() const { return highlighted_; }
    ::CWaveTableBrowser* getBrowser() const { return browser_; }
    CDeleteButton* getDeleteButton() const { return deleteButton_; }
    CSampleSoloButton* getSoloButton() const { return soloButton_; }
    CControl* getVolumeDial() const { return volumeDial_; }
    // Highlighted: the selected slot's row.
    void setHighlighted(bool highlighted);

    static const CColor kHighlightColour;
    static const CColor kPlainColour;

private:
    CQuorvel* core_;
    int32_t oscillator_;
    int32_t slot_;
    bool highlighted_ = false;
    CGUIOscSampleStacker* stacker_;
    ::CWaveTableBrowser* browser_ = nullptr;
    CDeleteButton* deleteButton_ = nullptr;
    CSampleSoloButton* soloButton_ = nullptr;
    CControl* volumeDial_ = nullptr;
    CColor numberColour_{255, 255, 255, 255};
};

class CGUIOscSampleStacker : public CViewContainer {
public:
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kSlideMs = 150;

    // On the scope's rectangle, in the display's coordinates; starts closed.
    CGUIOscSampleStacker(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator, COscScopeDisplay* scope);
    ~CGUIOscSampleStacker() override;
    CGUIOscSampleStacker(const CGUIOscSampleStacker&) = delete;
    CGUIOscSampleStacker& operator=(const CGUIOscSampleStacker&) = delete;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // The container's drawing, then one step of a running slide.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Hidden, the scope gets its whole rectangle back.
    void setVisible(bool visible) override;

    // Hands the sound browser to the five browsers; returns the strip's.
    ::CWaveTableBrowser* setSoundBrowserContainer(CSoundBrowserContainer* browser);

    // 1 + the slots 1, 2, 3 filled in a row from slot 1.
    int32_t countFilledSlots() const;
    int32_t openHeight() const;
    // The open rectangle's top from the open height now.
    void recomputeOpenRect();
    // Slides from the closed to the open rectangle (or back) in 150 ms.
    void slide(bool open);
    // The selected slot told to the editor's view state, the scope and the sample editor.
    void applySelection(int32_t slot);

    bool isOpen() const { return open_; }
    bool isSliding() const { return sliding_; }
    int32_t getSelectedSlot() const { return selected_; }
    void setSelectedSlot(int32_t slot) { selected_ = slot; }
    int32_t getOscillator() const { return oscillator_; }
    int32_t getSlotHeight() const { return slotHeight_; }
    int32_t getHandleHeight() const { return handleHeight_; }
    const CRect& getOpenRect() const { return openRect_; }
    const CRect& getClosedRect() const { return closedRect_; }
    const CRect& getScopeRect() const { return scopeRect_; }
    COscScopeDisplay* getScope() const { return scope_; }
    CView* getSampleEditor() const { return sampleEditor_; }
    CAnimationTimer& getAnimationTimer() { return timer_; }
    CGUIOscSampleStackerOpenCloseAdd* getStrip() const { return strip_; }
    CGUIOscSampleStackerSlot* getRow(int32_t slot) const;

private:
    friend class CGUIOscSampleStackerOpenCloseAdd;
    void tellSampleEditor();

    CQuorvel* core_;
    int32_t oscillator_;
    COscScopeDisplay* scope_;
    CView* sampleEditor_ = nullptr;
    int32_t selected_ = 0;
    CAnimationTimer timer_;
    bool open_ = false;
    bool sliding_ = false;  // a slide has a step left to draw
    CRect scopeRect_;
    CRect openRect_, closedRect_;
    CRect closedEnd_, openEnd_;
    int32_t slotHeight_ = 0;
    int32_t handleHeight_ = 0;
    CGUIOscSampleStackerOpenCloseAdd* strip_ = nullptr;
    CGUIOscSampleStackerSlot* rows_[kSlots] = {};
};

}  // namespace Merra
