#pragma once

#include <cstdint>

class CQuorvel;

// The browser's audio previews of one core. None is built yet: nothing ever plays, so the
// processing cycle never mixes one in.
class CAudioPreviews {
public:
    explicit CAudioPreviews(CQuorvel* owner) : owner_(owner) {}

    // A preview plays or its stop tail is pending.
    bool isPreviewSounding() const { return false; }
    // Adds the preview onto the main pair.
    void render(float** /*pair*/, int32_t /*frames*/) {}

private:
    CQuorvel* owner_;
};
