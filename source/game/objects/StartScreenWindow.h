#pragma once

// The base of the title screen's full-view windows (high scores, instructions, credits): an area
// for the background picture, the picture itself, and the open flag, which is the node's
// visible flag. The screen keeps its windows as members, not as children, and calls the hooks
// right after it opens or closes one.

#include "source/game/engine/CBitmap.h"
#include "source/game/engine/Object2D.h"

namespace Zapfield {

class StartScreenWindow : public core2D::Object2D {
public:
    // Closed, over the view above the bottom bar, without a picture.
    StartScreenWindow();
    // Frees the picture through the host; a window that never loaded one calls nothing.
    ~StartScreenWindow() override;

    // The children, only while open.
    void draw(IDrawCallback* callback, int ms) override;

    virtual void onOpen() = 0;
    virtual void onClose() = 0;

    bool isOpen() const { return visible; }

    // The title screen's names.
    void open() { onOpen(); }
    void close() { onClose(); }

    CRect area;
    CBitmap* background;

protected:
    // The picture over the whole area, when there is one.
    void drawBackground(IDrawCallback* callback);
};

}  // namespace Zapfield
