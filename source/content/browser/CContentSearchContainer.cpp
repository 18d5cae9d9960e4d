/*
 * Turns the user's filter choices into a list of presets and loads one on request. The filter
 * controls' handlers store their criterion and call rerun, which makes runSearch filter the tag
 * database's snapshot, refill the result rows and restart the random pick. Criteria and results
 * are reached through pointers, into the editor's fields when there is an editor, so that they
 * outlive the panel. An update of the tag database calls back and rebuilds categories, results and
 * artists. Row numbers of the result list are indexes into the stored results; clicks, keys and
 * the random button rely on that.
 */
#include "source/content/browser/CContentSearchContainer.h"

#include <algorithm>
#include <cmath>

#include "CORE/StringUtils.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/content/CExpansionManager.h"
#include "source/content/browser/CInfoViews.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/arp/ArpPanelControls.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kListStyle = 4;
constexpr long kDoubleClickBit = 0x400;
constexpr uint8_t kKeyUp = 12;
constexpr uint8_t kKeyRight = 13;
constexpr uint8_t kKeyDown = 14;
constexpr int32_t kKeyUsed = 1;
constexpr int32_t kKeyNotHandled = -1;
// Tags from 0 up are indexes into the artists list, so the two fixed entries use negative ones.
// This one matches no branch in onArtistSelected, which leaves the artist filter cleared.
constexpr int32_t kAllArtistsTag = -2;
constexpr int32_t kEmptyArtistTag = -1;
constexpr float kCategoryTagSize = 30.0f;
constexpr float kCategoryRadius = 6.0f;
constexpr uint32_t kMagnifierGlyph = 0x1F50D;
constexpr uint8_t kMagnifierAlpha = 15;

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

}  // namespace

// Category rows ---------------------------------------------------------------------------------

CCategoryListView::CCategoryListView(const CRect& size, CFrame* frame, int32_t style, int32_t scrollbarWidth)
    : Merra_ListView(size, frame, style, scrollbarWidth)
{
    CSkinFile* skin = getSkinFile();
    gradientTop = withAlpha(skin->kDisplayTextColor, 80);
    gradientBottom = withAlpha(skin->kDisplayTextColor, 20);
    // Without this key in the skin, tagColour keeps the value it was initialised with.
    if (skin->hasKey("browser.search.category.bg.color"))
        tagColour = skin->getColor("browser.search.category.bg.color");
}

// Paints from back to front: the selection, the large expansion tag over the whole cell, a blurred
// shadow of the name, then the name itself. Another order would cover the name.
void CCategoryListView::drawItem(CDrawContext* context, const CRect& cell, int32_t row)
{
    const item_info_t* item = getItem(row);
    if (!item)
        return;
    const text_style_t* style = &textStyle;
    if (item->selected) {
        context->fillRectLinearGradient(CRect(cell.left, cell.top, cell.left, cell.bottom), gradientTop,
                                        gradientBottom, 0.0);
        context->drawRoundRect(cell, kCategoryRadius, kDrawFilled);
        style = &selectedTextStyle;
    }
    // A strip at the foot of the cell, 4 taller than the font size: with a bottom of 100 and size
    // 20 it runs from 76 to 100.
    const CRect text(cell.left, cell.bottom - 4 - style->size, cell.right, cell.bottom);

    context->setFont(&kFontMyriadProBold, kCategoryTagSize, 0);
    context->setFontColor(tagColour);
    context->drawString(CExpansionManager::getExpansionTag(item->text.c_str()), cell, true, kCenterText);

    // The same strip moved down by 2, drawn in black with a blur of 1, so the name stays readable
    // over the tag.
    CRect shadow = text;
    shadow.top += 2;
    shadow.bottom += 2;
    context->setFontBlur(1.0f);
    context->setFontColor(CColor(0, 0, 0, 255));
    context->setFont(&kFontOswald, style->size, style->style);
    context->drawString(item->text.c_str(), shadow, true, kCenterText);

    context->setFontColor(style->colour);
    // Back to sharp before the name is drawn; the blur set for the shadow would otherwise apply to
    // it as well.
    context->setFontBlur(0.0f);
    context->drawString(item->text.c_str(), text, true, kCenterText);
}

