/*
 * Builds the system page and turns its controls into stored settings. createSystemPage makes the
 * tabs and has CSystemPage fill two of them with CSystemPageItem rows, each bound to a ConfigEntry
 * that the row writes to directly. A user's change enters at valueChanged, which updates the entry
 * or the preset, applies it where needed, then saves and, for most types, broadcasts. The way back
 * is notify and updateFromConfig, which read the store, the preset or the sequencer again
 * depending on the type. Entries must outlive their rows, since the rows keep bare pointers to
 * them. A content rescan runs on a worker whose task handle belongs to the row that started it.
 */
#include "source/editor/CSystemPage.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CORE/PathUtils.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CSystemPageControls.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/midi/CMidi_MCA_View.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinSelector.h"

namespace Merra {

namespace {

// Setting types as the page shows them.
enum SettingType : int32_t {
    kHidden = 0,
    kSwitch = 1,
    kMasterGain = 2,
    kDrumKitNoteOff = 3,
    kChoice = 4,
    kTuning = 5,
    kPlainSwitch = 6,
    kInitPreset = 7,
    kContentLocation = 8,
    kFrameRate = 9,
    kArpSync = 10,
    kArpQuantize = 11,
};

constexpr int32_t kNumArpeggiators = 8;
constexpr const char* kMasterGainKey = "MasterGain";
constexpr const char* kDrumKitNoteOffKey = "DKModeMidiOff";

// Path rows take two row heights and go to the CONTENT tab, so buildSettingsTab skips them.
bool isPathRow(int32_t type) { return type == kInitPreset || type == kContentLocation; }

void styleSystemPageText(CParamDisplay* view, const CSkinFile::font_item_t& font)
{
    view->setFont(&kFontRoboto, int32_t(font.size));
    view->setTextFace(font.face);
    view->setFontColor(font.color);
}

// A text's leading number as the tuning field reads it, "," taken for "."; false for a text
// without one or with one no float holds.
bool parseTuningText(const char* text, float& hz)
{
    std::string typed = text ? text : "";
    std::replace(typed.begin(), typed.end(), ',', '.');
    const char* start = typed.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    const double value = std::strtod(start, &end);
    // "440,5" passes as 440.5 and "440 Hz" as 440. "abc" stops at its start, "1e999" overflows a
    // double, "inf" is not finite, and "1e39" fits a double but not a float; all four return false
    // and leave hz alone.
    if (end == start || errno == ERANGE || !std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return false;
    hz = float(value);
    return true;
}

void selectTitle(COptionMenu* menu, const std::string& title)
{
    // The first exact match wins; without one the menu keeps its selection.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (const CMenuItem* item = menu->getEntry(i); item && title == item->getTitle()) {
            menu->setValue(float(i));
            menu->setDirty(true);
            return;
        }
}

}  // namespace

// ---- Row ----------------------------------------------------------------------------------------

CSystemPageItem::CSystemPageItem(const CRect& size, CFrame* frame, CQuorvel* owner, ConfigEntry* shown)
    : CViewContainer(size, frame, nullptr), entry(shown), core(owner)
{
    setTransparency(true);
    const CSkinFile* skin = getSkinFile();
    const double r = skin->systemRowHeight;
    const double w = size.getWidth();

    nameLabel = new CTextLabel(CRect(0, 0, kLabelWidth, r), entry->displayName.c_str(), nullptr, 0);
    nameLabel->setTransparency(true);
    styleSystemPageText(nameLabel, skin->systemLabelFont);

    const CRect controlRect(kLabelWidth, 2, kControlRight, r - 2);
    // A type without a case here keeps control null, and the row is then only its name.
    switch (entry->type) {
    case kSwitch:
    case kDrumKitNoteOff:
    case kPlainSwitch: {
        auto* menu = new CMyContextMenu(controlRect, frame, this);
        menu->addEntry("No")->setTag(0);
        menu->addEntry("Yes")->setTag(1);
        control = menu;
        break;
    }
    case kMasterGain:
    case kChoice:
    case kFrameRate:
    case kArpSync:
    case kArpQuantize: {
        auto* menu = new CMyContextMenu(controlRect, frame, this);
        if (entry->options)
            menu->addEntriesFromString(entry->options);
        // The arpeggiator rows have no value in their entry; updateFromConfig at the end of the
        // constructor takes it from the preset or the sequencer.
        if (entry->type != kArpSync && entry->type != kArpQuantize)
            selectTitle(menu, entry->value);
        control = menu;
        break;
    }
    case kTuning:
        // Both limits come from clampTuning itself, so the field and applyTuning agree on the
        // range without it being written down twice.
        control = new TuneTextEdit(controlRect, frame, this, CQuorvel::clampTuning(0.0f),
                                   CQuorvel::clampTuning(100000.0f));
        break;
    case kInitPreset:
    case kContentLocation:
        control = new CSelectControl(controlRect, frame, this);
        // The path sits on a second line below the name and the control, so the row's rectangle
        // has to be two row heights tall.
        pathLabel = new CTextLabel(CRect(5, r + 2, w - 5, 2 * r - 1), "", nullptr, 0);
        break;
    default:
        break;
    }
    const CSkinFile::shapeinfo_item_t& item = skin->systemItem;
    for (CParamDisplay* display : {dynamic_cast<CParamDisplay*>(control), static_cast<CParamDisplay*>(pathLabel)}) {
        if (!display)
            continue;
        display->setBackColor(item.fill);
        display->setFrameColor(item.frame);
        styleSystemPageText(display, item.font);
    }

    addView(nameLabel);
    if (pathLabel)
        addView(pathLabel);
    if (control)
        addView(control);
    updateFromConfig();
}

void CSystemPageItem::setViewSize(const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize(rect, invalidate);
    setMouseableArea(rect);
}

CMessageResult CSystemPageItem::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ConfigChanged || message == Notify::PresetChanged)
        updateFromConfig();
    return CViewContainer::notify(sender, message);
}

