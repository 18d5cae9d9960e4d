/*
 * Supplies the key geometry, octave grid and key lights for views that show a keyboard. keyLeft
 * and keyRight define each key's horizontal span, and keyAt and drawKeys both build on them, so
 * clicks and drawing agree. updateKeyLights sets the light levels from the sender's active keys,
 * and drawKeys paints them and steps the fade. A caller therefore has to keep redrawing while
 * drawKeys returns true, or a fading key stays half lit.
 */
#include "source/editor/views/CVectorMidiKeys.h"

#include <cstdio>

#include "source/engine/IMidiNotificationSender.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

namespace {

const char* const kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

}  // namespace

CVectorMidiKeys::KeyColours CVectorMidiKeys::KeyColours::fromSkin()
{
    CSkinFile* skin = getSkinFile();
    // The braces fill KeyColours by position: white, black, active, mouse-over.
    return {skin->getColor("center.zones.display.key.color_white"), skin->getColor("center.zones.display.key.color_black"),
            skin->getColor("center.zones.display.key.color_active"),
            skin->getColor("center.zones.display.key.color_mouseover")};
}

CVectorMidiKeys::CVectorMidiKeys()
{
    for (CAnimationTimer& timer : keyTimers)
        timer.duration = kFadeMs;
}

float CVectorMidiKeys::keyLeft(int32_t key, double left) const
{
    // Positions count in white key widths, seven per octave. Key 60 starts at 7 * 5 = 35 widths
    // plus the start of its step within the octave.
    return float(left) + (float(7 * (key / 12)) + kKeyStart[key % 12]) * whiteKeyWidth;
}

float CVectorMidiKeys::keyRight(int32_t key, double left) const
{
    return float(left) + (float(7 * (key / 12)) + kKeyEnd[key % 12]) * whiteKeyWidth;
}

int32_t CVectorMidiKeys::keyAt(int32_t distance) const
{
    if (distance < 0)
        return 0;
    const float d = float(distance);
    // Both edges are inclusive and the search runs upwards, so the lowest key containing the point
    // wins. Distances that match no key give the last key, negative ones key 0.
    for (int32_t k = 0; k < kKeys; ++k)
        if (keyLeft(k, 0.0) <= d && d <= keyRight(k, 0.0))
            return k;
    return kKeys - 1;
}

std::string CVectorMidiKeys::noteName(int32_t note)
{
    char text[16];
    // The double remainder keeps the index within 0..11 for negative notes: -1 % 12 is -1, and
    // adding 12 gives 11.
    std::snprintf(text, sizeof(text), "%s%i", kNoteNames[((note % 12) + 12) % 12], note / 12 - 3);
    return text;
}

CColor tintTowards(const CColor& colour, const CColor& tint)
{
    CColor out;
    CColor::interpolate(out, colour, tint, 0.4f);
    return out;
}

void CVectorMidiKeys::drawGrid(CDrawContext* context, const CRect& r)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::font_item_t font = skin->zonesLayout.display_font;
    context->setFont(&kFontOswald, font.size, font.face);
    context->setFontColor(font.color);
    const int32_t w = int32_t(whiteKeyWidth);
    const double kbH = keyboardHeight;
    for (int32_t i = 0; i < 80; ++i) {
        const double x = double(int32_t(i * w + r.left));
        context->setLineWidth(0.5);
        context->setFrameColor(i == 35 ? skin->kDisplayColor5 : skin->kDisplayColor2);
        context->drawLine(x + 0.5, r.top + 2, x + 0.5, r.bottom - 11 - kbH);
        // Tested after the thin line is drawn, so the first line beyond the right edge still
        // appears, but without octave marks or a label.
        if (x > r.right)
            break;
        if (i % 7 != 0)
            continue;
        context->setLineWidth(0.75);
        context->drawLine(x + 0.5, r.top, x + 0.5, r.bottom - 11 - kbH);
        context->drawLine(x + 0.5, r.bottom - 8 - kbH, x + 0.5, r.bottom - 1 - kbH);
        char octave[16];
        std::snprintf(octave, sizeof(octave), "%d", i / 7 - 3);
        context->drawString(octave, CRect(x, r.bottom - 8 - kbH, x + 7 * w, r.bottom - kbH), true, kCenterText);
    }
    context->drawLine(r.left, r.bottom - 8.5 - kbH, r.right, r.bottom - 10.5 - kbH);
}

bool CVectorMidiKeys::drawKeys(CDrawContext* context, const CRect& r)
{
    context->setLineWidth(0.5);
    context->setFrameColor(CColor(0, 0, 0, 255));
    bool lit = false;
    // White keys first, so that the black ones lie on top.
    for (const bool whitePass : {true, false})
        for (int32_t k = firstNote; k < firstNote + keyCount && k < kKeys; ++k) {
            const int32_t step = k % 12;
            if (kWhite[step] != whitePass)
                continue;
            const CRect key(keyLeft(k, r.left), r.top, keyRight(k, r.left), r.top + kKeyHeight[step] * keyboardHeight);
            context->setFillColor(whitePass ? colours.white : colours.black);
            context->drawRect(key, kDrawFilledAndStroked);
            // Level 255 means held, 1 to 254 fading and 0 dark. The level also serves as the alpha
            // of the active colour.
            if (keyLevel[k] <= 0)
                continue;
            // Set even if the level drops to 0 below, so that one more draw follows and paints the
            // key dark.
            lit = true;
            CColor active = colours.active;
            active.alpha = uint8_t(keyLevel[k]);
            context->setFillColor(active);
            context->drawRect(key, kDrawFilled);
            if (keyLevel[k] < 255) {
                const float p = keyTimers[k].getProgress();
                // The new level shows at the next draw. Halfway through the fade it is 127, and it
                // starts from 254, so a fading key is not mistaken for a held one.
                keyLevel[k] = keyTimers[k].isFinished() ? 0 : int32_t(254.0f - 254.0f * p);
            }
        }
    return lit;
}

void CVectorMidiKeys::clearKeyLights()
{
    for (int32_t k = 0; k < kKeys; ++k) {
        // The timers are ended together with the levels, so no fade is left running.
        keyTimers[k].finish();
        keyLevel[k] = 0;
    }
}

void CVectorMidiKeys::updateKeyLights(CBaseObject* sender, int32_t generatorIndex, bool visible)
{
    // A hidden view drops its lights, so keys released meanwhile do not show as held later.
    if (!visible) {
        clearKeyLights();
        return;
    }
    // A null sender, or one without this interface, gives null here and leaves the lights as they
    // are.
    auto* keys = dynamic_cast<IMidiNotificationSender*>(sender);
    if (!keys)
        return;
    int32_t table[kKeys] = {};
    keys->getActiveKeys(generatorIndex, table);
    for (int32_t k = 0; k < kKeys; ++k) {
        if (table[k] != 0) {
            keyLevel[k] = 255;
        } else if (keyLevel[k] == 255) {
            // Leaving 255 marks the release as seen. Later calls during the fade then do not
            // restart the timer, while a new press sets 255 again.
            keyLevel[k] = 254;
            keyTimers[k].start();
        }
    }
}

}  // namespace Merra
