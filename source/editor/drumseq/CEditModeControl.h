#pragma once

// The drum sequencer's edit-mode switch: the draw (edit) icon above the select icon; the chosen
// mode is lit, and a mode the grid forces while Shift or Alt is held is lit instead. GUI thread.

#include <cstdint>

#include "lib/Merra_CView.h"

namespace Merra {

class CBitmap;
class CDrumKitSequencerView;

class CEditModeControl : public CView {
public:
    enum Mode : int32_t { kEdit = 0, kSelect = 1 };

    CEditModeControl(const CRect& size, CDrumKitSequencerView* grid);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // The grid's keys work while the switch has the focus.
    int32_t onKeyDown(CKeyCode& key) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CEditModeControl(*this); }
    const char* getClassName() const override { return "CEditModeControl"; }

    int32_t getMode() const { return mode_; }
    bool isForceSelect() const { return forceSelect_; }
    bool isForceEdit() const { return forceEdit_; }
    // Whether each icon is drawn highlighted.
    bool isEditLit() const { return (mode_ == kEdit && !forceSelect_) || forceEdit_; }
    bool isSelectLit() const { return (mode_ == kSelect && !forceEdit_) || forceSelect_; }
    void setGrid(CDrumKitSequencerView* grid) { grid_ = grid; }
    // The icon boxes, in the parent's coordinates.
    CRect iconBox(bool lower) const;

private:
    int32_t mode_ = kEdit;
    bool forceSelect_ = false;
    bool forceEdit_ = false;
    CBitmap* editIcon_ = nullptr;    // owned by the bitmap cache
    CBitmap* selectIcon_ = nullptr;  // owned by the bitmap cache
    CDrumKitSequencerView* grid_;
};

}  // namespace Merra
