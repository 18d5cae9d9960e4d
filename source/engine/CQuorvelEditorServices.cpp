// What the editor and the preset code reach through the core: the editor's life, registry
// values, and the one-call forwarders to the engine's modules.
#include <cstdio>
#include <cstdlib>

#include "CORE/Lock.h"
#include "CORE/RegistryValues.h"
#include "CORE/SoundStartSignal.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"

namespace {

// Bounds each index into presetHolder_.drumRouteTable and the slot of a preview: valid slots run
// from 0 to 11, one for each note name from C to B.
constexpr int32_t kNumDrumSlots = 12;
// chordTracker_ numbers its key ranges in one row: a zone generator uses its own index,
// arpeggiator i uses 8 + i, and the drum kit comes after them at 16.
constexpr int32_t kDrumKitTracker = 16;

std::string keyPathOf(const char* product)
{
    Core::CStringBufferd<128> path;
    return Core::make_registry_key_path(path, "BRENNIX", product);
}

// A null name gives the default, or an empty string if that is null too, without reading the
// registry. The result is a std::string because the buffer it is read into ends with this call.
std::string readString(const char* key, const char* name, const char* defaultText)
{
    if (!name)
        return defaultText ? defaultText : "";
    Core::CStringBufferd<520> out;
    Core::registry_read_string(key, name, out, defaultText);
    return out.get();
}

}  // namespace

// ---- Registry values --------------------------------------------------------------------------

const char* CQuorvel::getRegistryKeyPath()
{
    // Built on the first call and never changed afterwards, so the returned pointer stays valid
    // for later callers and no path is put together again per access.
    static const std::string path = keyPathOf("KDR Quorvel");
    return path.c_str();
}

const char* CQuorvel::getProductRegistryKeyPath()
{
    // Made from another product name than getRegistryKeyPath(), so a value stored by
    // writeProductRegistryString() has to be read with readProductRegistryString(), not with the
    // plain reader.
    static const std::string path = keyPathOf("Quorvel");
    return path.c_str();
}

void CQuorvel::writeRegistryInt(const char* name, int32_t value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // hold any value.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    writeRegistryString(name, text);
}

// The default travels as text and is parsed like a stored value: with a null name and a default of
// -5, "-5" comes back and becomes -5. Stored text that does not start with a number reads as 0,
// not as the default.
int32_t CQuorvel::readRegistryInt(const char* name, int32_t defaultValue)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", defaultValue);
    const std::string value = readRegistryString(name, text);
    return int32_t(std::strtol(value.c_str(), nullptr, 10));
}

void CQuorvel::writeRegistryString(const char* name, const char* text)
{
    // A null name writes nothing, while a null text is stored as an empty string.
    if (name)
        Core::registry_write_string(getRegistryKeyPath(), name, text ? text : "");
}

std::string CQuorvel::readRegistryString(const char* name, const char* defaultText)
{
    return readString(getRegistryKeyPath(), name, defaultText);
}

std::string CQuorvel::readProductRegistryString(const char* name, const char* defaultText)
{
    return readString(getProductRegistryKeyPath(), name, defaultText);
}

void CQuorvel::writeProductRegistryString(const char* name, const char* text)
{
    if (name)
        Core::registry_write_string(getProductRegistryKeyPath(), name, text ? text : "");
}

// ---- The editor's life ------------------------------------------------------------------------

void CQuorvel::setEditorOpen(bool open)
{
    // Runs on opening and on closing, so no undo step carries over from one editor session to the
    // next.
    undoManager_.clear();
    // Metering follows the flag, on with the editor and off without it. The loop below ignores the
    // flag and stops recordings both times.
    dispatcher_->getMasterMixer()->setMetering(open);
    // A grain-position recording does not outlive the editor that started it.
    for (int32_t i = 0; i < CModuleDispatcher::kNumOscillators; ++i)
        if (COscillator* oscillator = dispatcher_->getOscillator(i))
            oscillator->setRecording(false, true);
}

void CQuorvel::closeFXEditors() { dispatcher_->getFXManager()->closeAllEditors(); }

void CQuorvel::notifyArpChanged()
{
    if (editor_)
        editor_->notify(Notify::ARPChanged);
}

void CQuorvel::notifyOscRouteChanged()
{
    if (editor_)
        editor_->notify(Notify::OscRouteChanged);
}

