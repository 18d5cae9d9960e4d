/*
 * Runs stereo audio through four equaliser bands in series and keeps their on/off state across a
 * bypass. process() copies the input to the output and lets the enabled bands work on it in place;
 * while the editor is shown, the result also fills a ring for its display. Bypass works by writing
 * the bands' enable properties, so savedEnables_ holds the user's choice meanwhile, and getChunk
 * puts it back for the moment of saving.
 */
#include "source/fx/effects/CFXMasterEQ.h"

#include <cstring>

#include "CORE/VectorOps.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Stored states carry these keys; a few short names keep their trailing dot.
const Ostra::EffectParameterRow kRows[CFXMasterEQ::kNumParameters] = {
    {"EQ1_Freq", "EQ1 Freq", "EQ1 Freq.", 20.0f, 18000.0f, 220.0f, 220.0f, true, 30.0f, 5, 0},
    {"EQ1_Gain", "EQ1 Gain", "EQ1 Gain.", -15.0f, 15.0f, 0.0f, 0.0f, true, 0.0f, 4, 1},
    {"EQ1_Q", "EQ1 Q", "EQ1 Q.", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1, 2},
    {"EQ1_Type", "EQ1 Type", "EQ1 Type.", 0.0f, 5.0f, 0.0f, 0.0f, false, 0.0f, 13, 3},
    {"EQ1_Enable", "EQ1 Enable", "EQ1 Enable", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 8, 4},
    {"EQ2_Freq", "EQ2 Freq", "EQ2 Freq.", 20.0f, 18000.0f, 1000.0f, 1000.0f, true, 30.0f, 5, 5},
    {"EQ2_Gain", "EQ2 Gain", "EQ2 Gain", -15.0f, 15.0f, 0.0f, 0.0f, true, 0.0f, 4, 6},
    {"EQ2_Q", "EQ2 Q", "EQ2 Q", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1, 7},
    {"EQ2_Type", "EQ2 Type", "EQ2 Type.", 0.0f, 5.0f, 0.0f, 0.0f, false, 0.0f, 13, 8},
    {"EQ2_Enable", "EQ2 Enable", "EQ2 Enable", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 8, 9},
    {"EQ3_Freq", "EQ3 Freq", "EQ3 Freq.", 20.0f, 18000.0f, 4000.0f, 4000.0f, true, 30.0f, 5, 10},
    {"EQ3_Gain", "EQ3 Gain", "EQ3 Gain", -15.0f, 15.0f, 0.0f, 0.0f, true, 0.0f, 4, 11},
    {"EQ3_Q", "EQ3 Q", "EQ3 Q", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1, 12},
    {"EQ3_Type", "EQ3 Type", "EQ3 Type.", 0.0f, 5.0f, 0.0f, 0.0f, false, 0.0f, 13, 13},
    {"EQ3_Enable", "EQ3 Enable", "EQ3 Enable", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 8, 14},
    {"EQ4_Freq", "EQ4 Freq", "EQ4 Freq.", 20.0f, 18000.0f, 12000.0f, 12000.0f, true, 30.0f, 5, 15},
    {"EQ4_Gain", "EQ4 Gain", "EQ4 Gain.", -15.0f, 15.0f, 0.0f, 0.0f, true, 0.0f, 4, 16},
    {"EQ4_Q", "EQ4 Q", "EQ4 Q", 0.0f, 1.0f, 0.2f, 0.2f, true, 0.0f, 1, 17},
    {"EQ4_Type", "EQ4 Type", "EQ4 Type.", 0.0f, 5.0f, 0.0f, 0.0f, false, 0.0f, 13, 18},
    {"EQ4_Enable", "EQ4 Enable", "EQ4 Enable", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 8, 19},
};

}  // namespace

CFXMasterEQ::CFXMasterEQ() : analyzer_(std::make_unique<float[]>(kAnalyzerSize))
{
    std::memset(analyzer_.get(), 0, sizeof(float) * kAnalyzerSize);
    for (int32_t band = 0; band < kBands; ++band) {
        bands_[band] = std::make_unique<CFXEQ_Band>(this);
        Ostra::ParameterProperty* properties[CFXEQ_Band::kSettings] = {};
        // Row numbers are also parameter ids: band 2 takes rows 10 to 14, and getParameter relies
        // on the same layout.
        EffectSkeleton::registerRows(propertyManager_, kRows + band * CFXEQ_Band::kSettings, CFXEQ_Band::kSettings,
                                     bands_[band].get(), properties);
        bands_[band]->setProperties(properties);
        bands_[band]->reset();
        bands_[band]->setNotifyEditor(true);
        savedEnables_[band] = true;
    }
}

CFXMasterEQ::~CFXMasterEQ()
{
    // The bands were given a pointer to this effect, so they go while it is still whole.
    for (auto& band : bands_)
        band.reset();
    delete editor_;
}

void CFXMasterEQ::process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames)
{
    if (frames <= 0)
        return;
    // The copy is the whole result in bypass and the bands' working buffer otherwise. Each band
    // filters what the one before it left.
    Core::vec_copy(inputs[0], outputs[0], frames);
    Core::vec_copy(inputs[1], outputs[1], frames);
    if (!getBypass()) {
        for (auto& band : bands_)
            if (band->isEnabled())
                band->process(outputs[0], outputs[1], frames);
        EffectSkeleton::countSilentFrames(tailCounter_, outputs, frames);
    }
    // Fed after the bands, the display shows the equalised signal, or the plain input during
    // bypass.
    if (editor_ && editor_->isShown())
        feedAnalyzer(outputs, frames);
}

