/*
 * Supplies the behaviour that insert effects share, with neutral defaults for the operations an
 * effect may leave alone. State travels as a chunk of the property manager: saving a preset asks
 * for it, and restoring one resets the properties before applying it. Parameter changes are
 * guarded by the render lock; when it is taken, a change is marked by its id and replayed later
 * from the property's current value. The editor is optional, so its users here test for null
 * first.
 */
#include "source/fx/CInsertFX.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/fx/IFXEditor.h"

namespace {

constexpr int32_t kEffectContentKind = 6;  // "settings/FX" under the content location
constexpr int32_t kSendRackBus = 7;       // the effect host's send rack

}  // namespace

// ---------------------------------------------------------------------------------------------
// Key conversion of older chunks

const char* CInsertFX::CInserFXPPIDConverter::convertName(const char* recordKey)
{
    if (!manager_ || !recordKey)
        return recordKey;
    const int32_t count = manager_->getNumProperties();
    // Exact names are tried across all properties before any suffix, so a property whose name is
    // merely the key's ending cannot win over the exact one.
    for (int32_t i = 0; i < count; ++i) {
        Ostra::ParameterProperty* property = manager_->getPropertyAt(i);
        if (std::strcmp(property->getInternalNameText(), recordKey) == 0)
            return property->getInternalNameText();
    }
    const size_t keyLength = std::strlen(recordKey);
    for (int32_t i = 0; i < count; ++i) {
        const char* name = manager_->getPropertyAt(i)->getInternalNameText();
        if (*name == 0)
            continue;
        // Accepts a key that ends in a property's name: for key "Old_Mix" and name "Mix" the match
        // is at 4, and 4 + 3 equals the key's length of 7. The first such property in table order
        // wins.
        const char* found = std::strstr(recordKey, name);
        if (found && size_t(found - recordKey) + std::strlen(name) == keyLength)
            return name;
    }
    // An unmatched key goes back unchanged, so the result is null only for a null key.
    return recordKey;
}

float CInsertFX::CInserFXPPIDConverter::convertValue(Ostra::ParameterProperty* /*property*/, float storedValue,
                                                     float /*storedMin*/, float /*storedMax*/)
{
    // Stored values are taken as they are; the stored range does not rescale them.
    return storedValue;
}

// ---------------------------------------------------------------------------------------------
// Construction

CInsertFX::CInsertFX() : idConverter_(&propertyManager_)
{
    // The extra byte copies the terminating zero.
    std::memcpy(presetName_, kDefaultPresetName, std::strlen(kDefaultPresetName) + 1);
}

CInsertFX::~CInsertFX() = default;

// ---------------------------------------------------------------------------------------------
// The virtual operations, in their order

void CInsertFX::process(float** /*inputs*/, float** /*outputs*/, FXTransport* /*transport*/, int32_t /*frames*/) {}

bool CInsertFX::isTailActive() { return false; }

// Clears the running tail state only; the configured tail length stays.
void CInsertFX::resetTail()
{
    tailCounter_ = 0;
    tailState_[0] = 0.0f;
    tailState_[1] = 0.0f;
}

void CInsertFX::setTailLength(int32_t frames) { tailLength_ = frames; }

void CInsertFX::setSampleRate(float rate) { sampleRate_ = rate; }

float CInsertFX::getSampleRate() { return sampleRate_; }

void CInsertFX::setBlockSize(int32_t frames) { blockSize_ = frames; }

int32_t CInsertFX::getBlockSize() { return blockSize_; }

int32_t CInsertFX::getLatency() { return 0; }

void CInsertFX::attachEditorContext(Merra::CViewContainer* container)
{
    if (IFXEditor* editor = getEditor())
        editor->attachToContainer(container);
}

IFXEditor* CInsertFX::getEditor() { return nullptr; }

void CInsertFX::detachEditor()
{
    if (IFXEditor* editor = getEditor())
        editor->detachFromContainer();
}