// Without an editor this reads 0, which a caller can't tell from an open editor showing tab 0.
int32_t CQuorvel::getActiveOscTab() { return editor_ ? editor_->getCurrentOscTab() : 0; }

int32_t CQuorvel::getEditorOscTabState(int32_t i) { return editor_ ? editor_->getOscTabState(i) : 0; }

// ---- Modules ----------------------------------------------------------------------------------

COscillator* CQuorvel::getOscillator(int32_t i) { return dispatcher_->getOscillator(i); }
CAmpModule* CQuorvel::getAmpModule(int32_t i) { return dispatcher_->getAmpModule(i); }
CPitchModule* CQuorvel::getPitchModule(int32_t i) { return dispatcher_->getPitchModule(i); }
CShaperModule* CQuorvel::getShaperModule(int32_t i) { return dispatcher_->getShaperModule(i); }
CBasicModule* CQuorvel::getArpeggiator(int32_t i) { return dispatcher_->getArpeggiatorModule(i); }
CBasicModule* CQuorvel::getTranceGate(int32_t i) { return dispatcher_->getTranceGate(i); }
CMMX_LFO* CQuorvel::getLFO(int32_t i) { return dispatcher_->getLFO(i); }
// Unlike getLFO(), this may be called while there is no dispatcher. A missing dispatcher and a
// missing LFO both read as mode 0.
int32_t CQuorvel::getLFOSyncMode(int32_t i)
{
    CMMX_LFO* lfo = dispatcher_ ? dispatcher_->getLFO(i) : nullptr;
    return lfo ? lfo->getRateMode() : 0;
}
CCustomLFOShape::envelope_t* CQuorvel::getCustomLFOShape(int32_t i)
{
    return dispatcher_ ? dispatcher_->getCustomLFOShape(i) : nullptr;
}
CModEnvelope* CQuorvel::getModEnvelope(int32_t i) { return dispatcher_->getModEnvelope(i); }
CDrumKitModule* CQuorvel::getDrumKitModule() { return dispatcher_->getDrumKitModule(); }
CDrumKitSequencer* CQuorvel::getDrumKitSequencer() { return dispatcher_->getDrumKitSequencer(); }
CModHandler* CQuorvel::getModHandler() { return dispatcher_->getModHandler(); }
CFXManager* CQuorvel::getFXManager() { return dispatcher_->getFXManager(); }

// Finds the envelope that drives module i, then reads its level for the newest voice. Kind 0 is an
// amplifier and kind 2 a filter, as publishDisplayValues() asks for them; other kinds leave the
// index at -1 and show 0.
float CQuorvel::queryModuleDisplayValue(int32_t kind, int32_t i)
{
    int32_t envelope = -1;
    if (kind == 0)
        envelope = (i >= 0 && i < 4) ? getAmpEnvelopeIndex(i) : -1;
    else if (kind == 2)
        envelope = getFilterEnvelopeAssignment(i);
    // 8 and above are the modulation envelopes, which show no level here yet.
    CAnalogEnvelopeBase* source = envelope >= 0 && envelope < 8 ? dispatcher_->getVoiceEnvelope(envelope) : nullptr;
    // Catches an unknown kind, an amplifier index outside 0 to 3, an envelope index outside 0 to 7
    // and an envelope the dispatcher does not have.
    if (!source)
        return 0.0f;
    // The active list is ordered by note serial: its last voice is the newest.
    const VoiceList& active = dispatcher_->getVoicePool()->getActiveList();
    // With no active voice the index below would be -1.
    if (active.count == 0)
        return 0.0f;
    // Envelopes keep their state by pool position, not by place in the active list. With three
    // voices active, items[2] is read, and its poolPosition picks the envelope's entry.
    const int32_t position = active.items[active.count - 1]->poolPosition;
    return source->isIdle(position) ? 0.0f : source->getLevel(position, false);
}

// publishDisplayValues() runs i up to the first constant and passes it to the dispatcher, so the
// two counts must stay equal.
static_assert(DisplayReadouts::kOscillators == CModuleDispatcher::kNumOscillators);

