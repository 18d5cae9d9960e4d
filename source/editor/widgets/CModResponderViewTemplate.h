#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"

namespace Merra {

class CFrame;

// The drop highlight every modulation-aware control draws last: the first highlighted zone
// filled in translucent white and framed in the skin's highlight colour and width. Nothing when
// no zone is highlighted.
void drawModDropHighlight(CDrawContext* context, const IModDragNDropResponderMulti& responder);
// The same highlight over a rectangle of the caller's choosing.
void drawModDropHighlightRect(CDrawContext* context, const CRect& rect, uint8_t fillAlpha = 100);

// Sends "Notify:ModMatrixModified" to the view's frame with the view as sender.
void notifyModMatrixModified(CView* view);

// A framework view class that takes dropped modulation sources: the view's four drag operations
// are the responder's. With kContainer 0 the zones are in the coordinates of the view's own
// rectangle (its parent's); with 1 the base is a container, the zones are relative to its
// top-left corner, and what the zones do not take goes on to the children. A disabled view
// ignores drags and answers a drop as handled.
template <class Base, class Responder, int kContainer>
class CModResponderViewTemplate : public Base, public Responder {
public:
    template <class... Arguments>
    explicit CModResponderViewTemplate(Arguments&&... arguments) : Base(std::forward<Arguments>(arguments)...)
    {
    }
    CModResponderViewTemplate(const CModResponderViewTemplate& other) : Base(other), Responder(other) {}

    // Only the highlight: classes built on an instance draw their content first.
    void draw(CDrawContext* context) override
    {
        drawHighlight(context);
        this->setDirty(false);
    }

    // A container paints its children through here; its highlight goes over them.
    void drawRect(CDrawContext* context, const CRect& updateRect) override
    {
        Base::drawRect(context, updateRect);
        if constexpr (kContainer == 1)
            drawHighlight(context);
    }

    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        if (!this->getEnabled())
            return true;
        if (Responder::onDrop(drag, toZones(where)))
            return true;
        if constexpr (kContainer == 1)
            return Base::onDrop(drag, where);
        return false;
    }
    void onDragEnter(CDragContainer* drag, const CPoint& where) override { onDragMove(drag, where); }
    void onDragLeave(CDragContainer* drag, const CPoint& where) override
    {
        if (!this->getEnabled())
            return;
        const bool was = this->hasHighlightedZone();
        Responder::onDragLeave(drag, toZones(where));
        if (was)
            this->invalid();
        if constexpr (kContainer == 1)
            Base::onDragLeave(drag, where);
    }
    void onDragMove(CDragContainer* drag, const CPoint& where) override
    {
        if (!this->getEnabled())
            return;
        const bool was = this->hasHighlightedZone();
        const CRect before = this->getHighlightedZoneRect();
        Responder::onDragMove(drag, toZones(where));
        if (was != this->hasHighlightedZone() || !sameRect(before, this->getHighlightedZoneRect()))
            this->invalid();
        if constexpr (kContainer == 1)
            Base::onDragMove(drag, where);
    }
    // Tells the frame after every assign of an enabled view, whether or not a route was made.
    void assign(mod_source_t* source, mod_target_t* target) override
    {
        if (!this->getEnabled())
            return;
        Responder::assign(source, target);
        notifyModMatrixModified(this);
    }

    bool isTypeOf(const char* className) const override
    {
        return (className && std::strcmp(className, "CModResponderViewTemplate") == 0) || Base::isTypeOf(className);
    }
    const char* getClassName() const override { return "CModResponderViewTemplate"; }
    CView* newCopy() const override { return new CModResponderViewTemplate(*this); }

protected:
    // The highlight over whatever the class drew; a container's zones are drawn in its own
    // coordinates.
    void drawHighlight(CDrawContext* context)
    {
        if constexpr (kContainer == 1) {
            CPoint saved;
            this->pushDrawOffset(context, saved);
            drawModDropHighlight(context, *this);
            this->popDrawOffset(context, saved);
        } else {
            drawModDropHighlight(context, *this);
        }
    }

private:
    CPoint toZones(const CPoint& where) const
    {
        if constexpr (kContainer == 1)
            return CPoint(where.x - this->getViewSize().left, where.y - this->getViewSize().top);
        return where;
    }
    static bool sameRect(const CRect& a, const CRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    void invalid() { this->setDirty(true); }
};

}  // namespace Merra