void CInsertFX::rebuildEditor()
{
    IFXEditor* editor = getEditor();
    if (!editor)
        return;
    // The order matters: the old contents are removed before the layout is applied, and the
    // display is refreshed last so that it shows the new contents.
    editor->setVisible(false);
    editor->removeAll(true);
    editor->applySkinLayout();
    // The layout is the insert one; an effect in the send rack keeps its send layout.
    if (editor->isSendMode() || busIndex_ == kSendRackBus)
        editor->setSendMode(true);
    editor->refreshDisplay();
}

void CInsertFX::setBypass(bool bypassed)
{
    bypass_ = bypassed;
    // Runs on each call that turns bypass on, even if it was on already; turning it off resets
    // nothing.
    if (bypassed)
        reset();
}

bool CInsertFX::getBypass() { return bypass_; }

void CInsertFX::reset() {}

// Ends in one of three ways: the lock is held until destruction, the change is marked for later,
// or, without a lock or property, neither. Only an id that fits the bit set can be deferred; any
// other waits for the lock.
CInsertFX::RenderChange::RenderChange(CInsertFX& effect, Ostra::ParameterProperty* property,
                                      Ostra::ParameterChangeListener* listener)
{
    Core::Threads::Lock* lock = effect.renderLock_;
    if (!lock || !property)
        return;
    // Re-entrant: the render's own changes (modulation, loads under the lock) pass at once.
    if (Core::Threads::try_lock(*lock)) {
        held_ = lock;
        return;
    }
    const int32_t id = property->id;
    if (id < 0 || id >= kDeferrableIds) {
        Core::Threads::lock(*lock);
        held_ = lock;
        return;
    }
    // Stored before the bit is set. The replay returns without taking bits while the listener is
    // null, so a marked change waits instead of being lost.
    effect.deferredListener_.store(listener, std::memory_order_release);
    // Id 70 sets bit 6 of word 1. Marking the same id again before the replay changes nothing, so
    // repeated changes collapse into one.
    effect.deferredIds_[id / 64].fetch_or(uint64_t(1) << (id % 64), std::memory_order_release);
    deferred_ = true;
}

CInsertFX::RenderChange::~RenderChange()
{
    // A deferred change never obtained the lock, so there is nothing to release.
    if (held_)
        Core::Threads::unlock(*held_);
}

void CInsertFX::applyDeferredChanges()
{
    Ostra::ParameterChangeListener* listener = deferredListener_.load(std::memory_order_acquire);
    if (!listener)
        return;
    for (int32_t word = 0; word < kDeferrableIds / 64; ++word) {
        // Reads and clears the word in one atomic step; an id marked after this stays set for the
        // next call.
        uint64_t ids = deferredIds_[word].exchange(0, std::memory_order_acq_rel);
        while (ids) {
            // The bit count is undefined for 0, which the loop condition rules out. The next line
            // drops the lowest set bit, so 1010 becomes 1000 in binary.
            const int32_t bit = __builtin_ctzll(ids);
            ids &= ids - 1;
            // The property's current value: a later change of the same id is already in it.
            if (Ostra::ParameterProperty* property = propertyManager_.findPropertyById(64 * word + bit))
                listener->parameterChanged(property);
        }
    }
}

int32_t CInsertFX::getParameterCount() { return 0; }

Ostra::ParameterProperty* CInsertFX::getProperty(int32_t index) { return propertyManager_.getPropertyAt(index); }

void CInsertFX::setTempo(float bpm) { tempo_ = bpm; }

Ostra::CPropertyManager::IIDConverter* CInsertFX::getIDConverter() { return &idConverter_; }

void CInsertFX::sideChainHook() {}

void CInsertFX::sideChainTrigger() {}

void CInsertFX::sideChainSetValue(int32_t /*frameOffset*/) {}

bool CInsertFX::usesSideChain() { return false; }

