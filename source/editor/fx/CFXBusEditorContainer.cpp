/*
 * Builds the page of one effect bus and acts as the file handler for the presets of that bus. The
 * constructor makes the views in dependency order and leaves out those the bus doesn't have, so
 * their pointers stay null. Clicks on the enable button go to the effect manager, and
 * showBusState() brings the button back in line after a preset change. Saving and loading pass the
 * bus state through a data store whose flags must agree on both sides.
 */
#include "source/editor/fx/CFXBusEditorContainer.h"

#include <cstdlib>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/CFastFile.h"
#include "Controls/Merra_ActionButton.h"
#include "framework/IPluginEditor.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CFXBusRouteControl.h"
#include "source/editor/fx/CFXListView.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXManager.h"
#include "source/skin/SkinViewFactories.h"

namespace {

constexpr char kFactoryChains[] = "factory/buschain.zip";
constexpr int32_t kBusChainBrowserKind = 8;

// Null without a core or a manager, so callers test the result before they use it.
CFXManager* effectsOf(CQuorvel* core) { return core ? core->getFXManager() : nullptr; }

// Strips trailing slashes of both kinds before the subfolder is added, so a content path ending in
// "settings/FX/" gives "settings/FX/BusChain" with a single separator.
std::string busChainFolder()
{
    std::string folder = CQuorvel::getContentPath(CFXBusEditorContainer::kFXContentKind);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder + "/BusChain";
}

}  // namespace

CFXBusEditorContainer::CFXBusEditorContainer(const Merra::CRect& size, CQuorvel* core, Merra::CFrame* parent,
                                             int32_t bus)
    : Merra::CViewContainer(size, parent, nullptr), core_(core), bus_(bus)
{
    modulepresetkind::setUpFolder(this, busChainFolder());
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Bus 0 is the master and has its own background; buses from 1 up, the send rack included,
    // share the other.
    setBackground(skin->getBitmap(bus >= 1 ? "fx.container.bitmap_path" : "fx.container.master_bitmap_path"));
    setTransparency(true);

    editorArea_ = new Merra::CViewContainer(skin->getRect("fx.display.pos"), parent, nullptr);
    editorArea_->setTransparency(true);
    // The area must exist before the list, which is handed the pointer to it. They are added the
    // other way round, list first.
    list_ = new Merra::CFXListView(skin->getRect("fx.list.pos"), parent, core, bus, editorArea_);
    addView(list_);
    addView(editorArea_);

    const Merra::CSkinFile::bitmap_item_t item = skin->getBitmapItem("fx.button.bypass");
    // No listener is passed, because the button reports through clickCallback and messageCallback,
    // which are set below.
    enable_ = new Merra::Merra_ActionButton(item.pos, parent, static_cast<CControlListener*>(nullptr), 0,
                                            skin->getBitmapByPath(item.bitmap_path.c_str()), item.height_of_one,
                                            false, 1.0f);
    enable_->setMode(Merra::Merra_ActionButton::kToggle);
    enable_->setAlpha(1.0f);
    // Lit while the bus runs.
    enable_->clickCallback = [this](int32_t /*buttons*/) {
        // The button shows "enabled" while the manager stores "bypassed", so the sense is turned
        // round: a value of 0 sets the bypass and 1 clears it. showBusState() does the same in the
        // other direction.
        if (CFXManager* effects = effectsOf(core_))
            effects->setBusBypass(bus_, enable_->getValue() <= 0.5f);
    };
    enable_->messageCallback = [this](Merra::CBaseObject* /*sender*/, const char* message) {
        if (message == Notify::PresetChanged)
            showBusState();
        return Merra::kMessageUnknown;
    };
    showBusState();
    enable_->setHintText("FX BUS ENABLE");
    addView(enable_);

    // browser_ stays null for the send rack, as route_ does for bus 0 below, so users of
    // getBrowser() and getRouteControl() must expect null.
    if (bus != kSendRack) {
        browser_ = Merra::createPresetBrowserFromSkin("fx.browser", parent, this, kBusChainBrowserKind);
        if (browser_)
            addView(browser_);
    }
    if (bus != 0) {
        const Merra::CSkinFile::textbox_item_t box = skin->getTextBox("fx.textbox.busselect");
        route_ = new CFXBusRouteControl(box.pos, parent, core, bus);
        route_->setTransparency(true);
        route_->setFont(&Merra::kFontOswald, int32_t(box.font.size));
        route_->setFontColor(box.font.color);
        route_->setTextFace(box.font.face);
        route_->showRoute();
        addView(route_);
    }
}

