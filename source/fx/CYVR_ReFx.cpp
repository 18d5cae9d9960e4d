/*
 * Maps eleven numbered parameters and the block-processing calls onto one reverb engine that the
 * adapter owns. A parameter call is checked for range, goes through the function table to onEngine
 * or fromEngine, which test for an engine, and ends in a small function that converts units and
 * calls the engine. Values are not cached here, so the getters derive their results from the
 * engine's state. create must fill the table before the adapter is handed out, because its entries
 * start as null.
 */
#include "source/fx/CYVR_ReFx.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Seconds of decay a room type allows.
float maxDecayForType(int32_t type)
{
    // Type 0 and unknown types share the shortest limit.
    switch (type) {
    case 1:
        return 14.0f;
    case 2:
        return 18.0f;
    default:
        return 4.5f;
    }
}

// The limit only lowers: it sets the engine's decay again with the smaller value.
void limitDecayToType(CReverbBase& engine)
{
    // Runs after a decay change and after a room type change, so the limit holds whichever comes
    // last. With type 1 and a decay reading 16 s it sets 14 s. The requested time is not kept, so
    // a later type with a higher limit does not bring it back.
    engine.setDecayTime(std::fmin(maxDecayForType(engine.getMode()), engine.getDecayTime()));
}

constexpr float kLowestCut = 20.0f;
constexpr float kHighestCut = 20000.0f;
constexpr float kHighCutOnBelow = 19999.0f;

void setDry(CReverbBase& e, float v) { e.setDryLevel(v); }
void setWet(CReverbBase& e, float v) { e.setWetLevel(v); }
void setDecay(CReverbBase& e, float v)
{
    e.setDecayTime(v);
    limitDecayToType(e);
}
void setPreDelay(CReverbBase& e, float v) { e.setPreDelay(v); }
void setDamping(CReverbBase& e, float v) { e.setDampingFrequency(v); }
// 2..43 to 0.7 x ((v - 2) / 41)^(2/3); the getter inverts it.
void setSize(CReverbBase& e, float v)
{
    // The clamp keeps the base of the power at 0 or above, since a negative base with a fractional
    // exponent gives NaN. Halfway, 22.5 gives 0.7 x 0.5^(2/3), about 0.441.
    const double scale = std::fmin(std::fmax(double(v), 2.0), 43.0);
    e.setSize(float(0.7 * std::pow((scale - 2.0) / 41.0, 2.0 / 3.0)));
}
void setModulation(CReverbBase& e, float v) { e.setModulation(v); }
void setLowCut(CReverbBase& e, float v)
{
    float low = 0.0f;
    float high = 0.0f;
    // The engine takes both frequencies and both switches together, so the high cut is read first
    // and written back unchanged. Its switch is worked out again from its frequency.
    e.getFilterFrequencies(&low, &high);
    e.setFilterFrequencies(v, high);
    e.setFilterEnables(v >= kLowestCut, high <= kHighCutOnBelow);
}
void setHighCut(CReverbBase& e, float v)
{
    float low = 0.0f;
    float high = 0.0f;
    e.getFilterFrequencies(&low, &high);
    // The mirror of setLowCut: the low cut keeps its frequency. A value of 19,999.5 lies above the
    // threshold, so the filter goes off and getHighCut reads 20,000.
    e.setFilterFrequencies(low, v);
    e.setFilterEnables(low >= kLowestCut, v <= kHighCutOnBelow);
}
void setRoomType(CReverbBase& e, float v)
{
    // Rounds to the nearest type, with halves going up: 0.5 selects 1 and 1.5 selects 2. The limit
    // must follow, because it depends on the new mode.
    e.setMode(v < 0.5f ? 0 : (v < 1.5f ? 1 : 2));
    limitDecayToType(e);
}
void setQuality(CReverbBase& e, float v) { e.setQuality(v >= 0.5f ? 1 : 0); }

float getDry(CReverbBase& e) { return e.getDryLevel(); }
float getWet(CReverbBase& e) { return e.getWetLevel(); }
float getDecay(CReverbBase& e) { return e.getDecayTime(); }
float getPreDelay(CReverbBase& e) { return e.getPreDelay(); }
float getDamping(CReverbBase& e) { return e.getDampingFrequency(); }
float getSize(CReverbBase& e)
{
    // Undoes setSize: 0.441 / 0.7 is about 0.63, its 1.5th power is 0.5, and 41 x 0.5 + 2 gives
    // 22.5.
    return float(41.0 * std::pow(double(e.getSize()) / 0.7, 1.5) + 2.0);
}
float getModulation(CReverbBase& e) { return e.getModulation(); }
// The engine's two cut filters: their frequencies and which of them is on.
struct CutFilters {
    float low = 0.0f;
    float high = 0.0f;
    bool lowOn = false;
    bool highOn = false;
};
CutFilters cutFilters(CReverbBase& e)
{
    CutFilters filters;
    e.getFilterFrequencies(&filters.low, &filters.high);
    e.getFilterEnables(&filters.lowOn, &filters.highOn);
    return filters;
}
// A filter that is off reads as the end of the range it would cut from.
float getLowCut(CReverbBase& e)
{
    const CutFilters filters = cutFilters(e);
    return filters.lowOn ? filters.low : kLowestCut;
}
float getHighCut(CReverbBase& e)
{
    const CutFilters filters = cutFilters(e);
    return filters.highOn ? filters.high : kHighestCut;
}
float getRoomType(CReverbBase& e)
{
    const int32_t mode = e.getMode();
    return mode == 1 ? 1.0f : (mode == 2 ? 2.0f : 0.0f);
}
float getQuality(CReverbBase& e) { return e.getQuality() > 0 ? 1.0f : 0.0f; }