void CQuorvel::publishDisplayValues()
{
    // Only what some view reads: with the editor shut (or its pages elsewhere) an idle block
    // costs nothing here.
    if (displayReadouts_.envelopeLevelsRead()) {
        DisplayReadouts::EnvelopeLevels levels;
        for (int32_t i = 0; i < DisplayReadouts::kEnvelopeLights; ++i) {
            levels.amplifier[i] = queryModuleDisplayValue(0, i);
            levels.filter[i] = queryModuleDisplayValue(2, i);
        }
        levels.countedVoices = getActiveVoiceCount();
        levels.soundStarts = Core::getSoundStartCount();
        displayReadouts_.publishEnvelopeLevels(levels);
    }
    for (int32_t i = 0; i < DisplayReadouts::kOscillators; ++i) {
        COscillator* oscillator = dispatcher_->getOscillator(i);
        // Nothing is published for an absent oscillator; the loop goes on with the next one.
        if (!oscillator)
            continue;
        if (displayReadouts_.oscillatorRead(i))
            displayReadouts_.publishOscillator(i, readOscillatorDisplayValues(*oscillator));
        if (displayReadouts_.envelopeSequencerRead(i))
            displayReadouts_.publishEnvelopeSequencer(i, readEnvelopeSequencerDisplayValues(*oscillator));
        // The grain views' values.
        if (displayReadouts_.granularRead(i) &&
            displayReadouts_.wantsGranular(i, isGranularOscillator(*oscillator))) {
            GranularDisplayValues grains;
            readGranularDisplayValues(*oscillator, grains);
            displayReadouts_.publishGranular(i, grains);
        }
    }
    if (displayReadouts_.drumKitRead())
        displayReadouts_.publishDrumKit(readDrumKitDisplayValues(getDrumKitModule(), getDrumKitSequencer()));
}

// Fills the readouts at once for a view that starts reading while no host renders, rather than
// leaving it to wait for a block.
void CQuorvel::firstReaderCame()
{
    // Beside a rendering host the next block brings the values; trying the lock then could make
    // that block find the engine held.
    if (!dispatcher_ || isHostRendering())
        return;
    // Only tried, never waited for: if another thread holds the engine, this call publishes
    // nothing. The lock covers the whole of publishDisplayValues(), which walks the voice list.
    const Core::Threads::ScopedTryLock engine(*getProcessingLock());
    if (engine.held())
        publishDisplayValues();
}

void CQuorvel::getMeterLevels(int32_t channel, float* left, float* right)
{
    CMasterMixer* mixer = dispatcher_->getMasterMixer();
    if (left)
        *left = mixer->getDisplayedMeter(channel, 0);
    if (right)
        *right = mixer->getDisplayedMeter(channel, 1);
}

void CQuorvel::takeHeldOutputLevels(float* left, float* right)
{
    CMasterMixer* mixer = dispatcher_->getMasterMixer();
    // Both peaks are taken before the pointers are checked, so a caller that passes null for one
    // side still takes that channel's peak.
    const float l = mixer->takeHeldOutputPeak(0);
    const float r = mixer->takeHeldOutputPeak(1);
    if (left)
        *left = l;
    if (right)
        *right = r;
}

int32_t CQuorvel::getActiveVoiceCount() { return dispatcher_->getVoicePool()->getCountedVoices(); }

int32_t CQuorvel::getActiveOscillatorCount() { return dispatcher_->getDisplayedVoiceCount(); }

int32_t CQuorvel::getGeneratorPlayIndex(int32_t g) { return dispatcher_->getGeneratorPlayIndex(g); }

void CQuorvel::retriggerGenerator(int32_t g)
{
    // A restart now would hold the engine and start the notes before the knob moves queued
    // for the next block.
    if (g >= 0 && g < CModuleDispatcher::kNumOscillators && !mayApplyAtOnce()) {
        // One bit per generator: g = 3 sets the value 8. Asking again before the next block sets
        // the same bit, so several requests end in one restart. The release order pairs with the
        // acquire in retriggerPendingGenerators().
        pendingRetriggers_.fetch_or(1u << g, std::memory_order_release);
        return;
    }
    dispatcher_->retriggerHeldNotes(g);
}

void CQuorvel::retriggerPendingGenerators()
{
    // A cheap way out for the usual block with nothing waiting. A bit set just after this load
    // stays set for the next call.
    if (pendingRetriggers_.load(std::memory_order_relaxed) == 0)
        return;
    // Reads and clears in one atomic step, so a request arriving meanwhile is either in this value
    // or kept for the next call. A separate load and store could wipe it.
    const uint32_t pending = pendingRetriggers_.exchange(0, std::memory_order_acquire);
    // A knob move queued just before its restart was asked for may have missed this block's
    // first pass.
    applyPendingParameters();
    // Restarts in ascending order: a pending value of 9 restarts generators 0 and 3.
    for (int32_t g = 0; g < CModuleDispatcher::kNumOscillators; ++g)
        if (pending & (1u << g))
            dispatcher_->retriggerHeldNotes(g);
}