// Stores the mean of both channels. The caller must have checked editor_, which is used here
// without a test once the ring is full.
void CFXMasterEQ::feedAnalyzer(float* const* outputs, int32_t frames)
{
    int32_t at = 0;
    while (at < frames) {
        // A run stops at the end of the ring. With the position at 1000, 100 frames are stored as
        // 24, the editor is told, and the other 76 start at index 0.
        const int32_t count = std::min(frames - at, kAnalyzerSize - analyzerPosition_);
        for (int32_t i = 0; i < count; ++i)
            analyzer_[size_t(analyzerPosition_ + i)] = (outputs[0][at + i] + outputs[1][at + i]) * 0.5f;
        analyzerPosition_ += count;
        at += count;
        if (analyzerPosition_ >= kAnalyzerSize) {
            analyzerPosition_ = 0;
            // The editor may only post work to the GUI thread from here.
            editor_->refreshCurve();
        }
    }
}

void CFXMasterEQ::setSampleRate(float rate)
{
    for (auto& band : bands_)
        band->setSampleRate(rate);
}

IFXEditor* CFXMasterEQ::getEditor() { return editor_; }

void CFXMasterEQ::createEditor()
{
    // An existing editor is kept. If the registry returns null, a later call tries again.
    if (editor_)
        return;
    editor_ = FXEditorRegistry::createEditor(*this);
    if (editor_)
        editor_->remember();
}

bool CFXMasterEQ::enableOn(int32_t band)
{
    // A band without an enable property counts as off.
    Ostra::ParameterProperty* enable = bands_[band]->getPropertyOf(CFXEQ_Band::kEnable);
    return enable && enable->getValue() >= 0.5f;
}

bool CFXMasterEQ::getBypass()
{
    if (bypass_)
        return true;
    for (int32_t band = 0; band < kBands; ++band)
        if (enableOn(band))
            return false;
    return true;
}

void CFXMasterEQ::setBypass(bool bypassed)
{
    bypass_ = bypassed;
    if (bypassed) {
        reset();
        // Just the first of several bypass calls saves the enables: a second one would read the
        // zeros written below and lose the user's choice.
        if (!bypassApplied_)
            for (int32_t band = 0; band < kBands; ++band) {
                savedEnables_[band] = enableOn(band);
                if (Ostra::ParameterProperty* enable = bands_[band]->getPropertyOf(CFXEQ_Band::kEnable))
                    enable->setValue(0.0f);
            }
        bypassApplied_ = true;
        return;
    }
    // Only a bypass that switched the bands off switches them back on; otherwise the user's
    // own enables stand.
    if (bypassApplied_)
        for (int32_t band = 0; band < kBands; ++band)
            if (Ostra::ParameterProperty* enable = bands_[band]->getPropertyOf(CFXEQ_Band::kEnable))
                enable->setValue(savedEnables_[band] ? 1.0f : 0.0f);
    bypassApplied_ = false;
}

void CFXMasterEQ::reset()
{
    for (auto& band : bands_)
        band->reset();
}

Ostra::ParameterProperty* CFXMasterEQ::getProperty(int32_t index) { return propertyManager_.findPropertyById(index); }

float* CFXMasterEQ::getParameter(int32_t index)
{
    // Index 7 is setting 2 of band 1. The check is needed because index 20 would address a fifth
    // band.
    if (index < 0 || index >= kNumParameters)
        return nullptr;
    return bands_[index / CFXEQ_Band::kSettings]->getPair(index % CFXEQ_Band::kSettings);
}

int32_t CFXMasterEQ::getChunk(void** data, int32_t* size)
{
    // Only a bypass changes what the enables store. Setting them otherwise would reset the
    // bands' filters on every save and step the running output.
    if (!bypass_)
        return CInsertFX::getChunk(data, size);
    // During a bypass the properties hold 0. The saved enables stand in for the length of the base
    // call, and the values found here are put back after it; otherwise the stored state would open
    // with its bands off.
    float before[kBands] = {};
    for (int32_t band = 0; band < kBands; ++band)
        if (Ostra::ParameterProperty* enable = bands_[band]->getPropertyOf(CFXEQ_Band::kEnable)) {
            before[band] = enable->getValue();
            enable->setValue(savedEnables_[band] ? 1.0f : 0.0f);
        }
    const int32_t length = CInsertFX::getChunk(data, size);
    for (int32_t band = 0; band < kBands; ++band)
        if (Ostra::ParameterProperty* enable = bands_[band]->getPropertyOf(CFXEQ_Band::kEnable))
            enable->setValue(before[band]);
    return length;
}

void CFXMasterEQ::setChunk(const void* data, int32_t size)
{
    CInsertFX::setChunk(data, size);
    // Enables saved earlier belong to the state just replaced, so they return to their starting
    // value.
    for (bool& saved : savedEnables_)
        saved = true;
}

void CFXMasterEQ::refreshView()
{
    if (editor_)
        editor_->notifyDisplay();
}

bool CFXMasterEQ::matchesName(const char* name)
{
    // Both names must match exactly, including case; a null name matches nothing.
    return name && (std::strcmp(name, getName()) == 0 || std::strcmp(name, "Equalizer") == 0);
}

const float* CFXMasterEQ::getAnalyzerBuffer(int32_t* size) const
{
    // The ring stays owned by the effect and is overwritten as audio runs; size may be null.
    if (size)
        *size = kAnalyzerSize;
    return analyzer_.get();
}

float CFXMasterEQ::propertyValueWithOffset(Ostra::ParameterProperty* property, const float* pair)
{
    return property ? CFXEQ_Band::freqWithPair(property, pair) : 0.0f;
}
