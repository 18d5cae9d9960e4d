#pragma once

#include <cstdint>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CValueDragger.h"
#include "lib/Merra_CView.h"

class CModHandler;
class CQuorvel;
struct mod_slot_t;
struct mod_source_t;
struct mod_target_t;

namespace Merra {

class CModulateValueGauge;
class CModulationController;

// The items of a knob's route menu: the default look with a delete box at the right end of each
// entry. A click on the box removes that route; a click elsewhere finds the route's source.
class CModKnobContextHandler : public IMenuItemHandler {
public:
    explicit CModKnobContextHandler(CModulationController* controller) : controller_(controller) {}

    bool onItemMouseDown(CMenuItem* item, const CRect& rect, const CPoint& where, const CButtonState& buttons) override;
    void drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* menu) override;
    void drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                  CCustomOptionMenu* menu) override;
    bool measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* menu) override;

    // The delete box of an entry drawn in the rectangle, edges included.
    static CRect deleteBox(const CRect& itemRect);

private:
    IMenuItemHandler* defaultHandler();

    IMenuItemHandler* default_ = nullptr;  // not owned
    CModulationController* controller_;
};

// The small triangular handle beside a knob's dial: it keeps the matrix routes that lead to the
// knob's parameter and one selected route. A vertical drag sets the selected route's strength;
// the right button opens the route menu. Every slot index is checked against the matrix before
// it is used, so a list that changed under an open menu or a drag edits nothing. GUI thread.
class CModulationController : public CView, public CControlListener {
public:
    static constexpr double kSize = 10.0;

    // targetRef points at the knob's target member, read anew on every refresh.
    CModulationController(const CRect& size, CFrame* frame, CQuorvel* core, mod_target_t** targetRef);
    CModulationController(const CModulationController& other);
    ~CModulationController() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setFrame(CFrame* frame) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CModulationController(*this); }
    const char* getClassName() const override { return "CModulationController"; }

    virtual void beginStrengthDrag(const CPoint& where, const CButtonState& buttons);
    virtual void dragStrength(const CPoint& where, const CButtonState& buttons, CBaseObject* sender);
    virtual void endStrengthDrag();
    virtual void setGaugeActive(bool active);
    virtual void setGaugeStrength(float strength, int32_t mode);
    virtual void flashGauge();

    // A choice in the route menu selects that route.
    void valueChanged(CControl* control) override;

    // The slots of the matrix aimed at the target, in slot order; the selection kept in range.
    void rebuildSlotList();
    // The gauge shows the selected route's strength (both fields 0 without routes).
    void showSelectedStrength();
    // Some route to the target has a source.
    bool hasSourcedRoute();

    // The menu entry's route: removed (with the editor-edit flag set first), the frame told;
    // false when the entry no longer names the route it was made for.
    bool removeRouteOfEntry(int32_t tag);
    // The entry's source shown: its own locate callback, else the page of its module.
    void locateSourceOfEntry(int32_t tag);

    void setGauge(CModulateValueGauge* gauge) { gauge_ = gauge; }
    CModulateValueGauge* getGauge() const { return gauge_; }
    void setTargetRef(mod_target_t** targetRef) { targetRef_ = targetRef; }
    const std::vector<int32_t>& getSlotList() const { return slotList_; }
    int32_t getSelectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int32_t index) { selectedIndex_ = index; }
    bool isDragging() const { return dragging_; }
    float getCurrentStrength() const { return currentStrength_; }
    CCustomOptionMenu* getMenu() const { return menu_; }

private:
    CModHandler* matrix() const;
    mod_target_t* target() const { return targetRef_ ? *targetRef_ : nullptr; }
    // The slot at that position of the list while the matrix still aims it at the target; -1
    // otherwise.
    int32_t checkedSlot(int32_t position);
    // The slot of a menu entry while the list and the slot's source are the ones the menu was
    // made from; -1 otherwise.
    int32_t slotOfEntry(int32_t tag);
    void openRouteMenu();

    CQuorvel* core_;
    mod_target_t** targetRef_;
    CModulateValueGauge* gauge_ = nullptr;  // a sibling; may be null
    bool dragging_ = false;
    float currentStrength_ = 0.0f;
    int32_t selectedIndex_ = 0;
    CValueDragger dragger_;
    std::vector<int32_t> slotList_;
    CCustomOptionMenu* menu_;  // one reference
    CModKnobContextHandler itemHandler_;
    // What the open menu and the running drag were made from.
    std::vector<int32_t> menuSlots_;
    std::vector<const mod_source_t*> menuSources_;
    int32_t dragSlot_ = -1;
};

}  // namespace Merra
