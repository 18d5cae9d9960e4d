/*
 * Feeds host parameters and two editable curves into a transfer-curve shaper block and saves both
 * in one chunk. A parameter change reaches parameterChanged, which applies modulation, translates
 * the row into the block's own parameter number and, for smoothing and the noise floor, renders
 * the tables again. Curve edits go through getCurve and need a following rebuildTransferTable to
 * reach the tables. setChunk replaces parameters and curves together under two locks, with
 * loading_ holding back rendering until one rebuild at the end.
 */
#include "source/fx/effects/CFXWaveshaper.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CORE/VectorOps.h"
#include "libFX/CFixedTimeNPoint.h"
#include "libFX/libFXWaveShaper.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

namespace {

// Decibels become an amplitude factor: -12 gives 10^-0.6, about 0.251, and 12 gives about 3.98.
// The gain and noise-floor rows therefore hold factors, not decibels.
float decibelsToGain(double decibels) { return float(std::pow(10.0, decibels * 0.05)); }

// Unit codes: 1 and 2 %, 3 dB, 13 a list value, 15 none.
const Ostra::EffectParameterRow* parameterRows()
{
    static const float minus12 = decibelsToGain(-12.0);
    static const float plus12 = decibelsToGain(12.0);
    static const float minus96 = decibelsToGain(-96.0);
    static const float minus60 = decibelsToGain(-60.0);
    static const Ostra::EffectParameterRow rows[CFXWaveshaper::kNumParameters] = {
        {"Mix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1, 0},
        {"Oversampling", "Oversampling", "Oversampling", 0.0f, 4.0f, 1.0f, 1.0f, false, 0.0f, 13, 1},
        {"SmoothPositive", "Smooth Positive", "SmoothPositive", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 2},
        {"PreGain", "Pre Gain", "Pre Gain", minus12, plus12, 1.0f, 1.0f, true, 2.65f, 3, 3},
        {"PostGain", "Post Gain", "Post Gain", minus12, plus12, 1.0f, 1.0f, true, 2.65f, 3, 4},
        {"Filter", "Filter", "Filter", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 2, 5},
        {"NoisePositive", "Noisefloor Positive", "NoisefloorPositive", minus96, minus12, minus60, minus60, true,
         10.0f, 3, 6},
        {"ScalePositive", "Scale Positive", "ScalePositive", -1.0f, 1.0f, -1.0f, -1.0f, false, 0.0f, 15, 7},
    };
    return rows;
}

// The block parameter of each row; 13 is past the block's last and changes nothing.
constexpr int32_t kBlockParameter[CFXWaveshaper::kNumParameters] = {0, 1, 3, 6, 7, 8, 10, 13};
constexpr int32_t kBlockOversampling = 1;
constexpr int32_t kBlockSymmetric = 2;
// These are numbers in the block's scheme, not row ids: smoothing is row 2 but block parameter 3,
// and the noise floor is row 6 but block parameter 10.
constexpr int32_t kBlockSmooth = 3;
constexpr int32_t kBlockNoiseFloor = 10;

// The formatters are given no buffer size, so a caller's text buffer must hold at least this many
// bytes.
constexpr size_t kTextBytes = 64;

template <typename T>
T readAt(const uint8_t* bytes, int32_t offset)
{
    // Copying bytes avoids a misaligned access, since a field may lie at an address unfit for a
    // double. Nothing here checks bounds; the caller must know that offset plus sizeof(T) stays
    // inside the record.
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

template <typename T>
void writeAt(uint8_t* bytes, int32_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof(T));
}

// The points a record of this length can hold, whatever its count field claims.
int32_t pointsWithin(int32_t claimed, int32_t recordLength)
{
    // An 80-byte record has room for (80 - 16) / 32 = 2 points, so a claim of 5 yields 2. A
    // trailing partial point is lost in the division, and a negative claim becomes 0.
    const int32_t room = (recordLength - CFXWaveshaper::kCurveHeaderBytes) / CFXWaveshaper::kPointBytes;
    return std::max(0, std::min(claimed, room));
}

void appendPoint(libFX::CFixedTimeNPoint& curve, double time, float level, float bend, int32_t userValue)
{
    // A point that cannot be placed is dropped rather than clamped into a shape nobody drew.
    if (!std::isfinite(time) || !std::isfinite(level) || !std::isfinite(bend))
        return;
    libFX::NPoint point;
    point.timeMs = time;
    point.level = level;
    point.curve = bend;
    point.flag = userValue;
    curve.insertPoint(-1, point);
}

// Where a curve record keeps its fields, in bytes: the header's, then each point's from the
// point's start. The older form stores no start level; its curves start at 0.
struct CurveRecordLayout {
    int32_t startLevel;  // -1: not stored
    int32_t pointCount;
    int32_t pointBytes;
    int32_t time;
    int32_t level;
    int32_t bend;
    int32_t userValue;
};
constexpr CurveRecordLayout kCurveRecord{0, 4, 8, 8, 16, 20, 24};
// The older point has the same 32 bytes but starts with its time, so the second point's level is
// at 16 + 32 + 8 = 56, against 64 in the newer form.
constexpr CurveRecordLayout kOlderCurveRecord{-1, 0, 4, 0, 8, 12, 16};

// False when the record is missing; true when it was read into the curve (or skipped as
// damaged, or with no curve to read into).
bool readCurveRecord(CSettingStore& settings, const char* name, const CurveRecordLayout& layout,
                     libFX::CFixedTimeNPoint* curve)
{
    void* data = nullptr;
    int32_t length = 0;
    settings.findData(name, &data, &length);
    if (!data)
        return false;
    // The length is checked before the header fields below are read; they lie within the first 12
    // bytes.
    if (length < CFXWaveshaper::kCurveHeaderBytes || !curve)
        return true;
    const auto* record = static_cast<const uint8_t*>(data);
    // A different point size leaves the curve as it was, because clearPoints runs only after this
    // test.
    if (readAt<int32_t>(record, layout.pointBytes) != CFXWaveshaper::kPointBytes)
        return true;
    curve->clearPoints();
    const float start = layout.startLevel < 0 ? 0.0f : readAt<float>(record, layout.startLevel);
    curve->startLevel = std::isfinite(start) ? start : 0.0f;
    curve->updateAllPoints();
    const int32_t count = pointsWithin(readAt<int32_t>(record, layout.pointCount), length);
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* at = record + CFXWaveshaper::kCurveHeaderBytes + CFXWaveshaper::kPointBytes * k;
        appendPoint(*curve, readAt<double>(at, layout.time), readAt<float>(at, layout.level),
                    readAt<float>(at, layout.bend), readAt<int32_t>(at, layout.userValue));
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Key converter

const char* CWaveShaperIDConverter::convertName(const char* recordKey)
{
    // "#12_Mix" gives "Mix"; a key without the leading # or without an underscore comes back
    // unchanged. Only the first underscore splits, so the name itself may contain others. The
    // result points into recordKey and lives no longer than it does.
    if (!recordKey || recordKey[0] != '#')
        return recordKey;
    const char* underscore = std::strchr(recordKey, '_');
    return underscore ? underscore + 1 : recordKey;
}

// ---------------------------------------------------------------------------------------------
// Construction

CFXWaveshaper::CFXWaveshaper() : block_(std::make_unique<libFX::libFXWaveShaper>())
{
    block_->setParameter(kBlockSymmetric, 1.0f);
    block_->setParameter(kBlockOversampling, 1.0f);
    const Ostra::EffectParameterRow* rows = parameterRows();
    // properties_ must be filled before the listeners are added, because parameterChanged ignores
    // a property that is not found at its own id in this array.
    for (int32_t id = 0; id < kNumParameters; ++id)
        properties_[id] = propertyManager_.getProperty(rows[id]);
    properties_[kFilter]->valueToTextEx = formatFilter;
    properties_[kNoisePositive]->valueToTextEx = formatNoiseFloor;
    properties_[kScalePositive]->valueToTextEx = formatScale;
    for (Ostra::ParameterProperty* property : properties_)
        property->addListener(this, true);
    loadInitialPreset();
}

CFXWaveshaper::~CFXWaveshaper()
{
    // The property manager belongs to the base class and outlives this destructor body, so the
    // listener has to be taken out before this object's members go.
    for (Ostra::ParameterProperty* property : properties_)
        if (property)
            property->removeListener(this);
    if (editor_)
        editor_->forget();
}

// ---------------------------------------------------------------------------------------------
// Operations of the effect base

void CFXWaveshaper::process(float** inputs, float** outputs, FXTransport* transport, int32_t frames)
{
    if (frames <= 0)
        return;
    if (!block_) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    block_->process(inputs, outputs, frames, transport ? transport->samplePosition : 0.0);
}

void CFXWaveshaper::setSampleRate(float rate)
{
    CInsertFX::setSampleRate(rate);
    tailLength_ = 1;
    if (block_)
        block_->setSampleRate(rate);
}

void CFXWaveshaper::setBlockSize(int32_t frames)
{
    if (block_)
        block_->setMaxBlockSize(frames);
}

IFXEditor* CFXWaveshaper::getEditor() { return editor_; }

void CFXWaveshaper::createEditor()
{
    if (editor_)
        return;
    // The effect holds the editor's first reference and releases it when it goes.
    editor_ = FXEditorRegistry::createEditor(*this);
}

void CFXWaveshaper::reset()
{
    if (block_)
        block_->reset();
}

Ostra::ParameterProperty* CFXWaveshaper::getProperty(int32_t index) { return propertyManager_.findPropertyById(index); }

float* CFXWaveshaper::getParameter(int32_t index)
{
    // These two floats are what parameterChanged hands to modulatedValue for the same row.
    return index >= 0 && index < kNumParameters ? modulation_[index] : nullptr;
}

void CFXWaveshaper::setLock(Core::Threads::Lock* lock)
{
    if (block_)
        block_->setLock(lock);
}

void CFXWaveshaper::loadInitialPreset()
{
    CInsertFX::loadInitialPreset();
    resetCurvesToDefault();
    // The tables follow the curves just reset, not those of the preset before.
    rebuildTransferTable();
    updateEditorCurve();
}

// ---------------------------------------------------------------------------------------------
// Curves and tables

libFX::CFixedTimeNPoint* CFXWaveshaper::getCurve(int32_t index)
{
    if (!block_ || index < 0 || index > 1)
        return nullptr;
    return &block_->curves[index];
}

void CFXWaveshaper::resetCurvesToDefault()
{
    if (!block_)
        return;
    for (libFX::CFixedTimeNPoint& curve : block_->curves) {
        curve.clearPoints();
        // The start level supplies the line's left end, so one point at time 1000 is enough.
        curve.startLevel = 0.0f;
        curve.updateAllPoints();
        // A straight line from silence to full level across the whole input range.
        appendPoint(curve, 1000.0, 1.0f, 0.0f, 1);
    }
}

void CFXWaveshaper::rebuildTransferTable()
{
    if (block_ && !loading_)
        rebuildTables();
}

void CFXWaveshaper::rebuildTables()
{
    // Uses block_ without a test; both callers check it first.
    ++tableRebuilds_;
    block_->rebuildTables();
}

void CFXWaveshaper::updateEditorCurve()
{
    if (editor_)
        editor_->updateCurveDisplay();
}

// ---------------------------------------------------------------------------------------------
// Parameters

void CFXWaveshaper::parameterChanged(Ostra::ParameterProperty* property)
{
    // The object stays in scope until the function returns, so it spans the calls into the block.
    // When it reports a deferral, nothing below runs.
    const RenderChange change(*this, property, this);
    if (change.deferred())
        return;
    // The id's range is tested before it indexes the array. A property from elsewhere that happens
    // to carry a valid id fails the pointer comparison.
    if (!property || property->id < 0 || property->id >= kNumParameters || properties_[property->id] != property)
        return;
    const int32_t id = property->id;
    float value = modulatedValue(property, modulation_[id]);
    const int32_t number = kBlockParameter[id];
    // The block always runs at the one oversampling factor.
    if (number == kBlockOversampling)
        value = 1.0f;
    if (!block_)
        return;
    // Sent even when the step below is unchanged, so the block has the exact value although its
    // tables may lag by less than a step.
    block_->setParameter(number, value);
    if (number != kBlockSmooth && number != kBlockNoiseFloor)
        return;
    // Only a change of at least 1/200 renders the tables again.
    int32_t& last = lastTableStep_[number == kBlockSmooth ? 0 : 1];
    // Truncation makes the steps: smoothing 0.500 and 0.503 both give 100, while 0.510 gives 102
    // and renders. The noise floor is a gain, so its unmodulated range covers steps 0 to 50.
    const int32_t step = int32_t(200.0f * value);
    if (step == last)
        return;
    // Recorded even while loading, since the rebuild at the end of setChunk takes in this value.
    last = step;
    if (!loading_) {
        ++tableRebuilds_;
        block_->renderTables();
    }
}

// ---------------------------------------------------------------------------------------------
// Display texts

void CFXWaveshaper::formatFilter(Ostra::ParameterProperty* /*property*/, float value, char* out, bool /*withUnit*/,
                                 void* /*context*/)
{
    if (!out)
        return;
    if (value == 0.0f) {
        std::snprintf(out, kTextBytes, "DC only");
        return;
    }
    // y folds the two halves onto one curve, where 0 gives 22050 Hz and 1 gives 20 Hz. A value of
    // -1 therefore reads 20 Hz and a value of 1 reads 22050 Hz, while -0.5 and 0.5 both have y =
    // 0.5 and read 708.4 Hz.
    const double y = value < 0.0f ? -double(value) : 1.0 - double(value);
    const double hz = 20.0 + 22030.0 * (1.0 - 31.0 * y / (30.0 * y + 1.0));
    std::snprintf(out, kTextBytes, "%.1fHz", hz);
}

void CFXWaveshaper::formatNoiseFloor(Ostra::ParameterProperty* /*property*/, float value, char* out,
                                     bool /*withUnit*/, void* /*context*/)
{
    if (!out)
        return;
    // A gain of 0.001 prints as -60.00dB. The minus sign comes from the number itself; the format
    // adds only the plus.
    const double decibels = 20.0 * std::log10(double(value));
    std::snprintf(out, kTextBytes, decibels >= 0.0 ? "+%2.2fdB" : "%2.2fdB", decibels);
}

void CFXWaveshaper::formatScale(Ostra::ParameterProperty* /*property*/, float value, char* out, bool /*withUnit*/,
                                void* /*context*/)
{
    if (out)
        std::snprintf(out, kTextBytes, "%.2f%%", 100.0 * double(value));
}

// ---------------------------------------------------------------------------------------------
// Chunk

int32_t CFXWaveshaper::getChunk(void** data, int32_t* size)
{
    // Starting empty keeps records of an earlier load, such as those under the older curve names,
    // out of the new chunk.
    settings_.clear();
    void* chunk = nullptr;
    const int32_t length = propertyManager_.getChunk(&chunk);
    if (length > 0)
        settings_.addData("PP_DATA", chunk, length);
    static const char* const kNames[2] = {"EnvPos", "EnvNeg"};
    for (int32_t index = 0; index < 2 && block_; ++index) {
        libFX::CFixedTimeNPoint& curve = block_->curves[index];
        const int32_t count = std::max(curve.numPoints, 0);
        // One point needs 16 + 32 = 48 bytes. A curve without points still gets its header, so its
        // start level is saved.
        auto* record = static_cast<uint8_t*>(settings_.addEmptyData(kNames[index], kCurveHeaderBytes + kPointBytes * count));
        if (!record)
            continue;
        writeAt<float>(record, kCurveRecord.startLevel, curve.startLevel);
        writeAt<int32_t>(record, kCurveRecord.pointCount, count);
        writeAt<int32_t>(record, kCurveRecord.pointBytes, kPointBytes);
        for (int32_t k = 0; k < count; ++k) {
            const libFX::NPoint* point = curve.getPoint(k);
            // The count is already written, so a skipped point leaves its slot in place and later
            // points keep their positions.
            if (!point)
                continue;
            uint8_t* at = record + kCurveHeaderBytes + kPointBytes * k;
            writeAt<double>(at, kCurveRecord.time, point->timeMs);
            writeAt<float>(at, kCurveRecord.level, point->level);
            writeAt<float>(at, kCurveRecord.bend, point->curve);
            writeAt<int32_t>(at, kCurveRecord.userValue, point->flag);
        }
    }
    void* block = nullptr;
    int32_t blockSize = 0;
    settings_.serialize(&block, &blockSize);
    if (data)
        *data = block;
    if (size)
        *size = blockSize;
    return blockSize;
}

void CFXWaveshaper::setChunk(const void* data, int32_t size)
{
    {
        // The render, deferred parameter changes and table rebuilds on other threads see the
        // parameters and curves before the load or after it, never half-loaded.
        Core::Threads::ScopedLock render(getRenderLock());
        // Taken after the render lock and released before it. Other code that needs both must keep
        // this order, or two threads can block each other.
        Core::Threads::ScopedLock curves(block_ ? block_->getCurveLock() : nullptr);
        // No value within the smoothing or noise-floor range gives -1, so the first value after
        // the load counts as a new step.
        lastTableStep_[0] = -1;
        lastTableStep_[1] = -1;
        settings_.deserialize(data, size);
        loading_ = true;

        // Muted so that listeners do not react to values that the defaults or the chunk are still
        // replacing.
        propertyManager_.muteNotifications();
        if (!busy_)
            propertyManager_.resetAllToDefault();
        void* chunk = nullptr;
        int32_t length = 0;
        settings_.findData("PP_DATA", &chunk, &length);
        if (chunk && length > 0) {
            CWaveShaperIDConverter converter(&propertyManager_);
            propertyManager_.setChunk(chunk, length, &converter);
        }

        libFX::CFixedTimeNPoint* positiveCurve = block_ ? &block_->curves[0] : nullptr;
        libFX::CFixedTimeNPoint* negativeCurve = block_ ? &block_->curves[1] : nullptr;
        // Two separate statements, because joining the calls with || would skip the negative curve
        // once the positive one was found.
        const bool positive = readCurveRecord(settings_, "EnvPos", kCurveRecord, positiveCurve);
        const bool negative = readCurveRecord(settings_, "EnvNeg", kCurveRecord, negativeCurve);
        // One newer record, even a damaged one, rules out the older names.
        if (!positive && !negative) {
            readCurveRecord(settings_, "EnvelopePositive", kOlderCurveRecord, positiveCurve);
            readCurveRecord(settings_, "EnvelopeNegative", kOlderCurveRecord, negativeCurve);
        }

        // Every block parameter is sent again; no rebuild while loading.
        propertyManager_.unmuteAndNotify();
        loading_ = false;
    }
    // Both locks are released by now, so the render does not wait for the editor.
    updateEditorCurve();
    // Rendered beside the tables in use; only their exchange waits for the block.
    if (block_)
        rebuildTables();
    updateEditorCurve();
}