void CInsertFX::onNoteGate(bool /*on*/, int32_t /*key*/, float /*velocity*/, uint64_t /*sourceMask*/,
                           int32_t /*frameOffset*/)
{
}

void CInsertFX::setNoteSourceMask(uint64_t mask) { noteSourceMask_ = mask; }

// The stored mask is split by kind: bits 0-7 serve kind 4, bits 8-15 kind 7, and bit 16 kind 14,
// which also needs bit 0 of the argument. With 0x0200 stored and mask 0x02, kind 7 matches and
// kind 4 does not.
bool CInsertFX::isNoteFromSource(int32_t kind, uint64_t mask)
{
    switch (kind) {
    case 4:
        return (noteSourceMask_ & 0xFFu & mask) != 0;
    case 7:
        return ((noteSourceMask_ >> 8) & 0xFFu & mask) != 0;
    case 14:
        return (noteSourceMask_ & (uint64_t(1) << 16)) != 0 && (mask & 1u) != 0;
    default:
        return false;
    }
}

void CInsertFX::onMidiEvent(const Ostra::MidiRecord* /*record*/) {}

void CInsertFX::loadInitialPreset()
{
    if (!loadDefaultPreset())
        propertyManager_.resetAllToDefault();
}

// Either out pointer may be null. When the manager yields nothing or a negative length, the caller
// gets a null chunk and size 0.
int32_t CInsertFX::getChunk(void** data, int32_t* size)
{
    void* chunk = nullptr;
    const int32_t length = propertyManager_.getChunk(&chunk);
    if (data)
        *data = length > 0 ? chunk : nullptr;
    if (size)
        *size = std::max(length, 0);
    return std::max(length, 0);
}

void CInsertFX::setChunk(const void* data, int32_t size)
{
    propertyManager_.muteNotifications();
    // Properties the chunk does not mention end at their defaults instead of keeping values from
    // the previous state. Muting comes first so that this intermediate state is not announced.
    propertyManager_.resetAllToDefault();
    propertyManager_.setChunk(data, size, getIDConverter());
    propertyManager_.unmuteAndNotify();
    reset();
}

const char* CInsertFX::getDefaultPresetName() { return kDefaultPresetName; }

void CInsertFX::refreshView() {}

bool CInsertFX::matchesName(const char* name)
{
    const char* own = getName();
    return name && own && std::strcmp(name, own) == 0;
}

void CInsertFX::setSendMode(bool sendMode)
{
    // Kept in the effect as well, so the mode can be queried when there is no editor.
    sendMode_ = sendMode;
    if (IFXEditor* editor = getEditor())
        editor->setSendMode(sendMode);
}

bool CInsertFX::isSendMode() { return sendMode_; }

void CInsertFX::setPlayState(uint8_t /*runState*/, double /*beatPosition*/) {}