// Kind 3 selects an oscillator's row and kind 4 a drum slot's. Any other kind or an index out of
// range gives null, which the caller must check. The row belongs to presetHolder_; a changed entry
// is handed on through updateRoute().
route_t* CQuorvel::getRouteTable(int32_t kind, int32_t i)
{
    if (kind == 3 && i >= 0 && i < CModuleDispatcher::kNumOscillators)
        return presetHolder_.oscRouteTable[i];
    if (kind == 4 && i >= 0 && i < kNumDrumSlots)
        return presetHolder_.drumRouteTable[i];
    return nullptr;
}

void CQuorvel::updateRoute(route_t* entry)
{
    if (entry)
        dispatcher_->applyRouteEntry(entry);
}

void CQuorvel::rebuildRouting() { dispatcher_->rebuildRoutingTable(); }

// ---- Arpeggiators and the drum sequencer -------------------------------------------------------

void CQuorvel::setDrumKitRouteFlag(bool on)
{
    // A slot whose table has no arpeggiator entry is skipped.
    for (int32_t s = 0; s < kNumDrumSlots; ++s)
        if (route_t* route = findRouteEntry(kRouteArpeggiator, presetHolder_.drumRouteTable[s]))
            route->flag.on = on ? 1 : 0;
    // Keys already down follow the switch: they are handed to the sequencer when it goes on and
    // released from it when it goes off.
    if (on)
        dispatcher_->sendHeldKeysToDrumSequencer();
    else
        dispatcher_->releaseDrumSequencerKeys();
    // One rebuild after the loop serves all the slots.
    dispatcher_->rebuildRoutingTable();
}

// Hands the held keys over between a generator and an arpeggiator when their link is switched, so
// that keys already down need not be played again.
void CQuorvel::switchArpeggiator(int32_t generator, int32_t arp, bool on)
{
    if (generator < 0 || generator >= CModuleDispatcher::kNumGeneratorSlots || arp < 0 ||
        arp >= CModuleDispatcher::kNumArpeggiators)
        return;
    // Held to the end, so that no other holder of the processing lock comes between the assignment
    // test and the stopping or starting of notes. The range check above needs no lock.
    Core::Threads::ScopedLock guard(getProcessingLock());
    // Slots past the oscillators stand for the drum kit, which counts as active as soon as it
    // exists.
    const bool active = generator < CModuleDispatcher::kNumOscillators
                            ? dispatcher_->getOscillator(generator)->isActive()
                            : dispatcher_->getDrumKitModule() != nullptr;
    const bool assigned = active && dispatcher_->isGeneratorOnArp(generator, arp);
    if (on) {
        // Voices the generator started directly would otherwise sound on beside the arpeggiator's
        // notes. The arpeggiator gets the held keys even if this generator is not assigned to it.
        if (assigned)
            dispatcher_->getVoicePool()->stopVoicesOfOwner(generator);
        dispatcher_->sendHeldKeysToArp(arp);
    } else if (assigned) {
        // The generator takes the keys that are still down back as direct notes.
        dispatcher_->replayHeldNotes(generator);
    }
}

// Copies the preset's play mode and key range into the running arpeggiator; call it after
// arpKeySettings changes.
void CQuorvel::applyArpKeyRange(int32_t i)
{
    if (i < 0 || i >= CModuleDispatcher::kNumArpeggiators)
        return;
    const ArpKeySetting& range = presetHolder_.arpKeySettings[i];
    if (CPatternArpeggiator* arp = dispatcher_->getPatternArpeggiator(i)) {
        arp->getModeState().setMode(range.playMode);
        arp->setStartNote(range.lowestKey);
        arp->setEndNote(range.highestKey);
    }
    // Outside the test above, so the tracker's range is set even where there is no arpeggiator.
    // Arpeggiator 2 uses entry 10.
    chordTracker_.setKeyRangeLow(8 + i, range.lowestKey);
    chordTracker_.setKeyRangeHigh(8 + i, range.highestKey);
}

// ---- Key and velocity zones -------------------------------------------------------------------

