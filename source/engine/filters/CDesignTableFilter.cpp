#include "source/engine/filters/CDesignTableFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "source/engine/filters/CIIRDesigner.h"

namespace {

// Every design is one section, so each cascade holds one, whatever the slope's limit.
constexpr int32_t kCascadeCapacity = 1;
constexpr double kRate = 44100.0;

// 4 x 2,800 x 6 doubles (525 KiB), zero pages until an entry is designed: a bank that never
// runs a PXL model, or runs it at a few cutoffs, keeps none or a few of them resident.
double designTables[CDesignTableFilter::kNumTables][CDesignTableFilter::kNumEntries][CDesignTableFilter::kEntrySize];
// Per entry: 0 not designed, 1 being designed by one thread, 2 designed.
enum : uint8_t { kEntryEmpty = 0, kEntryDesigning = 1, kEntryReady = 2 };
std::atomic<uint8_t> entryStates[CDesignTableFilter::kNumTables][CDesignTableFilter::kNumEntries];
std::atomic<int32_t> entryDesigns{0};

struct TableDesign {
    int order;
    int type;
};

constexpr TableDesign kTableDesigns[CDesignTableFilter::kNumTables] = {
    {1, CIIRDesigner::kLowpass},
    {2, CIIRDesigner::kLowpass},
    {1, CIIRDesigner::kHighpass},
    {2, CIIRDesigner::kHighpass},
};

// One Butterworth section: a few transcendental calls, no allocation or lock, so the audio
// thread may design the entry a cutoff asks for.
void designEntry(int32_t table, int32_t index, double* entry)
{
    CIIRDesigner designer;
    designer.setSampleRate(kRate);
    designer.setPrototypeMode(1);  // Butterworth
    designer.setOrder(kTableDesigns[table].order);
    designer.setType(kTableDesigns[table].type);
    const double frequency = CDesignTableFilter::entryFrequency(index);
    designer.setFrequency(frequency);
    constexpr int32_t n = CIIRDesigner::kMaxSections;
    double b0[n] = {}, b1[n] = {}, b2[n] = {}, a1[n] = {}, a2[n] = {};
    designer.design(b0, b1, b2, a1, a2);
    using D = CDesignTableFilter;
    entry[D::kEntryFrequency] = frequency;
    entry[D::kEntryB0] = b0[0];
    entry[D::kEntryB1] = b1[0];
    entry[D::kEntryB2] = b2[0];
    entry[D::kEntryA1] = a1[0];
    entry[D::kEntryA2] = a2[0];
}

// The table's entry, designed on first use. A thread that finds another one designing it
// designs its own copy into scratch instead of waiting.
const double* entryOf(int32_t table, int32_t index, double* scratch)
{
    std::atomic<uint8_t>& state = entryStates[table][index];
    uint8_t seen = state.load(std::memory_order_acquire);
    if (seen == kEntryReady)
        return designTables[table][index];
    if (seen == kEntryEmpty &&
        state.compare_exchange_strong(seen, kEntryDesigning, std::memory_order_acquire, std::memory_order_acquire)) {
        designEntry(table, index, designTables[table][index]);
        entryDesigns.fetch_add(1, std::memory_order_relaxed);
        state.store(kEntryReady, std::memory_order_release);
        return designTables[table][index];
    }
    if (seen == kEntryReady)
        return designTables[table][index];
    designEntry(table, index, scratch);
    return scratch;
}

}  // namespace

CDesignTableFilter::CDesignTableFilter(int32_t limit)
    : a_(kCascadeCapacity),
      b_(kCascadeCapacity),
      c_(kCascadeCapacity),
      limit_(limit)
{
    update();
}

double CDesignTableFilter::entryFrequency(int32_t index)
{
    const float x = 1.0f - float(index) / float(kNumEntries);
    return (1.0 - 21.0 * double(x) / (20.0 * double(x) + 1.0)) * kMaxCutoffHz;
}

int32_t CDesignTableFilter::tableIndexOfCutoff(double hz)
{
    const float c = float(hz / kMaxCutoffHz);
    const int32_t index = int32_t(2799.0f * 21.0f * c / (20.0f * c + 1.0f));
    return std::clamp(index, int32_t(0), kNumEntries - 1);
}

const double* CDesignTableFilter::getTableEntry(int32_t table, int32_t index)
{
    table = std::clamp(table, int32_t(0), kNumTables - 1);
    index = std::clamp(index, int32_t(0), kNumEntries - 1);
    double scratch[kEntrySize];
    while (entryOf(table, index, scratch) == scratch)
        std::this_thread::yield();
    return designTables[table][index];
}

int32_t CDesignTableFilter::getEntryDesignCount() { return entryDesigns.load(std::memory_order_relaxed); }

void CDesignTableFilter::setCutoff(double hz)
{
    cutoff_ = std::clamp(std::trunc(hz), 0.0, kMaxCutoffHz);
}

void CDesignTableFilter::setSlope(int32_t decibelsPerOctave)
{
    const int32_t n = decibelsPerOctave / 12;
    if (n >= 1 && n <= limit_)
        sections_ = n;
}

void CDesignTableFilter::setFeedbackAmount(float x) { feedbackAmount_ = std::cbrt(x); }

void CDesignTableFilter::setResponse(int32_t response) { response_ = response; }

void CDesignTableFilter::reset()
{
    a_.reset();
    b_.reset();
    c_.reset();
    lastOutput_ = 0.0f;
}

void CDesignTableFilter::update()
{
    const bool steep = sections_ >= 2;
    switch (response_) {
    case kLowpass: table_ = steep ? kLowpassOrder2 : kLowpassOrder1; break;
    case kHighpass: table_ = steep ? kHighpassOrder2 : kHighpassOrder1; break;
    default: table_ = kLowpassOrder1; break;
    }
    tableIndex_ = tableIndexOfCutoff(cutoff_);
    double scratch[kEntrySize];
    const double* entry = entryOf(table_, tableIndex_, scratch);
    // Either design is one section (first or second order).
    a_.setOrder(std::min(sections_, 2));
    if (a_.getActiveSections() > 0) {
        a_.b0[0] = entry[kEntryB0];
        a_.b1[0] = entry[kEntryB1];
        a_.b2[0] = entry[kEntryB2];
        a_.a1[0] = entry[kEntryA1];
        a_.a2[0] = entry[kEntryA2];
    }
    a_.copyCoefficientsFrom(a_);
    b_.copyCoefficientsFrom(a_);
    c_.copyCoefficientsFrom(a_);
    c_.makeAllpass();

    // The loop gain grows for low-passes below about 19 kHz, most from about 750 Hz down.
    const float m = 0.88f * feedbackAmount_;
    float h = 1.0f;
    if (response_ == kLowpass) {
        const float fall = 1.0f - std::clamp(float(cutoff_) / 19000.0f, 0.0f, 1.0f);
        const float rise = std::clamp(float(cutoff_) / 750.0f, 0.0f, 1.0f);
        h = 1.0f + fall * rise * rise;
    }
    feedbackGain_ = (1.0f + m - std::pow(m, 1.0f / 6.0f)) * h;
}

float CDesignTableFilter::processWithFeedback(float x)
{
    const float u = x - 0.88f * feedbackAmount_ * feedbackGain_ * lastOutput_ + 1e-19f;
    lastOutput_ = float(processPair(u));
    return lastOutput_;
}