void CSystemPageItem::updateFromConfig()
{
    if (!control && !pathLabel)
        return;
    CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr;
    switch (entry->type) {
    case kSwitch:
        control->setValue(CConfigStore::getValue(entry->key.c_str()) == "true" ? 1.0f : 0.0f);
        break;
    case kMasterGain:
        if (preset)
            selectTitle(static_cast<COptionMenu*>(control), preset->getMasterGainText());
        break;
    case kDrumKitNoteOff:
        if (preset)
            control->setValue(preset->drumKitMidiOffMode ? 1.0f : 0.0f);
        break;
    case kChoice:
        selectTitle(static_cast<COptionMenu*>(control), CConfigStore::getValue(entry->key.c_str()));
        break;
    case kTuning:
        control->setValue(float(std::strtod(CConfigStore::getValue(entry->key.c_str()).c_str(), nullptr)));
        break;
    case kInitPreset:
    case kContentLocation:
        pathLabel->setText(entry->value.c_str());
        break;
    case kArpSync:
        if (CDrumKitSequencer* sequencer = core ? core->getDrumKitSequencer() : nullptr)
            control->setValue(sequencer->getSyncMode() == CDrumKitSequencer::kSyncGlobal ? 0.0f : 1.0f);
        break;
    case kArpQuantize:
        if (preset)
            control->setValue(float(preset->arpQuantize));
        break;
    default:
        break;
    }
    control->setDirty(true);
}

// Reads the field's text, clamps it and hands one number to the field, the entry and the engine,
// so all three agree. "440,5", if within the range, leaves 440.5 in the field and "440.5000" in
// the entry. Saving is left to valueChanged.
bool CSystemPageItem::applyTuning()
{
    auto* edit = static_cast<TuneTextEdit*>(control);
    float typed = 0.0f;
    if (!parseTuningText(edit->getText(), typed)) {
        updateFromConfig();
        return false;
    }
    const float hz = CQuorvel::clampTuning(typed);
    edit->setValue(hz);
    char stored[32];
    std::snprintf(stored, sizeof(stored), "%.4f", double(hz));
    entry->value = stored;
    CQuorvel::setTuning(hz);
    return true;
}

