#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"

class CQuorvel;
struct mod_source_t;

namespace Merra {

class CBitmap;
class CModDragContainer;

// The labelled handle a modulation source is dragged from. It draws its caption (dimmed while no
// matrix slot holds the source), shows the source's name as hint, and once the pointer leaves it
// with a button held it drags the source: every move goes to the frame's drag move and the
// release to the frame's drop, so the control under the pointer makes the route. It also installs
// the source's locate callback, which flashes the dropper on the root frame. GUI thread only.
class CModulationSourceDropper : public CView {
public:
    static constexpr int32_t kCaptionCapacity = 66;  // 65 characters
    static constexpr uint32_t kGripCodePoint = 59198;

    // Rectangle, font, text offset and background strip from the skin key; caption "M".
    CModulationSourceDropper(const char* skinKey, CFrame* frame, CQuorvel* core, mod_source_t* source,
                             bool drawContent);
    // No skin reads and an empty caption; the state follows at the first refresh message.
    CModulationSourceDropper(const CRect& rect, CFrame* frame, CQuorvel* core, mod_source_t* source,
                             bool drawContent);
    // Releases a drag still running and takes its callback out of the source.
    ~CModulationSourceDropper() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    const char* getClassName() const override { return "CModulationSourceDropper"; }

    // Cut to 65 characters.
    void setText(const char* text);
    const char* getText() const { return caption_; }
    // Installs the locate callback in the new source; an earlier source of this dropper loses it.
    void setModSource(mod_source_t* source);
    mod_source_t* getModSource() const { return source_; }
    // Replaces the current source's locate callback.
    void setLocateCallback(void (*callback)(mod_source_t* source, void* argument), void* argument);

    void setFont(const CColor& colour, float size, int32_t style);
    void setTextOffset(const CPoint& offset) { textOffset_ = offset; }
    void setShowRemapState(bool on) { showRemapState_ = on; }
    void setShowIcon(bool on, int32_t size);
    // Flashed when the source is located instead of the dropper; a width of 0 or less: none.
    void setHighlightRect(const CRect& rect) { highlightRect_ = rect; }
    // One reference taken.
    void setBitmap(CBitmap* bitmap, int32_t frameHeight);

    bool isInUse() const { return inUse_; }
    bool isAnyControllerRemapped() const { return anyControllerRemapped_; }
    bool isDragging() const { return drag_ != nullptr; }

    // The locate callback every dropper installs: flashes the dropper passed as argument.
    static void locateDropper(mod_source_t* source, void* dropper);

protected:
    // The hint for a pointer at the point with no button held.
    virtual const char* hintAt(const CPoint& where);
    // The matrix and MIDI state the dropper shows.
    void refresh();
    CQuorvel* getCore() const { return core_; }
    CBitmap* getBitmap() const { return bitmap_; }

private:
    void installLocateCallback(mod_source_t* source);
    void removeLocateCallback(mod_source_t* source);
    void releaseDrag();

    CQuorvel* core_;
    bool inUse_ = false;
    CModDragContainer* drag_ = nullptr;  // one reference while a drag runs
    mod_source_t* source_ = nullptr;     // not owned
    bool pressed_ = false;
    bool drawContent_;
    char caption_[kCaptionCapacity] = {};
    CColor fontColour_{255, 255, 255, 255};
    float fontSize_ = 12.0f;
    int32_t fontStyle_ = 0;
    CBitmap* bitmap_ = nullptr;  // one reference
    int32_t frameHeight_ = 0;
    CPoint textOffset_;
    bool showRemapState_ = false;
    bool anyControllerRemapped_ = false;
    int32_t iconSize_ = 0;
    bool showIcon_ = false;
    CRect highlightRect_{-1, -1, -1, -1};
};

// A dropper with a small switch that maps one MIDI controller (0..127, or channel aftertouch
// 24948) onto the mod-wheel source.
class CModulationSourceDropper_Remap : public CModulationSourceDropper {
public:
    static constexpr const char* kRemapHint = "map controller to MODWHEEL";

    // The switch's strip and rectangle from the item of skinKey + ".remap", its rectangle
    // relative to the dropper's top-left.
    CModulationSourceDropper_Remap(const char* skinKey, CFrame* frame, CQuorvel* core, mod_source_t* source,
                                   int32_t remapController);
    ~CModulationSourceDropper_Remap() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // A left click on the switch toggles the mapping and answers 3; elsewhere as the dropper.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    const char* getClassName() const override { return "CModulationSourceDropper_Remap"; }

    bool isRemapOn() const { return remapOn_; }
    int32_t getRemapController() const { return remapController_; }
    const CRect& getRemapRect() const { return remapRect_; }

protected:
    // The switch's own hint over the switch.
    const char* hintAt(const CPoint& where) override;

private:
    CBitmap* remapBitmap_ = nullptr;  // one reference
    int32_t remapFrameHeight_ = 0;
    CRect remapRect_;  // parent's coordinates
    int32_t remapController_;
    bool remapOn_ = false;
};

}  // namespace Merra