bool CInsertFX::loadDefaultPreset()
{
    std::string path = CQuorvel::getContentPath(kEffectContentKind);
    Core::add_trailing_slash(path);
    path += getName();
    Core::add_trailing_slash(path);
    path += getDefaultPresetName();
    if (!Core::has_extension(path.c_str(), "fxPreset"))
        path += ".fxPreset";
    // Leaves before anything has changed, so loadInitialPreset can fall back to the defaults.
    if (!Core::file_exists(path.c_str()))
        return false;

    busy_ = true;
    uint8_t header[CSinglePresetFile::kHeaderSize] = {};
    CSinglePresetFile::readIntoEffect(this, path.c_str(), header);
    const std::string title = Core::get_file_title_str(path.c_str());
    setPresetName(title.c_str());
    refreshEditorDisplay();
    busy_ = false;
    refreshEditorDisplay();

    // Replaces the file's title set above, so the effect ends up showing the default preset name.
    setPresetName(kDefaultPresetName);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Preset files

bool CInsertFX::loadPresetFile(CInsertFX* effect, const char* path)
{
    if (!effect || !path)
        return false;
    effect->busy_ = true;
    uint8_t header[CSinglePresetFile::kHeaderSize] = {};
    // The name and display change only if the preset was applied, while the busy flag is cleared
    // on both paths.
    const bool applied = CSinglePresetFile::readIntoEffect(effect, path, header) == CSinglePresetFile::kApplied;
    if (applied) {
        const std::string title = Core::get_file_title_str(path);
        effect->setPresetName(title.c_str());
        effect->refreshEditorDisplay();
    }
    effect->busy_ = false;
    return applied;
}

bool CInsertFX::savePresetFile(CInsertFX* effect, const char* path)
{
    if (!effect || !path)
        return false;
    void* chunk = nullptr;
    int32_t size = 0;
    effect->getChunk(&chunk, &size);
    if (!chunk || size <= 0)
        return false;
    const std::string title = Core::get_file_title_str(path);
    // The shown name changes only after the file has been written; a failed save leaves it alone.
    if (!CSinglePresetFile::writeFile(path, effect->getName(), title.c_str(), chunk, size))
        return false;
    effect->setPresetName(title.c_str());
    effect->refreshEditorDisplay();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Helpers

void CInsertFX::setPresetName(const char* name)
{
    const char* text = name ? name : "";
    // Leaves room for the terminator, so a longer name is cut and a null one becomes empty.
    const size_t length = strnlen(text, kPresetNameBytes - 1);
    std::memcpy(presetName_, text, length);
    presetName_[length] = 0;
    showPresetInEditor(presetName_);
}

void CInsertFX::showPresetInEditor(const char* name)
{
    if (IFXEditor* editor = getEditor())
        editor->showPresetName(name);
}

void CInsertFX::refreshEditorDisplay()
{
    if (IFXEditor* editor = getEditor())
        editor->refreshDisplay();
}

// Applies the pair's offset to the normalized value and its depth to the plain one. For a linear
// 0..10 property at 4 with offset 0.1 and depth 0.5, the offset gives 5, a share of 0.5; the depth
// lifts that to 0.75, so the result is 7.5.
float CInsertFX::modulatedValue(Ostra::ParameterProperty* property, const float* pair)
{
    const float depth = pair ? pair[0] : 0.0f;
    const float offset = pair ? pair[1] : 0.0f;
    // Unmodulated: the value itself, not its round trip through the skew.
    if (depth == 0.0f && offset == 0.0f)
        return property->getValue();
    const float minimum = property->getMin();
    const float maximum = property->getMax();
    const float x = std::clamp(property->getNormalizedValue() + offset, 0.0f, 1.0f);
    const float value = property->fromNormalizedFloat(x);
    // An empty range would divide by zero below.
    if (maximum == minimum)
        return value;
    float share = (value - minimum) / (maximum - minimum);
    // Positive depth covers that part of the way left to the maximum, negative depth that part of
    // the way down to the minimum: share 0.5 with depth -0.5 becomes 0.25. Depths within -1..1
    // therefore stay in range, and the clamp handles larger ones.
    if (depth > 0.0f)
        share += (1.0f - share) * depth;
    else
        share += depth * share;
    share = std::clamp(share, 0.0f, 1.0f);
    return minimum + (maximum - minimum) * share;
}

// Counts silent frames across calls: two silent calls of 512 frames add 1024. One louder sample in
// either channel sets the count to 0 and ends the scan, so such a block contributes nothing. Both
// output channels must be present.
void CInsertFX::trackTail(float* const* outputs, int32_t frames)
{
    constexpr float kSilence = 1e-10f;
    for (int32_t i = 0; i < frames; ++i) {
        if (std::fabs(outputs[0][i]) > kSilence || std::fabs(outputs[1][i]) > kSilence) {
            tailCounter_ = 0;
            return;
        }
        ++tailCounter_;
    }
}