// Works in two steps: the switch puts the new value where its type keeps it, and the part below
// decides who is told. A return inside the switch therefore skips saving as well.
void CSystemPageItem::valueChanged(CControl* changed)
{
    if (changed != control || !control)
        return;
    // Null for the tuning and path controls, which leaves tag at 0; their cases do not use it.
    auto* menu = dynamic_cast<COptionMenu*>(control);
    const CMenuItem* current = menu ? menu->getCurrent() : nullptr;
    const int32_t tag = current ? current->getTag() : 0;
    CQuorvelPreset* preset = core ? core->getPresetHolder() : nullptr;
    switch (entry->type) {
    case kSwitch:
    case kDrumKitNoteOff:
    case kPlainSwitch:
        entry->value = tag != 0 ? "true" : "false";
        break;
    case kMasterGain:
    case kChoice:
        if (current)
            entry->value = current->getTitle();
        break;
    case kFrameRate:
        if (current) {
            entry->value = current->getTitle();
            applyFPSMode(entry->value.c_str());
        }
        break;
    case kTuning:
        // A text without a number changes nothing, so nothing is saved or told.
        if (!applyTuning())
            return;
        break;
    case kInitPreset:
        selectPath();
        break;
    case kContentLocation:
        selectPath();
        startContentRescan();
        break;
    case kArpSync: {
        const int32_t code = tag == 1 ? CDrumKitSequencer::kSyncOwnRange : CDrumKitSequencer::kSyncGlobal;
        // The one choice is written for all eight arpeggiators of the preset and then set in the
        // sequencer, which is where updateFromConfig reads it back.
        if (preset)
            for (int32_t a = 0; a < kNumArpeggiators; ++a)
                preset->arpKeySettings[a].syncTrigger = code;
        if (CDrumKitSequencer* sequencer = core ? core->getDrumKitSequencer() : nullptr)
            sequencer->setSyncMode(code);
        break;
    }
    case kArpQuantize:
        if (preset)
            preset->setArpQuantize(tag);
        break;
    default:
        return;
    }

    // Master gain and the drum kit's note-off mode go straight to this core, with no broadcast.
    // The arpeggiator rows skip the broadcast too, because their values live in the preset. The
    // other types that get here are saved first and then broadcast.
    if (entry->key == kMasterGainKey) {
        if (core)
            core->setMasterGain(entry->value.c_str());
        CConfigStore::save();
    } else if (entry->key == kDrumKitNoteOffKey) {
        if (core)
            core->setDrumKitMidiOffStops(entry->value == "true");
        CConfigStore::save();
    } else {
        CConfigStore::save();
        if (entry->type != kArpSync && entry->type != kArpQuantize)
            CConfigStore::broadcastConfigChanged();
    }
}

CSystemPageItem::~CSystemPageItem() { finishContentRescan(); }

void CSystemPageItem::startContentRescan()
{
    // One pointer holds one task, so an earlier scan is finished before its handle is overwritten;
    // two quick choices of a folder thus scan one after the other.
    finishContentRescan();
    // The lambda captures nothing, so the worker does not touch the row.
    rescanTask = Core::Threads::run_async(new Core::Threads::CTaskThread,
                                          [] { CExpansionManager::getInstance().rescan(); });
    // Without a thread the scan runs here, as it must run.
    if (!rescanTask->thread) {
        finishContentRescan();
        CExpansionManager::getInstance().rescan();
    }
}

void CSystemPageItem::finishContentRescan() { Core::Threads::finish_task(rescanTask); }

void CSystemPageItem::selectPath()
{
    CFileSelector selector(getFrame());
    if (entry->type == kInitPreset) {
        selector.setTitle("Select new Init-Preset");
        selector.addFileType(CFileSelector::file_type_t::fromExtension("Quorvel Preset", "qrvl", nullptr));
        selector.setInitialPath(Core::get_file_directory_str(entry->value.c_str()).c_str(), true);
        selector.setDefaultFileName(Core::get_file_title_str(entry->value.c_str()).c_str());
        if (!selector.run(1))
            return;
    } else {
        selector.setTitle("Select new Content Location");
        std::string start = entry->value;
        // With the slash added, the dialog opens in the stored folder itself: "D:/Sounds" would
        // otherwise be split into folder "D:/" and file "Sounds".
        Core::add_trailing_slash(start);
        selector.setInitialPath(Core::get_file_directory_str(start.c_str()).c_str(), true);
        if (!selector.run(2))
            return;
    }
    std::string chosen;
    if (!selector.getFirstSelectedPath(chosen))
        return;
    // Paths are kept with forward slashes: "D:\Sounds\Kits" is stored as "D:/Sounds/Kits".
    std::replace(chosen.begin(), chosen.end(), '\\', '/');
    // The entry changes before the save and the message, as both work from it; a cancelled dialog
    // has returned earlier and leaves it untouched.
    entry->value = chosen;
    CConfigStore::save();
    if (core)
        core->notify(Notify::ConfigChanged);
}

