#pragma once

#include <cstdint>

namespace Merra {

// A content-browser file view as the audio previews reach it: it shows whether its entry's
// preview plays and where. The view itself belongs to the content browser.
class CFileView {
public:
    virtual ~CFileView() = default;
    // 1 playing, 0 stopped.
    virtual void setPreviewState(int32_t state) = 0;
    // The play position 0..1.
    virtual void setPreviewPosition(float position) = 0;
    // Marks the view for redrawing.
    virtual void setDirty(bool dirty = true) = 0;
};

}  // namespace Merra