// Result rows -----------------------------------------------------------------------------------

void CResultListview::drawRect(CDrawContext* context, const CRect& updateRect)
{
    context->setFontColor(CColor(255, 255, 255, kMagnifierAlpha));
    const CRect area = getViewSize();
    // Drawn before the base class paints the rows, so it lies behind them. It is sized 1.5 times
    // the height of the list (200 gives 300) and is faint, with an alpha of 15 out of 255.
    drawIconGlyph(context, area, float(area.getHeight() * 1.5), kMagnifierGlyph, true);
    Merra_ListView::drawRect(context, updateRect);
}

// The panel -------------------------------------------------------------------------------------

CContentSearchContainer::CContentSearchContainer(const char* prefix, CFrame* frame, CQuorvel* core,
                                                 CTagDatabase* tagDatabase, CExpansionBrowser* page)
    : CFadingContainer(CRect(), frame), tagDatabase(tagDatabase), core(core), expansionBrowser(page),
      prefix_(prefix ? prefix : "")
{
    // With an editor the criteria and results live in its fields and a later panel carries on with
    // them; otherwise the panel's own_ members serve. All five pointers must be set before build,
    // which already runs a search through them.
    CQuorvelEditor* editor = page ? page->editor : nullptr;
    searchTags = editor ? &editor->searchTags : &own_.tags;
    searchCategories = editor ? &editor->searchCategories : &own_.categories;
    searchArtist = editor ? &editor->searchArtist : &own_.artist;
    searchText = editor ? &editor->searchText : &own_.text;
    searchResults = editor ? &editor->searchResults : &own_.results;
    build();
}

