#pragma once

#include <cstdint>
#include <string>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CBaseObject;
class CDrawContext;

// The keyboard the key-zone views share: where each of the 128 keys lies for a white-key width,
// the octave grid, the keys, and the light of the keys that sound, each fading out over 500 ms
// after its note ends. A base without virtual operations of its own. GUI thread.
class CVectorMidiKeys {
public:
    static constexpr int32_t kKeys = 128;
    static constexpr int32_t kFadeMs = 500;
    // Where a key starts and ends within its octave, in white-key widths, and its height.
    static constexpr float kKeyStart[12] = {0.0f, 0.65f, 1.0f, 1.65f, 2.0f, 3.0f, 3.65f, 4.0f, 4.65f, 5.0f, 5.65f, 6.0f};
    static constexpr float kKeyEnd[12] = {1.0f, 1.35f, 2.0f, 2.35f, 3.0f, 4.0f, 4.35f, 5.0f, 5.35f, 6.0f, 6.35f, 7.0f};
    static constexpr float kKeyHeight[12] = {1.0f, 0.66f, 1.0f, 0.66f, 1.0f, 1.0f, 0.66f, 1.0f, 0.66f, 1.0f, 0.66f, 1.0f};
    static constexpr bool kWhite[12] = {true, false, true, false, true, true, false, true, false, true, false, true};

    // White key, black key, lit key, pointer over a key.
    struct KeyColours {
        CColor white, black, active, mouseOver;
        // "center.zones.display.key.color_white" and its three neighbours.
        static KeyColours fromSkin();
    };

    CVectorMidiKeys();

    // Left and right edge of key k with the key area's left edge at left.
    float keyLeft(int32_t key, double left) const;
    float keyRight(int32_t key, double left) const;
    // The key at a whole-pixel distance from the key area's left edge: the first whose span
    // holds it (the lower note where keys overlap), 0 left of the keys, 127 past them.
    int32_t keyAt(int32_t distance) const;
    // "C#2" for note 61, "C -3" for note 0.
    static std::string noteName(int32_t note);

    // The octave grid over rect, C lines and octave numbers above the keyboard's strip.
    void drawGrid(CDrawContext* context, const CRect& rect);
    // The keys in the top keyboardHeight pixels of rect, lit ones over them; true while one is.
    bool drawKeys(CDrawContext* context, const CRect& rect);

    // "Notify:MidiStateChanged": the sender's key table of the generator lights the sounding
    // keys and starts the fade of those that stopped; a hidden view keeps none lit.
    void updateKeyLights(CBaseObject* sender, int32_t generatorIndex, bool visible);
    // "Notify:BeginSetPreset", and a hidden view: every key dark at once.
    void clearKeyLights();
    int32_t getKeyLevel(int32_t key) const { return key >= 0 && key < kKeys ? keyLevel[key] : 0; }

    int32_t keyCount = kKeys;
    int32_t firstNote = 0;
    int32_t keyboardHeight = 25;
    int32_t keyLevel[kKeys] = {};
    CAnimationTimer keyTimers[kKeys];
    float whiteKeyWidth = 7.0f;
    KeyColours colours;
};

// The fill of a handle whose partner sits on the same value: 40 % of the way to the tint.
CColor tintTowards(const CColor& colour, const CColor& tint);

// The press and the release of the views that drag keys over the keyboard: a press with the
// left button takes the handle under the pointer and is handled as a move at once, so a click
// on a handle already moves it; the release ends the drag.
template <class KeyView>
CMouseEventResult pressKeyDrag(KeyView& view, CPoint& where, const CButtonState& buttons)
{
    view.mouseDown = true;
    view.currentNote = -1;
    view.dragMode = 0;
    if (buttons & kLButton)
        view.dragMode = view.hitTest(where);
    view.setDirty(true);
    view.onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

template <class KeyView>
CMouseEventResult releaseKeyDrag(KeyView& view, CPoint& where, const CButtonState& buttons)
{
    view.dragMode = 0;
    view.mouseDown = false;
    view.onMouseMoved(where, buttons);
    view.setDirty(true);
    return kMouseEventHandled;
}

}  // namespace Merra
