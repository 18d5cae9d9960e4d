#pragma once

#include <cstdint>

namespace Merra {

// What the audio previews tell the view that started a file preview: whether it plays and
// where. The calls come from the audio thread or under the core's processing lock, so a view
// stores plain words and leaves its repaint to its own GUI-thread timer.
class IPreviewDisplay {
public:
    virtual ~IPreviewDisplay() = default;
    // 1 playing, 0 stopped.
    virtual void setPreviewState(int32_t state) = 0;
    // The play position 0..1.
    virtual void setPreviewPosition(float position) = 0;
    // The shown state changed; the view repaints on its own thread.
    virtual void requestPreviewRedraw() = 0;
};

}  // namespace Merra