void CContentSearchContainer::build()
{
    CSkinFile* skin = getSkinFile();
    const char* prefix = prefix_.c_str();
    const CRect mainArea = skin->getRect(prefix, ".pos");
    const CRect optionsArea = skin->getRect(prefix, ".options.container.pos");
    // The panel covers both areas, and origin moves skin coordinates into the panel's own. With
    // the main area at (100,50)-(500,650) and the options at (500,50)-(700,650), origin is
    // (-100,-50), so they land at (0,0)-(400,600) and (400,0)-(600,600).
    CRect whole = mainArea;
    whole.unite(optionsArea);
    setViewSize(whole, false);
    setMouseableArea(whole);
    const CPoint origin(-whole.left, -whole.top);
    const int32_t scrollbarWidth = skin->getInt(prefix, ".scrollbar_width");

    CRect mainPos = mainArea;
    mainPos.offset(origin);
    auto* main = new CViewContainer(mainPos, getFrame(), nullptr);
    main->setTransparency(true);
    main->setBackground(skin->getBitmap(prefix, ".bitmap_path"));
    addView(main);
    createLabelLayerFromSkin("browser.search.labels", main);

    categoryList = new CCategoryListView(skin->getRect(prefix, ".category.pos"), getFrame(), kListStyle,
                                         scrollbarWidth);
    categoryList->setScrollbarDrawer(getBrowserScrollBarDrawer());
    categoryList->clickCallback = [this](Merra_ListView*, int32_t row, CRect, CPoint, long) { onCategoryClicked(row); };
    const CSkinFile::font_item_t rowFont = skin->getFont(prefix, ".category.row_font");
    createTextStyle(categoryList->textStyle, rowFont);
    createTextStyle(categoryList->selectedTextStyle, rowFont);
    categoryList->rowHeight = skin->getInt(prefix, ".category.row_height");
    main->addView(categoryList);

    // Used as it stands, relative to the panel, to which the list is added directly; the shift by
    // origin applies to the two containers.
    const CRect resultsPos = skin->getRect(prefix, ".results.pos");
    resultList = new CResultListview(resultsPos, getFrame(), kListStyle, scrollbarWidth);
    resultList->setScrollbarDrawer(getBrowserScrollBarDrawer());
    resultList->clickCallback = [this](Merra_ListView*, int32_t row, CRect, CPoint, long buttons) {
        onResultClicked(row, buttons);
    };
    // A placeholder row that the first runSearch clears.
    resultList->addItem("- UPDATEING -");
    // The category list's look is copied first and the results' own values follow. The selected
    // fill colour and the row height must come after the copies, or the category list's values
    // would win.
    resultList->rowHeight = categoryList->rowHeight;
    resultList->rowStyle = categoryList->rowStyle;
    resultList->selectedRowStyle = categoryList->selectedRowStyle;
    resultList->textStyle = categoryList->textStyle;
    resultList->selectedTextStyle = categoryList->selectedTextStyle;
    // The width left beside the scroll bar: 300 wide with a bar of 8 gives 290.
    resultList->columnWidth = int32_t(resultsPos.getWidth() - 2 - scrollbarWidth);
    resultList->selectedRowStyle.fillColour = skin->getColor("browser.search.results.selected.color");
    resultList->rowHeight = skin->getInt(prefix, ".results.row_height");
    resultList->recalculateLayout(false);
    addView(resultList);

    CRect optionsPos = optionsArea;
    optionsPos.offset(origin);
    auto* options = new CViewContainer(optionsPos, getFrame(), nullptr);
    options->setTransparency(true);
    options->setBlendMode(100);
    options->setBackground(skin->getBitmap(prefix, ".options.container.bitmap_path"));
    addView(options);
    createLabelLayerFromSkin("browser.search.options.labels", options);

    tagView = new CTagView("browser.search.options.tags", getFrame(), core);
    tagView->setCallbacks({[this](CTagView*, int32_t, int32_t, bool) { onTagClicked(); }, [](CTagView*) {}});
    options->addView(tagView);

    searchBox = createTextEdit(skin->getTextBox("browser.search.options.textsearch"), nullptr, nullptr,
                               "-ENTER TEXT TO SEARCH-");
    // One handler serves both callbacks, so a commit runs the search again even if the text has
    // not changed.
    const auto textChanged = [this](const char* text, Merra_TextEdit*) { onSearchTextChanged(text); };
    searchBox->setTextCallback(textChanged);
    searchBox->setCommitCallback(textChanged);
    searchBox->editOptions =
        Merra_TextEdit::kEditOnSingleClick | Merra_TextEdit::kCommitOnFocusLoss | Merra_TextEdit::kClearOnEdit;
    options->addView(searchBox);

    const CSkinFile::textbox_item_t author = skin->getTextBox("browser.search.options.textbox.author");
    const auto selected = [this](CMenuItem* item) { onArtistSelected(item); };
    // Both menus take their look from the same text box, but just artistMenu becomes a view of the
    // options container. variousMenu is hung under it in rebuildArtistMenu and stays the panel's
    // to release.
    artistMenu = createCustomOptionMenuFromTextbox(author, getFrame(), nullptr, nullptr, 0);
    artistMenu->setSelectCallback(selected);
    variousMenu = createCustomOptionMenuFromTextbox(author, getFrame(), nullptr, nullptr, 0);
    variousMenu->setSelectCallback(selected);
    options->addView(artistMenu);

    Merra_ActionButton* clear = createActionButtonFromSkin("browser.search.options.button.clear", getFrame());
    clear->setMode(Merra_ActionButton::kMomentary);
    clear->clickCallback = [this](int32_t) { onClearClicked(); };
    options->addView(clear);

    Merra_ActionButton* random = createActionButtonFromSkin("browser.search.options.button.random", getFrame());
    random->setMode(Merra_ActionButton::kMomentary);
    random->clickCallback = [this](int32_t) { onRandomClicked(); };
    options->addView(random);

    const CSkinFile::font_item_t summaryFont = skin->getFont(prefix, ".options.summarytext.font");
    summaryLabel = new Merra_Label(skin->getRect(prefix, ".options.summarytext.pos"), "");
    summaryLabel->setTransparency(true);
    summaryLabel->setFont(&kFontOswald, int32_t(summaryFont.size));
    summaryLabel->setFontColor(summaryFont.color);
    summaryLabel->setTextFace(summaryFont.face);
    summaryLabel->setHoriAlign(kCenterText);
    options->addView(summaryLabel);

    ratedButton = createActionButtonFromSkin("browser.search.options.button.rated", getFrame());
    ratedButton->setMode(Merra_ActionButton::kToggle);
    ratedButton->clickCallback = [this](int32_t) { onRatedClicked(); };
    options->addView(ratedButton);

    // The stored results of an earlier panel first, then the index file's presets.
    collectCategories();
    fillCategoryList();
    runSearch();
    rebuildArtistMenu();
    if (tagDatabase) {
        // The callback holds a weak reference, so it does nothing once the destructor has reset
        // alive_. The this passed as second argument is the key that removeCallback is given
        // later.
        const std::weak_ptr<int> alive = alive_;
        tagDatabase->setCallback(
            [this, alive] {
                if (alive.lock())
                    onTagDatabaseUpdated();
            },
            this);
        tagDatabase->read_preset_index();
    }
    collectCategories();
    fillCategoryList();
    // Without the flag runSearch would keep the non-empty results of the first pass and miss
    // presets that the index read has added.
    refreshResults = true;
    runSearch();
    rebuildArtistMenu();
}

