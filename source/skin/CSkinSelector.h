#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CRect.h"
#include "lib/Merra_CView.h"

namespace Merra {

class CBitmap;
class ISkinFileContainer;

// The "SKIN" tab of the system page: every available skin as a card in a horizontal strip (a
// preview with a fading mirror image, the skin's name, author and info line). Clicks left or
// right of the centre step the strip card by card; a left click on the selected card stores its
// skin in "SkinFile" (the editor applies it when its frame is built again); a right click on a
// user's zip skin offers to publish it as a product skin file. GUI thread only.
class CSkinSelector : public CView {
public:
    // One card.
    struct entry_t {
        entry_t();
        ~entry_t();
        entry_t(const entry_t&) = delete;
        entry_t& operator=(const entry_t&) = delete;

        std::string container_name;  // how "SkinFile" names the skin; also the sort key
        std::string display_name;
        std::string author_line;  // "AUTHOR: " and the description's author
        std::string info_line;    // "INFO: " and the description's link
        std::string list_name;    // as the skin list names it
        bool focused = false;
        bool active = false;
        CBitmap* canvas = nullptr;  // owned: preview and mirror image
        CRect bounds;               // in the view's coordinates, set on every paint
        CRect name_rect{0, 3, 350, 28};
        CRect author_rect{0, 239, 350, 264};
        CRect info_rect{0, 259, 350, 284};
        CRect activate_rect{135, 33, 215, 58};
        CAnimationTimer pulse;       // the ACTIVATE button's swing
        CBitmap* preview = nullptr;  // owned until the first paint turns it into the canvas
    };

    // The strip moves by this much per card.
    static constexpr double kCardStep = 400.0;
    static constexpr double kCardWidth = 350.0;
    static constexpr double kCardHeight = 310.0;
    // The preview fills the top 198 rows; the mirror image and its blur reach row 297.
    static constexpr int32_t kCanvasWidth = 310;
    static constexpr int32_t kCanvasHeight = 298;
    static constexpr int32_t kPreviewHeight = 198;

    // Builds the list and selects the stored skin.
    CSkinSelector(const CRect& size, CFrame* frame);
    // Frees the cards under the frame's lock.
    ~CSkinSelector() override;

    // "Notify:ConfigChanged" selects the stored skin again; every message then goes on to the view.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // Always handled.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    // Stores the selected card's skin as the choice and tells the user when it takes effect.
    void activateSelected();
    // The context menu's action: asks for a destination and writes the zip skin of the skins
    // folder that the list name names as a product skin file there.
    static void publishSkinFile(CSkinSelector* selector, const std::string& listName);

    // The canvas's mirror image of its preview rows, before the blur softens it: row 206 + r
    // takes row 198 - r at (90 - r) / 90 of half opacity, for r from 0 to 89.
    static void mirrorPreview(CBitmap& canvas);

    const std::vector<entry_t*>& getEntries() const { return entries; }
    int32_t getSelected() const { return selected; }
    double getTargetScroll() const { return targetScroll; }
    double getScroll() const { return scroll; }
    const CRect& getInnerRect() const { return innerRect; }
    bool isLeftArrowShown() const { return leftArrowShown; }
    bool isRightArrowShown() const { return rightArrowShown; }
    const CRect& getLeftArrowRect() const { return leftArrowRect; }
    const CRect& getRightArrowRect() const { return rightArrowRect; }

    // Appends the built-in skins, then the zip and product skin files of the skins folder in
    // folder order, each with its extension; entries already in the list stay in front.
    static void fillSkinList(std::vector<std::string>& list);
    // Appends the built-in skins in their fixed order.
    static void addInternalSkins(std::vector<std::string>& list);

private:
    void buildList();
    void deleteEntries();
    void fillEntry(entry_t& entry, ISkinFileContainer* container, const std::string& listName);
    void selectStoredSkin();
    void updateActive();
    void layoutCards();
    // Turns the card's preview into its canvas: the picture, its mirror image, the blur.
    static void paintCanvas(entry_t& entry);
    void drawCard(CDrawContext* context, entry_t& entry);
    void drawArrows(CDrawContext* context);
    void openPublishMenu(const CPoint& where, const std::string& listName);

    std::vector<entry_t*> entries;
    double targetScroll = 0.0;
    double scroll = 0.0;
    CRect innerRect;
    CRect leftArrowRect;
    CRect rightArrowRect;
    int32_t selected = 0;
    bool leftArrowShown = false;
    bool rightArrowShown = false;
};

}  // namespace Merra
