#pragma once

// The drum sequencer's flam and roll menu: off, the two reverse-sample settings and one
// sub-menu per roll count, each roll drawn with its velocity shape. Choosing an entry sets the
// flam of every selected event of the grid. GUI thread.

#include <array>
#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"

class CQuorvel;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CDrumKitSequencerView;

class CFlamOptionMenu : public CCustomOptionMenu, public CDefaultCustomHandler {
public:
    // The roll patterns of one hit count, as the sub-menus list them.
    struct RollGroup {
        int32_t hits;
        int32_t count;
        std::array<int32_t, 9> patterns;
    };
    static constexpr std::array<RollGroup, 7> kRollGroups = {{
        {2, 4, {1, 8, 9, 10}},
        {3, 6, {2, 11, 12, 13, 14, 15}},
        {4, 7, {3, 16, 17, 18, 19, 20, 21}},
        {5, 7, {4, 22, 23, 24, 25, 26, 27}},
        {6, 7, {5, 28, 29, 30, 31, 32, 33}},
        {7, 7, {6, 34, 35, 36, 37, 38, 39}},
        {8, 9, {7, 40, 41, 42, 43, 44, 45, 46, 47}},
    }};

    CFlamOptionMenu(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter = nullptr,
                    const char* const* entries = nullptr, int32_t count = 0);
    ~CFlamOptionMenu() override;

    // Checks and selects the entry of the flam value, in a sub-menu too; false when none has it.
    bool setCurrentByTag(int32_t flam) override;
    // The chosen pattern's own name when the current entry is a sub-menu.
    void updateDisplayText() override;
    void drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                  CCustomOptionMenu* menu) override;

    void setGrid(CDrumKitSequencerView* grid) { grid_ = grid; }
    void setCore(CQuorvel* core) { core_ = core; }
    // What a chosen entry of the menu or of a sub-menu does.
    void onFlamChosen(int32_t flam);
    COptionMenu* getRollMenu(int32_t hits) const;

private:
    CDrumKitSequencerView* grid_ = nullptr;
    CQuorvel* core_ = nullptr;
    std::array<COptionMenu*, kRollGroups.size()> rollMenus_{};  // owned by their entries
};

}  // namespace Merra