CContentSearchContainer::~CContentSearchContainer()
{
    // The callback is removed first, then the token is reset, which also silences a call that was
    // already on its way.
    if (tagDatabase)
        tagDatabase->removeCallback(this);
    alive_.reset();
    // The artist menu may still hold variousMenu as its submenu, so its entries go before
    // variousMenu is released. variousMenu was never added as a view, hence the forget by hand.
    if (artistMenu)
        artistMenu->removeAllEntries();
    if (variousMenu)
        variousMenu->forget();
    variousMenu = nullptr;
}

// Copies the criteria, so the search works on fixed values even if a handler changes the stored
// ones afterwards.
PresetSearchFilters CContentSearchContainer::currentFilters() const
{
    PresetSearchFilters filters;
    filters.tags = *searchTags;
    filters.categories = *searchCategories;
    filters.text = *searchText;
    filters.artist = *searchArtist;
    filters.emptyArtistOnly = emptyArtistOnly;
    filters.ratedOnly = ratedOnly;
    return filters;
}

// Searches anew when refreshResults is set or nothing is stored; otherwise it shows the stored
// results again. The flag is cleared by the search, so whoever changes a criterion has to set it.
// Without a snapshot a new search leaves the results empty.
void CContentSearchContainer::runSearch()
{
    if (!resultList)
        return;
    resultList->removeAllItems(true);
    // Holding the shared pointer keeps this snapshot's entries alive until the function ends, even
    // if the database moves on to a newer one.
    const std::shared_ptr<const CTagDatabase::Snapshot> snapshot = tagDatabase ? tagDatabase->snapshot() : nullptr;
    const PresetSearchFilters filters = currentFilters();
    if (refreshResults || searchResults->empty()) {
        refreshResults = false;
        searchResults->clear();
        if (snapshot) {
            const int32_t sortMode = expansionBrowser ? expansionBrowser->sortMode : 0;
            *searchResults = searchPresets(filters, snapshot->entries,
                                           &CExpansionManager::getInstance().ratingDatabase, sortMode);
        }
    }
    // Rows are added in the order of the stored results. loadResult takes a row number as an index
    // into them, so no row may be skipped or sorted here.
    for (const std::string& path : *searchResults)
        resultList->addItem(presetNameOf(path));
    const auto count = int32_t(searchResults->size());
    if (summaryLabel)
        summaryLabel->setText(searchSummaryText(filters, count).c_str());
    const int32_t entries = snapshot ? int32_t(snapshot->entries.size()) : 0;
    // The argument is the highest index to draw: 12 results give 11. Without results the number of
    // database entries counts instead, so 500 entries give 499; with neither it is -1.
    randomPick.restart(count > 0 ? count - 1 : entries - 1);
    resultList->recalculateLayout(false);
    resultList->setDirty(true);
    if (summaryLabel)
        summaryLabel->setDirty(true);
}

void CContentSearchContainer::collectCategories()
{
    const std::shared_ptr<const CTagDatabase::Snapshot> snapshot = tagDatabase ? tagDatabase->snapshot() : nullptr;
    categories = snapshot ? collectSearchCategories(snapshot->presetPaths) : std::vector<std::string>();
}

void CContentSearchContainer::fillCategoryList()
{
    if (!categoryList)
        return;
    categoryList->removeAllItems(true);
    for (const std::string& name : categories)
        categoryList->addItem(name);
    categoryList->recalculateLayout(false);
    categoryList->setDirty(true);
}

