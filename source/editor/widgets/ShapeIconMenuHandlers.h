#pragma once

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"

namespace Merra {
class CBitmap;
class CView;
}  // namespace Merra

namespace ContextHanlder {

// The dark ground of the menus that draw white shape icons and captions: on the default light
// ground they could not be read.
void drawShapeMenuGround(Merra::CDrawContext* context, const Merra::CRect& rect);

// A menu-item handler that draws each entry as a shape icon picked by the entry's tag (clamped
// to the icons there are) and measures every row as 0.75 of the first icon. The icons belong to
// the skin's bitmap cache or the editor.
class CGenericBitmapContext : public Merra::IMenuItemHandler {
public:
    static constexpr float kScale = 0.75f;

    CGenericBitmapContext(Merra::CBitmap** icons, int32_t count) : icons_(icons), count_(count) {}

    void drawBackground(Merra::CDrawContext* context, const Merra::CRect& rect, Merra::CCustomOptionMenu* menu) override;
    void drawItem(Merra::CDrawContext* context, const Merra::CRect& rect, Merra::CMenuItem* item, int32_t state,
                  Merra::CCustomOptionMenu* menu) override;
    // A separator 10 x 5; never a column break.
    bool measureItem(Merra::CMenuItem* item, int32_t* width, int32_t* height, Merra::CCustomOptionMenu* menu) override;

    Merra::CBitmap* getIcon(int32_t tag) const;
    int32_t getIconCount() const { return count_; }

    float horizontalScale = kScale;
    float verticalScale = kScale;

private:
    Merra::CBitmap** icons_;
    int32_t count_;
};

// The unison page's vibrato-shape menu: 12 icons, the last three the editor's custom shapes.
class CUnisonVibtratoHandler : public CGenericBitmapContext {
public:
    static constexpr int32_t kIcons = 12;
    // The view reaches the editor for the custom icons. Owned by the caller.
    static CUnisonVibtratoHandler* create(Merra::CView* view);

private:
    CUnisonVibtratoHandler() : CGenericBitmapContext(slots_, kIcons) {}
    Merra::CBitmap* slots_[kIcons] = {};
};

// The LFO page's shape menu: 20 icons, the last three the editor's custom shapes.
class CLFOShapeHandler : public CGenericBitmapContext {
public:
    static constexpr int32_t kIcons = 20;
    static CLFOShapeHandler* create(Merra::CView* view);

private:
    CLFOShapeHandler() : CGenericBitmapContext(slots_, kIcons) {}
    Merra::CBitmap* slots_[kIcons] = {};
};

}  // namespace ContextHanlder