// Entries run on the adapter; without an engine a setter does nothing and a getter gives 0.
template <void (*Set)(CReverbBase&, float)>
void onEngine(CYVR_ReFx& adapter, float value)
{
    // Set is a template argument, so each instance is a plain function with the Setter signature
    // and can be stored in the table.
    if (CReverbBase* engine = adapter.getEngine())
        Set(*engine, value);
}

template <float (*Get)(CReverbBase&)>
float fromEngine(CYVR_ReFx& adapter)
{
    CReverbBase* engine = adapter.getEngine();
    return engine ? Get(*engine) : 0.0f;
}

}  // namespace

CYVR_ReFx* CYVR_ReFx::create(float sampleRate, int32_t blockSize, ReverbEngineFactory factory)
{
    CYVR_ReFx* adapter = new (std::nothrow) CYVR_ReFx;
    if (!adapter)
        return nullptr;
    // The factory writes the engine through the pointer. If it leaves null there, or no factory is
    // given, the adapter is still returned and works without an engine.
    if (factory)
        factory(&adapter->m_Engine, sampleRate, blockSize, 1, false);
    adapter->fillTable();
    return adapter;
}

void CYVR_ReFx::destroy(CYVR_ReFx* adapter)
{
    delete adapter;
}

CYVR_ReFx::~CYVR_ReFx()
{
    // The adapter owns the engine; deleting null does nothing.
    delete m_Engine;
}

void CYVR_ReFx::fillTable()
{
    // Entries are matched to parameter numbers by position alone, so their order must follow the
    // Parameter enum. A new parameter needs an entry in both lists, at the same place.
    const Setter setters[kNumParameters] = {
        onEngine<setDry>,     onEngine<setWet>,        onEngine<setDecay>,   onEngine<setPreDelay>,
        onEngine<setDamping>, onEngine<setSize>,       onEngine<setModulation>, onEngine<setLowCut>,
        onEngine<setHighCut>, onEngine<setRoomType>,   onEngine<setQuality>,
    };
    const Getter getters[kNumParameters] = {
        fromEngine<getDry>,     fromEngine<getWet>,      fromEngine<getDecay>,   fromEngine<getPreDelay>,
        fromEngine<getDamping>, fromEngine<getSize>,     fromEngine<getModulation>, fromEngine<getLowCut>,
        fromEngine<getHighCut>, fromEngine<getRoomType>, fromEngine<getQuality>,
    };
    for (int32_t i = 0; i < kNumParameters; ++i) {
        m_Setters[i] = setters[i];
        m_Getters[i] = getters[i];
    }
}

void CYVR_ReFx::clear()
{
    if (m_Engine)
        m_Engine->reset();
}

void CYVR_ReFx::reset()
{
    // Same effect as clear: both end in the engine's reset.
    clear();
}

void CYVR_ReFx::setSampleRate(float rate)
{
    if (m_Engine)
        m_Engine->setSampleRate(rate);
}

void CYVR_ReFx::setBlockSize(int32_t frames)
{
    if (m_Engine)
        m_Engine->setBlockSize(frames);
}

float CYVR_ReFx::getSampleRate()
{
    return m_Engine ? m_Engine->getSampleRate() : 0.0f;
}

int32_t CYVR_ReFx::getBlockSize()
{
    return m_Engine ? m_Engine->getBlockSize() : 0;
}

void CYVR_ReFx::processAdd(float** inputs, float** outputs, int32_t frames)
{
    // The last argument selects adding (false) or replacing (true). Without an engine the outputs
    // stay as they are.
    if (m_Engine)
        m_Engine->process(inputs, outputs, frames, false);
}

void CYVR_ReFx::processReplace(float** inputs, float** outputs, int32_t frames)
{
    if (m_Engine) {
        m_Engine->process(inputs, outputs, frames, true);
        return;
    }
    // No engine: the dry signal, a mono input on both channels.
    if (frames <= 0 || !inputs || !outputs || !inputs[0])
        return;
    const float* sources[2] = {inputs[0], inputs[1] ? inputs[1] : inputs[0]};
    // Null outputs are skipped, and so is a channel processed in place, which already holds its
    // signal. memmove also copes with buffers that partly overlap.
    for (int32_t channel = 0; channel < 2; ++channel)
        if (outputs[channel] && outputs[channel] != sources[channel])
            std::memmove(outputs[channel], sources[channel], size_t(frames) * sizeof(float));
}

void CYVR_ReFx::setParameter(int32_t number, float value)
{
    // The number indexes the table directly, so this check is what keeps the access inside it.
    if (number >= 0 && number < kNumParameters)
        m_Setters[number](*this, value);
}

float CYVR_ReFx::getParameter(int32_t number)
{
    return number >= 0 && number < kNumParameters ? m_Getters[number](*this) : 0.0f;
}

bool CYVR_ReFx::isTailRunning()
{
    if (!m_Engine)
        return true;
    const ReverbTailRecord* tail = m_Engine->getTailRecord();
    // Without a record the tail counts as running. With a tailLength of 44,100 it runs until
    // silentFrames reaches 44,100.
    return !tail || tail->silentFrames < tail->tailLength;
}

void CYVR_ReFx::resetTail()
{
    if (!m_Engine)
        return;
    if (ReverbTailRecord* tail = m_Engine->getTailRecord()) {
        // With the count at 0, isTailRunning gives true again for any tailLength above 0.
        tail->silentFrames = 0;
        tail->further[0] = 0;
        tail->further[1] = 0;
    }
}
