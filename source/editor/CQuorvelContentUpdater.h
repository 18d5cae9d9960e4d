#pragma once

#include <cstdint>

namespace Merra {
class CView;
}

// The editor's offer to install the module presets this build ships (arpeggiator patterns and
// the like) when the content location lacks them. Carries no data. GUI thread.
class CQuorvelContentUpdater {
public:
    // The files that must be there for the module presets to count as current: content folder
    // kind and path inside it.
    struct UpdateCheckEntry {
        int32_t kind;
        const char* relativePath;
    };
    static constexpr UpdateCheckEntry kUpdateCheckTable[] = {{1, "Chords/Basic Chords 1.arpPreset"}};

    // True as soon as one file of the table is missing.
    static bool isUpdateNeeded();
    // Asks in a box over the view; "OK" hands the built-in update archive to the content import
    // dialog of the view's frame, started at once; "CANCEL" leaves everything as it was.
    void open_content_updater(Merra::CView* view);

protected:
    ~CQuorvelContentUpdater() = default;
};