CFXBusEditorContainer::~CFXBusEditorContainer()
{
    // This has to run here, while editorArea_ can still be emptied, before the base class
    // destructor deals with the child views.
    if (editorArea_)
        editorArea_->removeAll(false);
}

void CFXBusEditorContainer::showBusState()
{
    CFXManager* effects = effectsOf(core_);
    if (!enable_)
        return;
    // Without an effect manager the bus counts as running and the button is lit.
    enable_->setValue(effects && effects->isBusBypassed(bus_) ? 0.0f : 1.0f);
    enable_->setDirty(true);
}

Merra::CMessageResult CFXBusEditorContainer::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged)
        clearCurrentIndex();
    return Merra::CViewContainer::notify(sender, message);
}

const Merra::CFileSelector::file_type_t* CFXBusEditorContainer::getFileType()
{
    return modulepresetkind::fileType("Quorvel FX Chain Preset", "QFXchain");
}

void CFXBusEditorContainer::restoreFactoryPresets(Merra::CView* /*owner*/)
{
    namespace resources = Ostra::ResourceStore;
    // A thread that has the archive open already keeps it.
    Merra::beginResourcePackAccess();
    int32_t size = 0;
    void* bytes = resources::getResource(kFactoryChains, &size);
    if (bytes && size > 0) {
        Core::CFastFile zip;
        if (zip.open_zip_memory(bytes, uint64_t(size)))
            zip.extract_matching(getPresetFolder(), ".*", false);
        // The archive reads from the resource's memory, so it is closed before that memory is
        // released.
        zip.close();
    }
    resources::releaseResource(bytes);
    // Ends the access begun above. There is no early return in between, so the pair stays matched
    // even when the archive is missing.
    Merra::endResourcePackAccess();
    rescanPresets();
}

bool CFXBusEditorContainer::savePresetFile(const char* path)
{
    CFXManager* effects = effectsOf(core_);
    if (!path || !effects)
        return false;
    Core::CDataStore store(3);
    // Both flags must match the first attempt in loadPresetFile(), which reads the file with the
    // same settings.
    store.set_scramble(true);
    store.set_compress(true);
    effects->saveBusState(bus_, &store);
    return store.save_to_file(path);
}

// Nothing reaches the bus until a store with at least one entry has been read, so a file that
// fails in both forms returns false and leaves the bus as it was.
bool CFXBusEditorContainer::loadPresetFile(const char* path)
{
    CFXManager* effects = effectsOf(core_);
    // A file without content is turned away before a store is made.
    if (!path || !effects || !modulepresetkind::holdsBytes(path))
        return false;
    Core::CDataStore store(3);
    store.set_scramble(true);
    store.set_compress(true);
    store.load_from_file(path);
    // No entries after the first read means that the file isn't scrambled and compressed, so it is
    // read once more with both flags off.
    if (store.entry_count() == 0) {
        // A chain written in the plain form.
        store.set_scramble(false);
        store.set_compress(false);
        store.load_from_file(path);
    }
    if (store.entry_count() == 0)
        return false;
    effects->loadBusState(bus_, &store, false);
    // The load changes parameters behind the open editor's back, so it is told to refresh them
    // all. With no editor open the load still succeeds.
    if (core_)
        if (Ostra::IPluginEditor* editor = core_->getEditor())
            editor->updateAllParameters();
    return true;
}
