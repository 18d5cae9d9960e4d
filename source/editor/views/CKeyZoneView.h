#pragma once

#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CTextLabel.h"
#include "source/engine/modules/CModuleListener.h"

class CQuorvel;
struct KeyZoneUndoRecord;

namespace Merra {

class CFrame;
class CMidiKeyRangeView;
class CModKeytrackView;
class CVelocityZoneView;

// What a row tells the page (through the frame, with itself as sender); compared by address.
namespace KeyZoneMessage {
extern const char RowSelectionChanged[];
extern const char StartKeyChanged[];
extern const char EndKeyChanged[];
extern const char StartVeloChanged[];
extern const char EndVeloChanged[];
}  // namespace KeyZoneMessage

// A row's name, reading from bottom to top: the oscillator's name, or "Drums" (index -1).
class CRotatedLabel : public CTextLabel {
public:
    CRotatedLabel(const CRect& size, const char* text, int32_t oscillatorIndex, CQuorvel* core);
    void draw(CDrawContext* context) override;
    // "Notify:OSCNameChanged" and "Notify:PresetChanged" take the oscillator's current name.
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    int32_t oscillatorIndex;
    CQuorvel* core;
};

// One generator slot's key and velocity zone (index 0..7), or the drum kit's key range (8).
// Every press to release that changes a zone becomes one "Keyzone edit" undo step.
class CGenertorKeyZoneRow : public CViewContainer, public CControlListener {
public:
    CGenertorKeyZoneRow(const CRect& size, int32_t index, CQuorvel* core);
    // The child pointers are copied, not the children; a pending snapshot stays the original's.
    CGenertorKeyZoneRow(const CGenertorKeyZoneRow& other);
    ~CGenertorKeyZoneRow() override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void valueChanged(CControl* control) override;
    // The band of odd positions.
    void drawBackgroundRect(CDrawContext* context, const CRect& rect) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    const char* getClassName() const override { return "CGenertorKeyZoneRow"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CGenertorKeyZoneRow(*this); }

    // The row's values into the engine: the drum kit's key range, or the slot's eight values.
    void writeToCore();

    CQuorvel* core;
    int32_t index;
    bool selected = false;
    CMidiKeyRangeView* keyRange = nullptr;
    CVelocityZoneView* velocity = nullptr;  // none in the drum row
    bool isGenerator;
    KeyZoneUndoRecord* undoSnapshot = nullptr;
    CRotatedLabel* label = nullptr;
    // The drum row's band follows its visible position.
    int32_t visiblePosition;
};

// The key-zone page: a scrolling list of a row per active oscillator, the drum row and the
// key-track strip under the last of them. Rows selected together take one row's key edits.
class CKeyZoneView : public CScrollView, public CModuleListener {
public:
    static constexpr int32_t kKeytrackHeight = 50;

    CKeyZoneView(const CRect& size, CQuorvel* core);
    // Listens to the keeper on its own; the row pointers are the original's.
    CKeyZoneView(const CKeyZoneView& other);
    ~CKeyZoneView() override { stopListening(); }

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
    const char* getClassName() const override { return "CKeyZoneView"; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CKeyZoneView(*this); }

    // Every row's values from the engine, then the layout.
    void reload();
    // The first n rows for n active oscillators; drum row and key-track strip right under them.
    void layout();

    CQuorvel* core;
    CGenertorKeyZoneRow* rows[8] = {};
    CGenertorKeyZoneRow* drumRow = nullptr;
    int32_t rowHeight = 0;
    int32_t keytrackHeight = kKeytrackHeight;
    CModKeytrackView* keytrackView = nullptr;

private:
    void copyToSelection(CGenertorKeyZoneRow* source, const char* message);
};

}  // namespace Merra

// The page behind the "ZONES" tab: a container holding the key-zone view.
Merra::CViewContainer* CreateKeyZoneGUIModule(Merra::CFrame* frame, CQuorvel* core);