namespace {
// The drum kit is no zone generator: its key range has setters of its own further down.
bool isZoneGenerator(int32_t g) { return g >= 0 && g < CModuleDispatcher::kNumOscillators; }
}  // namespace

void CQuorvel::setKeyZoneLow(int32_t g, int32_t key)
{
    if (!isZoneGenerator(g))
        return;
    // The dispatcher and the chord tracker each hold the limit, so both must be told or they would
    // work with different ranges.
    dispatcher_->setKeyZoneLow(g, key);
    chordTracker_.setKeyRangeLow(g, key);
}

void CQuorvel::setKeyZoneHigh(int32_t g, int32_t key)
{
    if (!isZoneGenerator(g))
        return;
    dispatcher_->setKeyZoneHigh(g, key);
    chordTracker_.setKeyRangeHigh(g, key);
}

// An index out of range reads 0, the same as a real limit of 0.
int32_t CQuorvel::getKeyZoneLow(int32_t g) { return isZoneGenerator(g) ? dispatcher_->getKeyZoneLow(g) : 0; }
int32_t CQuorvel::getKeyZoneHigh(int32_t g) { return isZoneGenerator(g) ? dispatcher_->getKeyZoneHigh(g) : 0; }

// Defines a setter that ignores an index out of range and a getter that returns 0 for it. Fades
// and velocity limits go to the dispatcher alone; the key limits are written out above because
// they must reach chordTracker_ too.
#define QV_ZONE_FORWARDER(Name)                                        \
    void CQuorvel::set##Name(int32_t g, int32_t value)                 \
    {                                                                  \
        if (isZoneGenerator(g))                                        \
            dispatcher_->set##Name(g, value);                          \
    }                                                                  \
    int32_t CQuorvel::get##Name(int32_t g)                             \
    {                                                                  \
        return isZoneGenerator(g) ? dispatcher_->get##Name(g) : 0;     \
    }
// Makes setKeyZoneFadeLow() and getKeyZoneFadeLow(); the dispatcher must have methods of the same
// two names.
QV_ZONE_FORWARDER(KeyZoneFadeLow)
QV_ZONE_FORWARDER(KeyZoneFadeHigh)
QV_ZONE_FORWARDER(VelocityZoneLow)
QV_ZONE_FORWARDER(VelocityZoneHigh)
QV_ZONE_FORWARDER(VelocityZoneFadeLow)
QV_ZONE_FORWARDER(VelocityZoneFadeHigh)
#undef QV_ZONE_FORWARDER

void CQuorvel::setDrumKitKeyLow(int32_t key)
{
    // As with the zones, the limit goes to both holders, here under the drum kit's fixed tracker
    // entry.
    dispatcher_->setDrumKeyLow(key);
    chordTracker_.setKeyRangeLow(kDrumKitTracker, key);
}

void CQuorvel::setDrumKitKeyHigh(int32_t key)
{
    dispatcher_->setDrumKeyHigh(key);
    chordTracker_.setKeyRangeHigh(kDrumKitTracker, key);
}

int32_t CQuorvel::getDrumKitKeyLow() { return dispatcher_->getDrumKeyLow(); }
int32_t CQuorvel::getDrumKitKeyHigh() { return dispatcher_->getDrumKeyHigh(); }

// ---- Drum previews ----------------------------------------------------------------------------

voice_t* CQuorvel::previewDrumSlot(int32_t slot)
{
    // In the order the function below expects: pitch 0, pan 0, gate 1 and velocity 1.
    const float values[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    return previewDrumSlotWithParams(slot, values);
}

// values: pitch, pan, gate and velocity of the event.
voice_t* CQuorvel::previewDrumSlotWithParams(int32_t slot, const float* values)
{
    // Refused before the lock is taken. The array must hold four values, since entries 0 to 3 are
    // all read.
    if (slot < 0 || slot >= kNumDrumSlots || !values)
        return nullptr;
    // Stays held until the preview mark is set, so nothing else that takes this lock meets the new
    // voice unmarked.
    Core::Threads::ScopedLock guard(getProcessingLock());
    // The order changes here: velocity, values[3], goes first, then pitch, pan and gate. The
    // result may be null, hence the test before marking.
    voice_t* voice = dispatcher_->startDrumVoice(slot, values[3], 0, values[0], values[1], values[2], 0, -1);
    if (voice)
        voice->preview = 1;
    return voice;
}
