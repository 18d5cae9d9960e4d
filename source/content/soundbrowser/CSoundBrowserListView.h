#pragma once

// The sound browser's lists: the category and group lists with an icon square before each row,
// and the file list that shows the preview's progress on the previewed row and loads on a press.
// GUI thread; the previewed hash is written by the preview job.

#include <atomic>
#include <cstdint>

#include "Controls/Merra_ListView.h"
#include "lib/Merra_CColor.h"

namespace Merra {

class CSoundBrowserContainer;

// Replaceable so that a host or test can keep time of its own: the millisecond tick count the
// file list times presses by (null: the system's).
using SoundBrowserTickSource = uint32_t (*)();
void installSoundBrowserTickSource(SoundBrowserTickSource source);

// A row list of the sound browser: text at the browsers' shared font size, the selected row
// on a rounded background, an icon square before the text when asked.
class CSoundBrowserListView : public Merra_ListView {
public:
    // Data-browser style 4, a 14-pixel bar drawn by the browser's drawer.
    CSoundBrowserListView(const CRect& size, CFrame* frame, CSoundBrowserContainer* owner, bool showIcons);

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void drawItem(CDrawContext* context, const CRect& cell, int32_t row) override;

    CSoundBrowserContainer* owner = nullptr;
    bool showIcons = false;

protected:
    // The selected background and the text, starting at textLeft.
    void drawRowText(CDrawContext* context, const CRect& cell, int32_t row, double textLeft);
};

// The file list: a press loads the row's item (a right press closes the browser, a double
// click loads and closes); a release soon after the press lets the preview end by itself, a
// release after holding stops it.
class CSoundBrowserListView_File : public CSoundBrowserListView {
public:
    // A release within this time of the press lets the preview play out.
    static constexpr uint64_t kPreviewHoldMs = 3000;

    CSoundBrowserListView_File(const CRect& size, CFrame* frame, CSoundBrowserContainer* owner);

    void drawItem(CDrawContext* context, const CRect& cell, int32_t row) override;
    void onItemClicked(int32_t row, const CRect& cell, const CPoint& where, CButtonState buttons) override;
    void onItemMouseUp(int32_t row, const CRect& cell, const CPoint& where, CButtonState buttons) override;

    // Hash of the item whose preview was started; 0 for none. Written by the preview job.
    std::atomic<uint32_t> previewHash{0};
    CColor previewColorLeft{255, 255, 255, 255};
    CColor previewColorRight{255, 255, 255, 255};
    uint64_t lastPressTicks = 0;
};

}  // namespace Merra
