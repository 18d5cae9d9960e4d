/*
 * Keeps the sound browser's geometry and colours in one function-local record, built at first use
 * with its defaults; each skin load overwrites it in place, so references handed out earlier stay
 * valid and see the new values.
 */
#include "source/content/soundbrowser/SoundBrowserDisplaySkin.h"

#include "lib/Merra_CSkinFile.h"

SoundBrowserDisplaySkin& getSoundBrowserDisplaySkin()
{
    static SoundBrowserDisplaySkin record;
    return record;
}

void readSoundBrowserDisplaySkin(Merra::CSkinFile& skin)
{
    SoundBrowserDisplaySkin& record = getSoundBrowserDisplaySkin();
    record.pos = skin.getRect("osc.soundbrowser.display.pos");
    record.width1 = skin.getInt("osc.soundbrowser.display.width1");
    record.width2 = skin.getInt("osc.soundbrowser.display.width2");
    record.width3 = skin.getInt("osc.soundbrowser.display.width3");
    record.selectedBgColor = skin.getColor("osc.soundbrowser.display.selected_bg_color");
    record.fontColor = skin.getColor("osc.soundbrowser.display.font.color");
}
