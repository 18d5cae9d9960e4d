/*
 * Shows a text that fades away by itself. Setting a text starts the timer, and each draw before
 * the timer finishes marks the view dirty again, which keeps the fade running.
 */
#include "source/editor/CFadingReadout.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"

CFadingReadout::CFadingReadout(const Merra::CRect& size, int32_t tag, const char* text)
    : Merra_TextEdit(size, tag, text)
{
    fadeTimer.delay = kHoldMs;
    fadeTimer.duration = kFadeMs;
}

void CFadingReadout::setText(const char* text)
{
    if (!text || !*text) {
        // A cleared hint goes at once; it starts no fade.
        const char* shown = getText();
        // Clearing an already empty readout asks for no repaint.
        if (shown && *shown) {
            Merra_TextEdit::setText("");
            setDirty(true);
        }
        return;
    }
    Merra_TextEdit::setText(text);
    fadeTimer.start();
}

void CFadingReadout::draw(Merra::CDrawContext* context)
{
    if (!context)
        return;
    const float alpha = context->getGlobalAlpha();
    const float p = fadeTimer.getProgress();
    if (!fadeTimer.isFinished()) {
        // The square makes the fade start slowly and end fast: progress 0.5 still leaves 0.75
        // opacity.
        context->setGlobalAlpha(1.0f - p * p);
        Merra_TextEdit::draw(context);
        setDirty(true);
    }
    // Restores the caller's alpha so that later drawing is not faded.
    context->setGlobalAlpha(alpha);
}

bool CFadingReadout::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFadingReadout") == 0) || Merra_TextEdit::isTypeOf(className);
}
