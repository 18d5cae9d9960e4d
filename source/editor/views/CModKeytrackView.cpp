/*
 * Draws three draggable note markers above a small keyboard and keeps them in step with the core.
 * Notes become screen positions through keyLeft and keyRight after adding kMarkerOffset, and mouse
 * positions become notes through keyAt after subtracting it, so both directions must use the same
 * offset. A drag changes one note within the limits set by its neighbours and writes it to the
 * core at once. In the other direction, notify reloads the notes after a preset change and passes
 * MIDI state changes to the key lights.
 */
#include "source/editor/views/CModKeytrackView.h"

#include <algorithm>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/views/RotatedCaption.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

constexpr double kMarkerWidth = 5.0;
constexpr double kMarkerHeight = 20.0;

}  // namespace

CModKeytrackView::CModKeytrackView(const CRect& size, CQuorvel* core_, const KeyColours& keyColours)
    : CView(size), core(core_), fontSize(int32_t(getSkinFile()->zonesLayout.rowlabel_font.size))
{
    colours = keyColours;
    // The areas for caption and keys are computed in this override, so it has to run once here
    // before the first draw or hit test.
    setViewSize(size, false);
}

void CModKeytrackView::setViewSize(const CRect& rect, bool invalidate)
{
    CView::setViewSize(rect, invalidate);
    setMouseableArea(rect);
    const CRect keys = getSkinFile()->zonesLayout.key_pos;
    labelArea = rect;
    labelArea.right = keys.left - 1;
    keyArea = keys;
    // key_pos is relative to the view's left edge and to the top of the keyboard strip. With a
    // bottom of 100 and a keyboardHeight of 20, a key_pos.top of 0 lands at 80.
    keyArea.offset(CPoint(rect.left, rect.bottom - keyboardHeight));
}

int32_t CModKeytrackView::hitTest(const CPoint& where) const
{
    const double top = getViewSize().top;
    const int32_t notes[3] = {noteLow, noteCentre, noteHigh};
    for (int32_t i = 0; i < 3; ++i) {
        // Notes near the upper end share the last key instead of running past it.
        const int32_t key = std::clamp(notes[i] + kMarkerOffset, 0, kKeys - 1);
        const double bottom = top + kKeyHeight[key % 12] * keyboardHeight;
        // The target is as wide as the marker's key, not the drawn marker. Where targets overlap,
        // the lower marker wins, since low is tested first.
        if (where.x >= keyLeft(key, keyArea.left) && where.x <= keyRight(key, keyArea.left) && where.y >= top &&
            where.y <= bottom)
            return i + 1;
    }
    return kNone;
}

void CModKeytrackView::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::zones_layout_t& zones = skin->zonesLayout;
    const CRect& v = getViewSize();
    const char* const caption[2] = {"MOD MATRIX", "KEYTRACK"};
    drawRotatedCaption(context, labelArea, caption, 2, &kFontOswald, fontSize, zones.rowlabel_font.color);

    const auto markerX = [this](int32_t note) {
        return double(keyLeft(std::clamp(note + kMarkerOffset, 0, kKeys - 1), keyArea.left));
    };
    const double xLow = markerX(noteLow), xCentre = markerX(noteCentre), xHigh = markerX(noteHigh);
    const double y = v.top;
    // The outline is 20 high at the low marker and 5 high at the centre, from y + 15 to y + 20.
    // The second polygon mirrors it up to the high marker, which gives the V.
    const CPoint down[4] = {CPoint(xLow, y), CPoint(xLow, y + kMarkerHeight), CPoint(xCentre, y + kMarkerHeight),
                            CPoint(xCentre, y + 0.75 * kMarkerHeight)};
    context->fillRectLinearGradient(CRect(xLow, y, xCentre, y), zones.volume_fade_gradient_color2,
                                    zones.volume_fade_gradient_color1, 1.0);
    context->drawPolygon(down, 4, kDrawFilled, true, false);
    const CPoint up[4] = {CPoint(xCentre, y + kMarkerHeight), CPoint(xHigh, y + kMarkerHeight), CPoint(xHigh, y),
                          CPoint(xCentre, y + 0.75 * kMarkerHeight)};
    context->fillRectLinearGradient(CRect(xCentre, y, xHigh, y), zones.volume_fade_gradient_color1,
                                    zones.volume_fade_gradient_color2, 1.0);
    context->drawPolygon(up, 4, kDrawFilled, true, false);
    context->setFillColor(skin->kDisplayColor5);
    for (const double x : {xLow, xCentre, xHigh})
        context->drawRect(CRect(x, y, x + kMarkerWidth, y + kMarkerHeight), kDrawFilled);

    // 75 white keys span the 128 MIDI notes: ten octaves of 7, then C, D, E, F and G.
    drawGrid(context, CRect(keyArea.left, v.top, keyArea.left + 75 * whiteKeyWidth, v.bottom));
    const bool lit = drawKeys(context, keyArea);
    // drawKeys also advances the fade of released keys, so the view has to stay dirty while a key
    // is lit.
    setDirty(lit);
}

CMouseEventResult CModKeytrackView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    return pressKeyDrag(*this, where, buttons);
}

CMouseEventResult CModKeytrackView::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    if (!mouseDown || dragMode == kNone || !core)
        return kMouseEventHandled;
    const CRect& v = getViewSize();
    const double x = std::clamp(where.x, v.left, v.right - 2);
    // Undoes the marker offset, so the marker lands on the key under the mouse.
    const int32_t n = keyAt(int32_t(x - keyArea.left)) - kMarkerOffset;
    switch (dragMode) {
    case kLow:
        // Stays at least one below the centre but not below 0. With the centre at 36, a drag to 45
        // stops at 35.
        noteLow = n <= 0 ? 0 : std::min(n, std::max(noteCentre - 1, 0));
        core->setKeytrackLowNote(uint8_t(noteLow));
        currentNote = noteLow;
        break;
    case kCentre:
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. With low 95 and high 96 both bounds are 96.
        noteCentre = std::clamp(n, noteLow + 1, std::max(noteLow + 1, noteHigh - 1));
        core->setKeytrackCenterNote(uint8_t(noteCentre));
        currentNote = noteCentre;
        break;
    default:
        noteHigh = std::min(std::max(n, noteCentre + 1), 127);
        core->setKeytrackHighNote(uint8_t(noteHigh));
        currentNote = noteHigh;
        break;
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CModKeytrackView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return releaseKeyDrag(*this, where, buttons);
}

CMessageResult CModKeytrackView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::MidiStateChanged) {
        const bool visible = isVisibleInHierarchy();
        // Called for a hidden view too, because that clears its lights.
        updateKeyLights(sender, -1, visible);
        if (visible)
            setDirty(true);
    } else if (message == Notify::BeginSetPreset) {
        clearKeyLights();
    } else if (message == Notify::PresetChanged && core) {
        // The upper limit of 122 plus the marker offset of 5 gives key 127. The view's copies
        // alone are set here; nothing is written back to the core.
        noteLow = std::clamp(int32_t(core->getKeytrackLowNote()), 5, 122);
        noteCentre = std::clamp(int32_t(core->getKeytrackCenterNote()), 5, 122);
        noteHigh = std::clamp(int32_t(core->getKeytrackHighNote()), 5, 122);
        setDirty(true);
    }
    return CView::notify(sender, message);
}

}  // namespace Merra
