/*
 * Edits the mini chain's envelope, mix, time scale and sync mode, and packs its own undo records
 * for the shape and the sync mode. beginChange() stores the envelope in snapshot_, and endChange()
 * compares it with the new state and records both; valueChanged() records the old and new sync
 * index. applyUndo() picks the before or after half of a record, writes it to the effect and sends
 * PresetChanged so that the sync menu follows. snapshot_ doubles as the load buffer there, so it
 * holds a "before" state only between beginChange() and endChange().
 */
#include "source/editor/fx/CFXMiniChainEditor.h"

#include <cstring>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/Lock.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/fx/CMiniEnvelopeDisplay.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/presets/NPointEnvelopeBlock.h"

namespace Merra {

namespace {

const char* const kMiniChainScales[] = {"1/8", "1/4", "1/2"};
// The position in this list is the number given to setSyncMode(), so the order must match the
// effect's modes: "Host Sync" is 1.
const char* const kMiniChainSyncModes[] = {"First Note", "Host Sync", "Seq. BD", "Seq. Start"};

// Assembled byte by byte, so neither the host's byte order nor the alignment of the pointer
// matters. The bytes 01 02 00 00 give 513, and writeLE32() turns 513 back into them.
uint32_t readLE32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeLE32(uint8_t* bytes, uint32_t value)
{
    for (int32_t i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

}  // namespace

CFXMiniChainEditor::CFXMiniChainEditor(CFXMiniChain* effect)
    : CFXGenericEditor(effect), chain_(effect), snapshot_(std::make_unique<Core::CDataStore>(0))
{
    build();
}

CFXMiniChainEditor::CFXMiniChainEditor(const CFXMiniChainEditor& other)
    : CFXGenericEditor(other),
      INPointChangeListener(other),
      chain_(other.chain_),
      syncMenu_(other.syncMenu_),
      snapshot_(std::make_unique<Core::CDataStore>(0)),
      scaleMenu_(other.scaleMenu_),
      display_(other.display_)
{
    // The unique_ptr cannot be copied, so the new editor has its own store and the contents travel
    // through a memory block. An empty block is not loaded.
    void* block = nullptr;
    uint32_t length = 0;
    other.snapshot_->save_to_memory(&block, &length);
    if (block && length)
        snapshot_->load_from_memory(block, length);
}

CFXMiniChainEditor::~CFXMiniChainEditor() = default;

void CFXMiniChainEditor::build()
{
    CSkinFile* skin = getSkinFile();
    addLabelLayer("fx.insertfx.minichain.labels");

    display_ = new CMiniEnvelopeDisplay(skin->getRect("fx.insertfx.minichain.display.pos"),
                                        chain_ ? chain_->getEnvelope() : nullptr, chain_,
                                        "fx.insertfx.minichain.display");
    addView(display_);
    // Brings beginChange() and endChange() to this editor; without it a shape edit would leave no
    // undo record.
    display_->setChangeListener(this);

    addDialWithTextBox(nullptr, "fx.insertfx.minichain.dial_mix", "fx.insertfx.minichain.textbox.mix",
                       chain_ ? chain_->getProperty(CFXMiniChain::kMix) : nullptr);

    // Takes the place and font from a text box entry of the skin. The caller still has to add the
    // menu to the editor.
    auto menuAt = [&](const char* key) {
        const CSkinFile::textbox_item_t item = skin->getTextBox(key);
        auto* menu = new CCustomOptionMenu(item.pos, nullptr, nullptr, nullptr, 0);
        menu->setTransparency(true);
        menu->setFont(&kFontOswald, int32_t(item.font.size));
        menu->setFontColor(item.font.color);
        menu->setTextFace(item.font.face);
        return menu;
    };
    scaleMenu_ = menuAt("fx.insertfx.minichain.textbox.timescale");
    if (Ostra::ParameterProperty* scale = chain_ ? chain_->getProperty(CFXMiniChain::kScale) : nullptr)
        scaleMenu_->setParameter(scale);
    addFramedView(scaleMenu_);
    addView(scaleMenu_);
    for (const char* text : kMiniChainScales)
        scaleMenu_->addEntry(text, -1, 0);
    // The entries came after the binding: show the parameter's one.
    if (Ostra::IPluginParameter* scale = scaleMenu_->getParameter())
        scaleMenu_->updateFromParameter(scale);

    syncMenu_ = menuAt("fx.insertfx.minichain.textbox.sync");
    addFramedView(syncMenu_);
    addView(syncMenu_);
    for (const char* text : kMiniChainSyncModes)
        syncMenu_->addEntry(text, -1, 0);
    // Unlike the scale menu this one is bound to no parameter. The tag and the listener route its
    // changes to valueChanged(), which writes the mode to the effect itself.
    syncMenu_->setTag(kSyncTag);
    syncMenu_->setListener(this);
    syncMenu_->setValue(chain_ ? float(chain_->getSyncMode()) : 0.0f);

    addPresetBrowser();
}

void CFXMiniChainEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CFXMiniChainEditor::removeAll(bool withForget)
{
    // notify() and valueChanged() test syncMenu_, and applyUndo() tests display_, so nulling them
    // keeps those methods off the removed views.
    syncMenu_ = nullptr;
    scaleMenu_ = nullptr;
    display_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

void CFXMiniChainEditor::valueChanged(CControl* control)
{
    // Everything but the sync menu belongs to the base, as does a change that arrives while the
    // effect or the menu is missing.
    if (!control || control->getTag() != kSyncTag || !chain_ || !syncMenu_) {
        CFXGenericEditor::valueChanged(control);
        return;
    }
    // Has to be read before setSyncMode() below overwrites it.
    const int32_t before = chain_->getSyncMode();
    const int32_t after = syncMenu_->getCurrentIndex(false);
    // Three little-endian words: the tag at 0, the old mode at 4, the new one at 8. Going from
    // "First Note" to "Seq. BD" stores 0 and 2 after the tag.
    uint8_t record[kRecordHeader];
    writeLE32(record, uint32_t(kSyncTag));
    writeLE32(record + 4, uint32_t(before));
    writeLE32(record + 8, uint32_t(after));
    recordUndoData(record, kRecordHeader, "Minichain sync mode changed");
    chain_->setSyncMode(after);
}

CMessageResult CFXMiniChainEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged && syncMenu_ && chain_)
        syncMenu_->setValue(float(chain_->getSyncMode()));
    return CFXGenericEditor::notify(sender, message);
}

void CFXMiniChainEditor::writeEnvelope(Core::CDataStore* store)
{
    // Without an effect the store is left as it was.
    if (chain_)
        saveNPointEnvelope(chain_->getEnvelope(), store, false);
}

void CFXMiniChainEditor::beginChange(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    // The store may still hold the block of an earlier edit or of an undo.
    snapshot_->clear();
    writeEnvelope(snapshot_.get());
}

void CFXMiniChainEditor::endChange(Merra_NPointEnvelopeDisplay* /*editor*/)
{
    Core::CDataStore current(0);
    writeEnvelope(&current);
    void* before = nullptr;
    uint32_t a = 0;
    snapshot_->save_to_memory(&before, &a);
    void* after = nullptr;
    uint32_t b = 0;
    current.save_to_memory(&after, &b);
    // An edit that ends where it began, with equal lengths and equal bytes, makes no undo step.
    // The test for 0 keeps memcmp away from pointers that may be null when both blocks are empty.
    if (a == b && (a == 0 || std::memcmp(before, after, a) == 0))
        return;
    // The header is followed by the old block and then the new one. With a = 100 and b = 120 the
    // record has 232 bytes and the new block starts at 112.
    std::vector<uint8_t> record(size_t(kRecordHeader) + a + b);
    writeLE32(record.data(), uint32_t(kShapeTag));
    writeLE32(record.data() + 4, a);
    writeLE32(record.data() + 8, b);
    if (a)
        std::memcpy(record.data() + kRecordHeader, before, a);
    if (b)
        std::memcpy(record.data() + kRecordHeader + a, after, b);
    recordUndoData(record.data(), int32_t(record.size()), "Minichain shape changed");
}

void CFXMiniChainEditor::applyUndo(const void* data, int32_t size, bool undo)
{
    // The size test covers the whole header, so the tag and both words after it can be read
    // without another check.
    if (!data || size < kRecordHeader || !chain_)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto tag = int32_t(readLE32(bytes));
    const bool redo = !undo;
    if (tag == kSyncTag) {
        chain_->setSyncMode(int32_t(readLE32(redo ? bytes + 8 : bytes + 4)));
        // Sent after the mode is set, because notify() reads it back from the effect to update the
        // menu.
        notify(this, Notify::PresetChanged);
    } else if (tag == kShapeTag) {
        // Widened to 64 bits so that the sum below cannot wrap. With both lengths at 0xFFFFFFFF a
        // 32-bit sum with the header would come out as 10 and pass the size test.
        const uint64_t a = readLE32(bytes + 4);
        const uint64_t b = readLE32(bytes + 8);
        if (uint64_t(kRecordHeader) + a + b > uint64_t(size))
            return;
        const uint8_t* block = redo ? bytes + kRecordHeader + a : bytes + kRecordHeader;
        // Overwrites whatever snapshot_ held; the next beginChange() clears it before use.
        snapshot_->load_from_memory(block, uint32_t(redo ? b : a));
        {
            // The display's timer reads the point list under this lock.
            Core::Threads::Lock* lock = display_ ? &display_->getDisplayLock() : nullptr;
            if (lock)
                Core::Threads::lock(*lock);
            loadNPointEnvelope(chain_->getEnvelope(), snapshot_.get(), false);
            if (lock)
                Core::Threads::unlock(*lock);
        }
        // The handles point into the old list.
        if (display_) {
            display_->syncFromEnvelope();
            display_->setDirty(true);
        }
        notify(this, Notify::PresetChanged);
    }
}

bool CFXMiniChainEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXMiniChainEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