void CContentSearchContainer::rebuildArtistMenu()
{
    if (!artistMenu || !variousMenu)
        return;
    artistMenu->removeAllEntries();
    artistMenu->addEntry("All Artists")->setTag(kAllArtistsTag);
    artistMenu->addEntry("Empty Artist")->setTag(kEmptyArtistTag);
    artistMenu->addSeparator();
    variousMenu->removeAllEntries();
    const std::shared_ptr<const CTagDatabase::Snapshot> snapshot = tagDatabase ? tagDatabase->snapshot() : nullptr;
    // The menu tags are indexes into this copy. It has to be replaced together with the entries,
    // or a tag would pick another artist.
    artists = snapshot ? snapshot->artists : std::vector<CTagDatabase::artist_entry_t>();
    for (const ArtistMenuEntry& entry : artistMenuEntries(artists)) {
        CCustomOptionMenu* menu = entry.various ? variousMenu : artistMenu;
        if (CMenuItem* item = menu->addEntry(entry.text.c_str()))
            item->setTag(entry.tag);
    }
    // Attached after it has been filled, and just when it has entries, so no empty submenu
    // appears.
    if (variousMenu->getNbEntries() > 0)
        artistMenu->addEntrySubMenu(variousMenu, "VARIOUS");
    artistMenu->setDirty(true);
}

// Without a frame no search runs, but the criterion the caller has stored remains. The frame lock
// is held over the whole search, as in onTagDatabaseUpdated.
void CContentSearchContainer::rerun()
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    CFrameLock lock(frame);
    refreshResults = true;
    runSearch();
}

void CContentSearchContainer::onCategoryClicked(int32_t row)
{
    if (!categoryList || !categoryList->getItem(row))
        return;
    // A click toggles its row and leaves the others alone, so several categories can be chosen.
    // The stored list is then rebuilt in row order: with A selected, a click on C gives A and C,
    // and another click on A leaves C.
    categoryList->setItemSelected(row, !categoryList->isItemSelected(row));
    searchCategories->clear();
    for (int32_t i = 0; i < categoryList->getItemCount(); ++i)
        if (categoryList->isItemSelected(i))
            searchCategories->push_back(categoryList->getItem(i)->text);
    rerun();
}

void CContentSearchContainer::onTagClicked()
{
    searchTags->clear();
    if (tagView)
        tagView->getSelectedTags(*searchTags);
    rerun();
}

void CContentSearchContainer::onSearchTextChanged(const char* text)
{
    *searchText = text ? text : "";
    rerun();
}

void CContentSearchContainer::onRatedClicked()
{
    ratedOnly = ratedButton && ratedButton->getValue() > 0.5f;
    rerun();
}

// Resets the stored criteria and the controls that show them together, then searches once at the
// end. The rated button and ratedOnly are both left as they are, so they still agree.
void CContentSearchContainer::onClearClicked()
{
    searchTags->clear();
    searchCategories->clear();
    searchArtist->clear();
    searchText->clear();
    if (searchBox) {
        searchBox->setText("");
        searchBox->setDirty(true);
    }
    emptyArtistOnly = false;
    if (categoryList) {
        for (int32_t i = 0; i < categoryList->getItemCount(); ++i)
            categoryList->setItemSelected(i, false);
        categoryList->setDirty(true);
    }
    if (tagView) {
        tagView->clearSelection();
        tagView->setDirty(true);
    }
    rerun();
}

void CContentSearchContainer::onArtistSelected(CMenuItem* item)
{
    // Both artist criteria are cleared first because they exclude each other: at most one is set
    // again below. A null item ends here without a search, but the flag makes the next runSearch a
    // full one.
    searchArtist->clear();
    emptyArtistOnly = false;
    refreshResults = true;
    if (!item)
        return;
    const int32_t tag = item->getTag();
    if (tag == kEmptyArtistTag) {
        // With 20 artists, tag 5 picks artists[5]. The range check keeps a tag outside the current
        // list from being used as an index.
        emptyArtistOnly = true;
    } else if (tag >= 0 && tag < int32_t(artists.size())) {
        *searchArtist = artists[size_t(tag)].name;
        if (artistMenu) {
            artistMenu->setDisplayText(item->getTitle());
            artistMenu->setDirty(true);
        }
    }
    rerun();
}

