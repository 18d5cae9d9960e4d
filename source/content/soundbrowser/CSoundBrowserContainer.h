#pragma once

// An oscillator's sound browser: the overlay on the editor's frame that lists basic shapes,
// freeform shapes, wavetables, resampler content, samples, special samples and granular content
// in three lists (categories, groups, files), filters them by a search text, loads the chosen
// item into its oscillator with an undo step and previews it. One per oscillator, built hidden
// by the oscillator page. GUI thread, except the preview job.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "source/content/ContentList.h"
#include "source/engine/modules/CModuleListener.h"

class CExpansion;
class CQuorvel;
class CWaveTableBrowser;

namespace Merra {

class CBitmap;
class CLambdaButton_Bitmap_SoundBrowser;
class CPreviewVolumeDial;
class CSoundBrowserListView;
class CSoundBrowserListView_File;
class Merra_ListView;
class Merra_TextEdit;

class CSoundBrowserContainer : public CViewContainer, public CModuleListener {
public:
    // One listed item. The texts are cut to their fields.
    struct browser_item_info_t {
        bool builtin = false;  // a basic shape
        int32_t index = 0;     // in itemTable; for a basic shape also its row in the shape table
        int32_t kind = 0;      // content-kind bit
        int32_t groupKey = 0;
        char name[255] = {};
        char group[255] = {};
        char path[514] = {};   // relative to the expansion's folder; "#WT_PRESET:" and id for a shape
        uint32_t hash = 0;
        CExpansion* expansion = nullptr;  // none for basic shapes and freeform files
    };

    // Content-kind bits of the items.
    static constexpr int32_t kKindShape = 1;
    static constexpr int32_t kKindWavetable = 2;
    static constexpr int32_t kKindSample = 4;
    static constexpr int32_t kKindSpecialSample = 8;
    static constexpr int32_t kKindFreeform = 16;
    static constexpr int32_t kKindResampler = 32;
    static constexpr int32_t kKindGranular = 64;

    // rect is the local frame of the children; the container's own size comes from the skin.
    CSoundBrowserContainer(const CRect& rect, CFrame* frame, CQuorvel* core, int64_t oscIndex);
    ~CSoundBrowserContainer() override;
    CSoundBrowserContainer(const CSoundBrowserContainer&) = delete;
    CSoundBrowserContainer& operator=(const CSoundBrowserContainer&) = delete;

    // The view.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void setVisible(bool visible) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(CKeyCode& key) override;
    bool removed(CView* parent) override;
    // The listener: an activated module of this browser's oscillator resynchronises it.
    void moduleActivated(CBasicModule* module, const char* label) override;

    // The search box and its reset button.
    void create_search_box(CFrame* frame);
    // Size, position, background and list heights of the current mode; the button shows it.
    void applyExpandMode(CLambdaButton_Bitmap_SoundBrowser* button);

    // Content, loading and previews.
    void fillCategories();
    void buildItems(int32_t kinds);
    void addContentItems(int32_t kind, ContentList& list, CExpansion* expansion);
    void addGroup(CExpansion* expansion, const char* name, int32_t key);
    void onSynthesisClicked(Merra_ListView* list, int32_t row, CRect rect, CPoint point, long buttons);
    void switchOscillatorMode(int32_t category);
    void onGroupClicked(Merra_ListView* list, int32_t row, CRect rect, CPoint point, long buttons);
    void fillFiles(int64_t groupKey);
    void loadItem(int32_t index, int32_t slot);
    void preview_item(browser_item_info_t* item);
    void stepItem(int32_t direction);
    void syncToOscillator(int32_t slot);
    // The groups of a category rebuilt under the frame lock, the first selected.
    void rebuildGroups(int32_t category);

    // The slot of the oscillator that loads and synchronisation work on: the stacker browser's
    // slot, 0 without one.
    int32_t stackerSlot() const;
    // Shown only while the editor shows this browser's oscillator.
    bool editorShowsOwnOscillator() const;

    int64_t oscIndex = 0;
    int64_t shownGroupKey = 0;
    int32_t expandMode = 0;
    CQuorvel* core = nullptr;
    int32_t categoriesBuilt = -1;
    CSoundBrowserListView* categoryList = nullptr;
    CSoundBrowserListView* groupList = nullptr;
    CSoundBrowserListView_File* fileList = nullptr;
    Merra_TextEdit* searchEdit = nullptr;
    std::string searchText;
    bool selfLoading = false;
    ContentList freeformContent;
    ::CWaveTableBrowser* stackerBrowser = nullptr;
    bool stepping = false;
    std::string previewPath;
    std::map<int32_t, CExpansion*> groupExpansions;
    std::map<int32_t, CBitmap*> categoryIcons;
    std::vector<browser_item_info_t*> itemTable;
    std::list<browser_item_info_t> items;
    bool needsResync = true;

    // The buttons and the dial, children of the container.
    CLambdaButton_Bitmap_SoundBrowser* closeButton = nullptr;
    CLambdaButton_Bitmap_SoundBrowser* fontSizeButton = nullptr;
    CLambdaButton_Bitmap_SoundBrowser* expandButton = nullptr;
    CLambdaButton_Bitmap_SoundBrowser* autoplayButton = nullptr;
    CLambdaButton_Bitmap_SoundBrowser* resetSearchButton = nullptr;
    CPreviewVolumeDial* volumeDial = nullptr;

private:
    // Row height font size + 2 on the three lists, each laid out again.
    void applyRowHeight();
    void onFontSizePressed();
    void onExpandPressed(const CPoint& where);
    void onAutoplayPressed();
    void onResetSearchPressed();
    void onSearchCommitted(const std::string& text);

    // content helpers
public:
    // True while a preview job of any browser runs (one at a time in the process).
    static bool isPreviewJobRunning();

private:
    // Steps 4 and 5 of a category click: the shown group again (else the first) and its files.
    void selectShownGroup();
    // Gives the list the keyboard, unless the browser is hidden.
    void focusList(CView* list);
    // The content reference of an item with an expansion, else its path.
    std::string itemReference(const browser_item_info_t& item) const;

    // This browser's preview job: its thread, the reference it plays and whether the browser
    // still lives for the job's posted work. The job ends before the browser goes.
    struct PreviewJob {
        struct State;
        PreviewJob() = default;
        ~PreviewJob();
        PreviewJob(const PreviewJob&) = delete;
        PreviewJob& operator=(const PreviewJob&) = delete;
        State* state = nullptr;
    };
    PreviewJob previewJob_;
    // end content helpers
};

}  // namespace Merra