// ---- Page ---------------------------------------------------------------------------------------

CSystemPage::CSystemPage(const CRect& size, CFrame* frame, CQuorvel* owner)
    : CViewContainer(size, frame, nullptr), core(owner)
{
    setTransparency(true);
    // These two entries are given no key and are not taken from the store: they supply the rows
    // with a name, a type and the options.
    arpSyncEntry.displayName = "All Arp Sync Trigger";
    arpSyncEntry.type = kArpSync;
    arpSyncEntry.options = "FirstNote|Independent";
    arpQuantizeEntry.displayName = "Arp poly-live-quantize";
    arpQuantizeEntry.defaultValue = "Grid";
    arpQuantizeEntry.type = kArpQuantize;
    arpQuantizeEntry.options = "Grid|Tight|Loose|Off";
}

// Members are destroyed before the base class, so rows left to CViewContainer would still exist
// after arpSyncEntry and arpQuantizeEntry are gone.
CSystemPage::~CSystemPage()
{
    // The rows point at the page's own records: they go first.
    removeAll(true);
}

void CSystemPage::buildSettingsTab(CViewContainer* tab)
{
    const CRect& page = getViewSize();
    const double r = getSkinFile()->systemRowHeight;
    const double c = page.getWidth() * 0.5;
    const double columnHeight = std::trunc(tab->getViewSize().getHeight());

    // The store keeps its settings by key; the rows follow the order of registration.
    std::vector<ConfigEntry*> byOrder;
    // The store hands out const settings, but the rows write to them, hence the cast.
    for (const auto& [key, setting] : CConfigStore::getSettings())
        byOrder.push_back(const_cast<ConfigEntry*>(&setting));
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [](const ConfigEntry* a, const ConfigEntry* b) { return a->order < b->order; });

    double x = 0.0;
    double y = 0.0;
    size_t next = 0;
    const int32_t count = int32_t(byOrder.size());
    for (int32_t i = 0; i < count; ++i) {
        // Takes the settings whose order is i, so several may share one number and gaps in the
        // numbering pass without a row. Hidden and path settings are consumed too but leave y as
        // it is, so they take no space.
        for (; next < byOrder.size() && byOrder[next]->order <= i; ++next) {
            ConfigEntry* setting = byOrder[next];
            if (setting->order != i || setting->type == kHidden || isPathRow(setting->type))
                continue;
            tab->addView(new CSystemPageItem(CRect(x, y, x + c, y + r), getFrame(), core, setting));
            y += r;
        }
        // With rows of 20 in a column of 100, four fit: after the fourth y is 80, and 80 + 20
        // reaches the height, so the next row starts a new column.
        if (y + r >= columnHeight) {
            y = 0.0;
            x += c;
        }
    }
    // If the settings stayed within the first column, the arpeggiator rows start the second;
    // otherwise they go on from the position reached.
    if (x < c) {
        y = 0.0;
        x += c;
    }
    for (ConfigEntry* own : {&arpSyncEntry, &arpQuantizeEntry}) {
        tab->addView(new CSystemPageItem(CRect(x, y, x + c, y + r), getFrame(), core, own));
        y += r;
    }

    const double H = page.getHeight();
    auto* version = new CTextLabel(CRect(0, H - 50, page.getWidth(), H - 34), kVersionText, nullptr, 0);
    version->setTransparency(true);
    version->setFont(&standardFont, 12);
    version->setFontColor(getSkinFile()->systemLabelFont.color);
    tab->addView(version);
}