void CContentSearchContainer::loadResult(int32_t index)
{
    // Callers pass row numbers unchecked, so a negative row or one past the end is dropped here.
    if (index < 0 || index >= int32_t(searchResults->size()))
        return;
    // A copy: the load's notifications may run a search that replaces the stored results.
    const std::string path = (*searchResults)[size_t(index)];
    notifyFrame(this, Notify::ShowLoadProgress);
    if (core)
        core->getPresetHolder()->loadPresetFile(path.c_str());
}

void CContentSearchContainer::onResultClicked(int32_t row, long buttons)
{
    if (!resultList)
        return;
    resultList->selectOnly(row);
    resultList->setDirty(true);
    // A single click just selects; the row is loaded when the double-click bit is set in buttons.
    if (buttons & kDoubleClickBit)
        loadResult(row);
}

// Up and Down move the selection and Right loads the selected row. A hidden panel reports keys as
// not handled, while Up and Down on an empty list count as used.
int32_t CContentSearchContainer::onKeyDown(CKeyCode& key)
{
    if (!isVisibleInHierarchy() || !resultList)
        return kKeyNotHandled;
    const uint8_t code = key.virtualKey;
    if (code == kKeyDown || code == kKeyUp) {
        const int32_t count = resultList->getItemCount();
        if (count == 0)
            return kKeyUsed;
        const int32_t row = steppedResultRow(resultList->getSelectedRow(), count, code == kKeyDown ? 1 : -1);
        resultList->setSelectedRow(row, true);
        resultList->selectOnly(row);
        resultList->setDirty(true);
        return kKeyUsed;
    }
    if (code == kKeyRight) {
        const int32_t row = resultList->getSelectedRow();
        resultList->selectOnly(row);
        resultList->setDirty(true);
        loadResult(row);
        return kKeyUsed;
    }
    return kKeyNotHandled;
}

void CContentSearchContainer::onRandomClicked()
{
    if (searchResults->empty())
        return;
    const int32_t drawn = randomPick.draw();
    if (drawn < 0)
        return;
    const auto count = int32_t(searchResults->size());
    // The remainder keeps the index inside the results whatever was drawn: 14 with 12 results
    // gives 2. Paths shorter than two characters are not loaded.
    const int32_t index = drawn % count;
    if ((*searchResults)[size_t(index)].size() > 1)
        loadResult(index);
}

void CContentSearchContainer::resetRandomGenerator() { SearchRandomPick::resetGenerator(); }

void CContentSearchContainer::onTagDatabaseUpdated()
{
    // Posted to the GUI loop: the frame lock keeps painting and the user's re-runs out.
    CFrameLock lock(getFrame());
    collectCategories();
    if (categoryList)
        fillCategoryList();
    // Results stored before the update may lack new presets or hold removed ones, so the search
    // must not reuse them.
    refreshResults = true;
    runSearch();
    rebuildArtistMenu();
}

CMessageResult CContentSearchContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ExpansionsChanged) {
        CFrameLock lock(getFrame());
        // A running update is left to finish instead of starting a second one. runSearch is called
        // without setting the flag, so stored results are shown again for now; the full search
        // follows when the database calls back.
        if (tagDatabase && !tagDatabase->isUpdateThreadRunning())
            tagDatabase->fire_update_thread();
        runSearch();
    }
    return CFadingContainer::notify(sender, message);
}

void CContentSearchContainer::setVisible(bool visible)
{
    if (CFrame* frame = getFrame()) {
        if (visible) {
            // Reordering applies just when the panel is a direct child of the frame. Taking the
            // focus lets key presses reach onKeyDown; hiding the panel clears the focus again.
            if (getParentView() == frame)
                frame->bringToFront(this);
            frame->setFocusView(this);
        } else {
            frame->setFocusView(nullptr);
        }
    }
    CFadingContainer::setVisible(visible);
    // Recorded in the editor, so the state can be read there without the panel.
    if (expansionBrowser && expansionBrowser->editor)
        expansionBrowser->editor->searchPanelVisible = visible;
}

}  // namespace Merra
