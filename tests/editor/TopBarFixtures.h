#pragma once

// The top bar's views in the open editor of a core, with the built factory skin active: the
// skin first, so that the core's editor opens on it too.

#include <cstdlib>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/skin/SkinOpening.h"
#include "support/DisplayCanvas.h"
#include "support/engine/EngineTestHarness.h"

namespace topbartest {

inline void loadBuiltFactorySkin(skinmodeltest::InstalledModel& installed)
{
    if (installed.keepsFactorySkin())
        return;
    Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
    ASSERT_NE(factory, nullptr) << "the main archive holds the factory skin";
    installed.model.loadSkin(factory);
    factory->release();
}

class FactorySkinEditor {
public:
    FactorySkinEditor() { loadBuiltFactorySkin(skin); }
    ~FactorySkinEditor() { close(); }

    CQuorvel& core() { return engine.core(); }
    CQuorvelEditor& editor() { return *core().getQuorvelEditor(); }
    Merra::CFrame* open()
    {
        editor().open(&parentWindow);
        return editor().getFrame();
    }
    void close()
    {
        if (editor().getFrame())
            editor().close();
    }

    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    enginetest::EngineTestHarness engine;
    int parentWindow = 0;
};

inline bool nearColour(const Merra::CColor& c, const Merra::CColor& to, int tolerance)
{
    return std::abs(c.red - to.red) <= tolerance && std::abs(c.green - to.green) <= tolerance &&
           std::abs(c.blue - to.blue) <= tolerance;
}

// Pixels of the canvas within the rectangle close to the colour.
inline int countNear(const displaytest::Canvas& canvas, const Merra::CRect& area, const Merra::CColor& colour,
                     int tolerance)
{
    int count = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            count += nearColour(canvas.at(x, y), colour, tolerance);
    return count;
}

}  // namespace topbartest
