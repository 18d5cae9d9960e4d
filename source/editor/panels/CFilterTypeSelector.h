#pragma once

#include <cstdint>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"

namespace Ostra {
class IPluginParameter;
}

// The pop-up that chooses a filter's type: the 48 types in the five groups of the filter-type
// table ("LowPass" .. "Special") by their menu order, the current type's name as the only
// drawing, and each choice or wheel step written to the type parameter as one host edit. The
// menu is its own listener; another listener is only remembered. GUI thread.
class CFilterTypeSelector : public Merra::CCustomOptionMenu, public CControlListener {
public:
    // The type parameter's plain value is the type index 0..47.
    CFilterTypeSelector(const Merra::CRect& size, Merra::CFrame* frame, Ostra::IPluginParameter* typeParameter);
    ~CFilterTypeSelector() override;

    void draw(Merra::CDrawContext* context) override;
    bool onWheel(const Merra::CPoint& where, float distance, const Merra::CButtonState& buttons) override;
    bool removed(Merra::CView* parent) override;
    bool attached(Merra::CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void setListener(CControlListener* listener) override;
    void valueChanged(Merra::CControl* control) override;
    using Merra::CCustomOptionMenu::valueChanged;

    const char* getText() const { return displayText_.c_str(); }
    CControlListener* getForwardListener() const { return forwardListener_; }
    Ostra::IPluginParameter* getTypeParameter() const { return typeParameter_; }

private:
    void buildMenu();
    // Sets the parameter to a type index inside one begin/perform/end sequence.
    void writeType(int32_t type, bool refresh);

    CControlListener* forwardListener_ = nullptr;
    Ostra::IPluginParameter* typeParameter_;
    std::string displayText_;
};

// The type index the parameter holds, read the menus' way: plain value + 0.02, truncated.
int32_t filterTypeOfParameter(Ostra::IPluginParameter* parameter);
// The type parameter, when there is one, followed while a view is attached: the view registers
// for it and takes its present value at once; and no longer, once the view is removed.
void followTypeParameter(Merra::CView& view, Ostra::IPluginParameter* parameter);
void stopFollowingTypeParameter(Merra::CView& view, Ostra::IPluginParameter* parameter);
// Draws a menu's text alone, centred in its rectangle in the menu's font, size, face and colour.
void drawMenuTextOnly(Merra::COptionMenu& menu, Merra::CDrawContext* context, const char* text);
