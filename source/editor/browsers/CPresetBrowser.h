#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"

class IPresetBrowserInterface;

namespace Merra {
class CBitmap;
class CFontDesc;
class CFrame;
}  // namespace Merra

// The preset line of a module or an effect editor: the preset name between a previous and a
// next arrow, with a context button, driven by a preset kind. This view keeps what it is built
// with and the name's look; the arrows, the menu and the name's drawing come with the preset
// browser's own work.
class CPresetBrowser : public Merra::CView {
public:
    // What the browser is built from, in this order; members not set stay zero.
    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;

        int32_t kind = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        int32_t tag = 0;
        Merra::CFrame* frame = nullptr;
        IPresetBrowserInterface* presetInterface = nullptr;  // not owned
        Merra::CBitmap* leftArrow = nullptr;    // not counted: the bitmap cache keeps it
        Merra::CBitmap* rightArrow = nullptr;
        Merra::CBitmap* contextButton = nullptr;
        double arrowOffsetX = 0, arrowOffsetY = 0;
        int32_t contextOffset = 0;
        int32_t rightArrowOffset = 0;
    };

    explicit CPresetBrowser(const CInfo& info);

    virtual void setNameFont(Merra::CFontDesc* font, int32_t size);
    virtual void setNameColor(const Merra::CColor& colour) { nameColour_ = colour; }
    virtual void setNameTextStyle(int32_t style) { nameStyle_ = style; }

    const char* getClassName() const override { return "CPresetBrowser"; }
    bool isTypeOf(const char* className) const override;

    const CInfo& getInfo() const { return info_; }
    Merra::CFontDesc* getNameFont() const { return nameFont_; }
    int32_t getNameFontSize() const { return nameFontSize_; }
    Merra::CColor getNameColor() const { return nameColour_; }
    int32_t getNameTextStyle() const { return nameStyle_; }

private:
    CInfo info_;
    Merra::CFontDesc* nameFont_ = nullptr;  // shared, not counted
    int32_t nameFontSize_ = 0;
    Merra::CColor nameColour_;
    int32_t nameStyle_ = 0;
};