void CSystemPage::buildContentTab(CViewContainer* tab)
{
    ConfigEntry* initPreset = nullptr;
    ConfigEntry* contentLocation = nullptr;
    // Starting at -1 lets a setting with order 0 win.
    int32_t initOrder = -1;
    int32_t locationOrder = -1;
    for (const auto& [key, setting] : CConfigStore::getSettings()) {
        auto* entry = const_cast<ConfigEntry*>(&setting);
        // The last registered of a type wins.
        if (entry->type == kInitPreset && entry->order > initOrder)
            initPreset = entry, initOrder = entry->order;
        if (entry->type == kContentLocation && entry->order > locationOrder)
            contentLocation = entry, locationOrder = entry->order;
    }

    auto* button = new CSyspageButton(CRect(155, 5, 295, 41), nullptr, "IMPORT CONTENT");
    button->setPressCallback([this](long value) { onImportContent(value); });
    tab->addView(button);

    const double W = getViewSize().getWidth();
    const double r = getSkinFile()->systemRowHeight;
    // A missing setting gets no row. The positions are fixed, so the location row stays at 60 + 2
    // * r even without the preset row above it.
    if (initPreset)
        tab->addView(new CSystemPageItem(CRect(0, 60, W - 20, 60 + 2 * r), getFrame(), core, initPreset));
    if (contentLocation)
        tab->addView(
            new CSystemPageItem(CRect(0, 60 + 2 * r, W - 20, 60 + 4 * r), getFrame(), core, contentLocation));
}

void CSystemPage::onImportContent(long /*value*/)
{
    CFileSelector selector(getFrame());
    selector.setTitle("select content file to import");
    selector.setInitialPath("", false);
    selector.addFileType(CFileSelector::file_type_t::fromExtension("All Files", "*", nullptr));
    selector.addFileType(CFileSelector::file_type_t::fromExtension("Quorvel Content", kContentExtension, nullptr));
    if (!selector.run(1))
        return;
    std::vector<std::string> paths;
    selector.getSelectedPaths(paths);
    // The "All Files" filter lets any file be picked, so the extension is checked here; only the
    // first path is used.
    if (paths.empty() || !Core::has_extension(paths.front().c_str(), kContentExtension))
        return;
    openContentImportDialog(paths.front().c_str(), getFrame(), 0);
}

}  // namespace Merra

// ---- Building -----------------------------------------------------------------------------------

Merra::CViewContainer* createSystemPage(Merra::CFrame* frame, CQuorvel* core)
{
    using namespace Merra;
    CSkinFile* skin = getSkinFile();
    auto* outer = new CViewContainer(skin->systemContainerPos, frame, getCachedBitmap(skin->systemBitmapPath.c_str()));
    auto* page = new CSystemPage(skin->systemDisplayPos, frame, core);
    const double W = page->getViewSize().getWidth();
    const double H = page->getViewSize().getHeight();

    auto* tabs = new CDynamicTabView(CRect(0, 0, W, H), CRect(0, 0, W, 20), frame, core, -1, 0);
    CSkinFile::tabs_item_t style = skin->getTabsItem("display_tab_style");
    // style is a local copy, so the skin's own tab style is not changed.
    style.style = 1;
    tabs->setTabsItem(style);
    tabs->setDefaultTabWidth(100);
    page->addView(tabs);
    page->setTabView(tabs);

    const int32_t settings = tabs->addTab("SETTINGS", 0);
    // The tab page must exist first, as its height decides how many rows fit a column.
    page->buildSettingsTab(tabs->getTabPage(settings));
    const int32_t content = tabs->addTab("CONTENT", 0);
    page->buildContentTab(tabs->getTabPage(content));
    const int32_t midi = tabs->addTab("MIDI", 0);
    CTabContainer* midiPage = tabs->getTabPage(midi);
    midiPage->addView(new CMidi_MCA_View(
        CRect(0, 0, midiPage->getViewSize().getWidth() / 2, midiPage->getViewSize().getHeight()), frame, core));
    const int32_t skins = tabs->addTab("SKIN", 0);
    CTabContainer* skinPage = tabs->getTabPage(skins);
    skinPage->addView(new CSkinSelector(
        CRect(0, 0, skinPage->getViewSize().getWidth(), skinPage->getViewSize().getHeight()), frame));

    tabs->updateTabBar();
    tabs->setStateName("SYS-SUB");
    // The sub tab shown when the editor last closed.
    int32_t shown = 0;
    if (frame)
        restoreEditorState(dynamic_cast<CQuorvelEditor*>(frame->getEditor()), &shown, "%s", "SYS-SUB");
    // Selected last, when all four tabs exist, so a restored index can refer to any of them;
    // without a frame it stays 0.
    tabs->selectTab(shown);
    outer->addView(page);
    return outer;
}
