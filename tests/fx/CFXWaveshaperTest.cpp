/*
 * Checks the waveshaper effect: its defaults, when it rebuilds its transfer tables, how its two
 * curves are saved and loaded, its value texts and the sound it makes. Curves are set with shape
 * and compared with expectPoints, both in terms of the plain Point struct. Load tests lay out
 * curve records byte by byte in a current and an older form, pack them with chunkOf and pass them
 * to the effect through the fixture's load. That lets them carry false counts, short heads and
 * non-finite values. Writing to a curve directly does not refresh the sound; a table rebuild has
 * to follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CSettingStore.h"
#include "InsertFXTestSupport.h"
#include "framework/CPropertyManager.h"
#include "libFX/CFixedTimeNPoint.h"
#include "libFX/libFXWaveShaper.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXWaveshaperEditor.h"
#include "source/editor/fx/CFXWaveshaperEnvelopeDisplay.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXWaveshaper.h"

namespace {

using fxtest::EffectRef;

// A detached copy of one curve point, used for building curves as well as for expected values. The
// user field corresponds to flag in NPoint, and time is in milliseconds.
struct Point {
    double time;
    float level;
    float curve;
    int32_t user;
};

std::vector<Point> pointsOf(libFX::CFixedTimeNPoint* curve)
{
    std::vector<Point> out;
    for (int32_t i = 0; i < curve->numPoints; ++i) {
        const libFX::NPoint* p = curve->getPoint(i);
        out.push_back({p->timeMs, p->level, p->curve, p->flag});
    }
    return out;
}

// Replaces the whole curve, start level included. Points go in list order and the update runs once
// after the last one. The effect's tables are not rebuilt here, so a test that listens to the
// result must call rebuildTransferTable itself.
void shape(libFX::CFixedTimeNPoint* curve, float start, const std::vector<Point>& points)
{
    curve->clearPoints();
    curve->startLevel = start;
    for (const Point& p : points) {
        libFX::NPoint point;
        point.timeMs = p.time;
        point.level = p.level;
        point.curve = p.curve;
        point.flag = p.user;
        curve->insertPoint(-1, point);
    }
    curve->updateAllPoints();
}

// The type of value decides how many bytes are written, hence the int32_t casts at some calls.
// Copying bytes works at any alignment; the caller must make sure that at plus the size fits the
// buffer.
template <typename T>
void put(std::vector<uint8_t>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// The counterpart of put. T must be named by the caller and match the stored field, or the wrong
// number of bytes is read.
template <typename T>
T get(const uint8_t* bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes + at, sizeof(T));
    return value;
}

// A curve record of the current form with a count field that may lie.
std::vector<uint8_t> curveRecord(float start, int32_t claimed, const std::vector<Point>& points, int32_t pointSize = 32)
{
    // The buffer is sized by the real points, not by the claimed count, which is how a record can
    // promise more than it holds. The head is 16 bytes, and the stride stays 32 whatever pointSize
    // says. The second point's time therefore sits at 16 + 32 + 8 = 56.
    std::vector<uint8_t> bytes(16 + 32 * points.size(), 0);
    put(bytes, 0, start);
    put(bytes, 4, claimed);
    put(bytes, 8, pointSize);
    for (size_t k = 0; k < points.size(); ++k) {
        put(bytes, 16 + 32 * k + 8, points[k].time);
        put(bytes, 16 + 32 * k + 16, points[k].level);
        put(bytes, 16 + 32 * k + 20, points[k].curve);
        put(bytes, 16 + 32 * k + 24, points[k].user);
    }
    return bytes;
}

// The older form: count, point size, then time, level, curve, user value per point.
std::vector<uint8_t> olderCurveRecord(int32_t claimed, const std::vector<Point>& points)
{
    // This form has no start level, and its point fields begin at offset 0 instead of 8. The rest
    // of each 32-byte point stays zero.
    std::vector<uint8_t> bytes(16 + 32 * points.size(), 0);
    put(bytes, 0, claimed);
    put(bytes, 4, int32_t(32));
    for (size_t k = 0; k < points.size(); ++k) {
        put(bytes, 16 + 32 * k + 0, points[k].time);
        put(bytes, 16 + 32 * k + 8, points[k].level);
        put(bytes, 16 + 32 * k + 12, points[k].curve);
        put(bytes, 16 + 32 * k + 16, points[k].user);
    }
    return bytes;
}

struct Record {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Records enter the store in list order, and names that are not listed are simply absent from the
// chunk. The returned bytes are a copy independent of the local store.
std::vector<uint8_t> chunkOf(const std::vector<Record>& records)
{
    CSettingStore store;
    for (const Record& r : records)
        store.addData(r.name, r.bytes.data(), int32_t(r.bytes.size()));
    void* block = nullptr;
    int32_t size = 0;
    store.serialize(&block, &size);
    return std::vector<uint8_t>(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
}

// With a start level of 0 this is a straight line from 0 to 1, so it leaves the level as it is.
const std::vector<Point> kDefaultCurve = {{1000.0, 1.0f, 0.0f, 1}};
// Times, levels, curve values and user values all differ from point to point, so a swapped field
// or a changed order shows up.
const std::vector<Point> kThreePoints = {{200.0, 0.3f, 0.05f, 7}, {300.0, 0.6f, -0.02f, 0}, {500.0, 0.9f, 0.0f, 3}};

void expectPoints(libFX::CFixedTimeNPoint* curve, const std::vector<Point>& expected)
{
    const std::vector<Point> actual = pointsOf(curve);
    // Stops before the loop could index past a shorter list. It leaves only this helper; the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(actual[k].time, expected[k].time);
        EXPECT_FLOAT_EQ(actual[k].level, expected[k].level);
        EXPECT_FLOAT_EQ(actual[k].curve, expected[k].curve);
        EXPECT_EQ(actual[k].user, expected[k].user);
    }
}

// Skips the first samples so that a start-up transient does not count. The start index must be
// below the signal length, or the division is by zero.
double rms(const std::vector<float>& signal, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += double(signal[i]) * signal[i];
    return std::sqrt(sum / double(signal.size() - from));
}

class CFXWaveshaperTest : public fxtest::ContentLocationTest {
protected:
    // The effect is made directly rather than through the manager, so the sample rate has to be
    // set here.
    CFXWaveshaperTest() : effect(new CFXWaveshaper) { effect->setSampleRate(44100.0f); }

    Ostra::ParameterProperty* property(int32_t id) { return effect->getProperty(id); }
    std::string shown(int32_t id, float value)
    {
        char text[256] = {};
        property(id)->formatValue(value, text, 0);
        return text;
    }
    void load(const std::vector<uint8_t>& chunk) { effect->setChunk(chunk.data(), int32_t(chunk.size())); }

    EffectRef<CFXWaveshaper> effect;
};

TEST_F(CFXWaveshaperTest, ANewEffectHasTheDefaults)
{
    EXPECT_STREQ(effect->getName(), "Waveshaper");
    EXPECT_EQ(effect->getLatency(), 8);
    ASSERT_EQ(effect->getParameterCount(), 8);
    const char* keys[] = {"Mix", "Oversampling", "SmoothPositive", "PreGain",
                          "PostGain", "Filter", "NoisePositive", "ScalePositive"};
    const float defaults[] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.001f, -1.0f};
    const bool automatable[] = {true, false, true, true, true, true, true, false};
    for (int32_t id = 0; id < 8; ++id) {
        SCOPED_TRACE(keys[id]);
        ASSERT_NE(property(id), nullptr);
        EXPECT_STREQ(property(id)->getInternalNameText(), keys[id]);
        EXPECT_NEAR(property(id)->getValue(), defaults[id], 1e-7f);
        EXPECT_EQ(property(id)->isAutomatable(), automatable[id]);
        EXPECT_NE(effect->getParameter(id), nullptr);
    }
    // The gain limits are -12 dB and +12 dB as factors: 10^(-12/20) = 0.2512 and 10^(12/20) =
    // 3.981. The noise minimum is -96 dB in the same way.
    EXPECT_NEAR(property(CFXWaveshaper::kPreGain)->getMin(), 0.25118864f, 1e-7f);
    EXPECT_NEAR(property(CFXWaveshaper::kPreGain)->getMax(), 3.981072f, 1e-6f);
    EXPECT_NEAR(property(CFXWaveshaper::kNoisePositive)->getMin(), 1.58489e-5f, 1e-9f);
    EXPECT_EQ(effect->getParameter(8), nullptr);
    for (int32_t curve = 0; curve < 2; ++curve) {
        SCOPED_TRACE(curve);
        ASSERT_NE(effect->getCurve(curve), nullptr);
        EXPECT_EQ(effect->getCurve(curve)->startLevel, 0.0f);
        expectPoints(effect->getCurve(curve), kDefaultCurve);
    }
    // There are two curves; an index on either side of that range gives null.
    EXPECT_EQ(effect->getCurve(2), nullptr);
    EXPECT_EQ(effect->getCurve(-1), nullptr);
    EXPECT_TRUE(effect->getBlock()->isSymmetric());
    EXPECT_EQ(effect->getBlock()->getOversampling(), 1);

    CFXManager manager(nullptr);
    // Declared after the manager, so the effect is released before the manager is destroyed.
    EffectRef<CInsertFX> made(manager.createEffect(21));
    ASSERT_NE(dynamic_cast<CFXWaveshaper*>(made.get()), nullptr);
}

TEST_F(CFXWaveshaperTest, OversamplingAlwaysSendsOne)
{
    for (float value : {0.0f, 2.0f, 3.0f, 4.0f}) {
        SCOPED_TRACE(value);
        property(CFXWaveshaper::kOversampling)->setValue(value);
        // The property keeps the chosen value, but the block stays at setting 1 with a factor of
        // 2. A saved choice thus survives without changing the processing.
        EXPECT_EQ(property(CFXWaveshaper::kOversampling)->getValue(), value);
        EXPECT_EQ(effect->getBlock()->getOversampling(), 1);
        EXPECT_EQ(effect->getBlock()->getFactor(), 2);
    }
}

TEST_F(CFXWaveshaperTest, TablesAreRenderedOnlyForATableStep)
{
    struct Row {
        int32_t id;
        float from, to;
        int32_t rebuilds;
    } const rows[] = {
        {CFXWaveshaper::kNoisePositive, 0.001f, 0.0011f, 0},  // int(200 x value) stays 0
        {CFXWaveshaper::kSmoothPositive, 0.30f, 0.31f, 1},    // 60 to 62
        {CFXWaveshaper::kSmoothPositive, 0.30f, 0.302f, 0},
        {CFXWaveshaper::kNoisePositive, 0.001f, 0.2f, 1},
        {CFXWaveshaper::kPreGain, 1.0f, 2.0f, 0},
        {CFXWaveshaper::kMix, 1.0f, 0.5f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The starting value is set before the counter is read, so a rebuild caused by it does not
        // count. What matters is the integer step: 0.30 to 0.302 goes from 60 to 60.4, which is
        // still 60, while noise from 0.001 to 0.2 goes from 0 to 40.
        property(row.id)->setValue(row.from);
        const int32_t before = effect->getTableRebuildCount();
        property(row.id)->setValue(row.to);
        EXPECT_EQ(effect->getTableRebuildCount() - before, row.rebuilds);
    }

    void* data = nullptr;
    int32_t size = 0;
    effect->getChunk(&data, &size);
    // Copied first, so the load does not read from the buffer that getChunk handed out.
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    const int32_t before = effect->getTableRebuildCount();
    load(chunk);
    // A load sets several parameters and both curves, yet the tables must be rendered a single
    // time at the end rather than once per change.
    EXPECT_EQ(effect->getTableRebuildCount() - before, 1) << "one per chunk load";
}

TEST_F(CFXWaveshaperTest, CurvesRoundTripThroughTheChunk)
{
    effect->createEditor();
    auto* editor = static_cast<Merra::CFXWaveshaperEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getCurveDisplay(), nullptr);
    EXPECT_EQ(editor->getCurveDisplay()->getCurve(), effect->getCurve(0));
    shape(effect->getCurve(0), 0.2f, kThreePoints);
    property(CFXWaveshaper::kMix)->setValue(0.4f);

    void* data = nullptr;
    int32_t size = 0;
    effect->getChunk(&data, &size);
    CSettingStore stored;
    stored.deserialize(data, size);
    void* record = nullptr;
    int32_t length = 0;
    stored.findData("EnvPos", &record, &length);
    // A 16-byte head and three points of 32 bytes make 112 bytes. The checks below read the fields
    // by fixed offset, including the unused ones, which must be zero.
    ASSERT_EQ(length, 16 + 32 * 3);
    const auto* bytes = static_cast<const uint8_t*>(record);
    EXPECT_EQ(get<float>(bytes, 0), 0.2f);
    EXPECT_EQ(get<int32_t>(bytes, 4), 3);
    EXPECT_EQ(get<int32_t>(bytes, 8), 32);
    EXPECT_EQ(get<int32_t>(bytes, 12), 0);
    EXPECT_EQ(get<double>(bytes, 16 + 8), 200.0);
    EXPECT_EQ(get<float>(bytes, 16 + 16), 0.3f);
    EXPECT_EQ(get<float>(bytes, 16 + 20), 0.05f);
    EXPECT_EQ(get<int32_t>(bytes, 16 + 24), 7);
    EXPECT_EQ(get<int64_t>(bytes, 16 + 0), 0);
    EXPECT_EQ(get<int32_t>(bytes, 16 + 28), 0);
    stored.findData("EnvNeg", &record, &length);
    // The negative curve was not touched, so it holds its one default point.
    EXPECT_EQ(length, 16 + 32);
    EXPECT_TRUE(stored.hasData("PP_DATA"));
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    // A fresh effect is the target, so values left over in the source cannot hide a failed load.
    EffectRef<CFXWaveshaper> other(new CFXWaveshaper);
    other->setChunk(chunk.data(), int32_t(chunk.size()));
    EXPECT_EQ(other->getCurve(0)->startLevel, 0.2f);
    expectPoints(other->getCurve(0), kThreePoints);
    expectPoints(other->getCurve(1), kDefaultCurve);
    EXPECT_FLOAT_EQ(other->getProperty(CFXWaveshaper::kMix)->getValue(), 0.4f);

    // A load asks the display for the new curve; the GUI thread's next idle pass takes it once.
    editor->notify(nullptr, Notify::kOnEditorIdle);
    // The start handle keeps what it was built from until the handles are taken again.
    std::vector<Merra::EnvelopePointView>& handles = editor->getCurveDisplay()->getCurveEditor()->handles;
    // A level of -1 is a marker that the curve itself does not hold. While it is still there, the
    // handles have not been taken again.
    handles.at(0).level = -1.0f;
    load(chunk);
    EXPECT_TRUE(editor->isCurveRefreshPending());
    EXPECT_EQ(handles.at(0).level, -1.0f) << "not on the loading thread";
    editor->notify(nullptr, Notify::kOnEditorIdle);
    // The second pass must find nothing pending and leave the handles as the first one built them.
    editor->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(handles.at(0).level, 0.2f);
    EXPECT_FALSE(editor->isCurveRefreshPending());
    handles.at(0).level = -1.0f;
    editor->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(handles.at(0).level, -1.0f) << "taken once";
}

TEST_F(CFXWaveshaperTest, AMissingNegativeCurveKeepsItsPoints)
{
    const std::vector<Point> custom = {{400.0, 0.7f, 0.0f, 0}, {600.0, 0.2f, 0.0f, 0}};
    shape(effect->getCurve(1), 0.1f, custom);
    // Curves and parameters treat absence differently: the negative curve stays as it was, while
    // the parameters go back to their defaults.
    load(chunkOf({{"EnvPos", curveRecord(0.5f, 3, kThreePoints)}}));
    EXPECT_EQ(effect->getCurve(0)->startLevel, 0.5f);
    expectPoints(effect->getCurve(0), kThreePoints);
    EXPECT_EQ(effect->getCurve(1)->startLevel, 0.1f);
    expectPoints(effect->getCurve(1), custom);
    EXPECT_EQ(property(CFXWaveshaper::kMix)->getValue(), 1.0f) << "no PP_DATA: defaults";

    // A record whose point size is not 32 is skipped.
    load(chunkOf({{"EnvPos", curveRecord(0.9f, 1, kDefaultCurve, 24)}}));
    // The start level of 0.9 was not applied either, so the size check comes before anything is
    // changed.
    EXPECT_EQ(effect->getCurve(0)->startLevel, 0.5f);
    expectPoints(effect->getCurve(0), kThreePoints);
}

TEST_F(CFXWaveshaperTest, TheOlderRecordsLoadWithStartLevelZero)
{
    // A start level other than 0 is set first, so the 0 expected below must come from the load.
    shape(effect->getCurve(0), 0.4f, kDefaultCurve);
    load(chunkOf({{"EnvelopePositive", olderCurveRecord(3, kThreePoints)},
                  {"EnvelopeNegative", olderCurveRecord(1, {{1000.0, 0.5f, 0.0f, 2}})}}));
    EXPECT_EQ(effect->getCurve(0)->startLevel, 0.0f);
    expectPoints(effect->getCurve(0), kThreePoints);
    expectPoints(effect->getCurve(1), {{1000.0, 0.5f, 0.0f, 2}});

    // With a current record present the older ones are not read.
    load(chunkOf({{"EnvNeg", curveRecord(0.0f, 1, kDefaultCurve)},
                  {"EnvelopePositive", olderCurveRecord(1, {{1000.0, 0.25f, 0.0f, 0}})}}));
    // The current record was for the negative curve, yet it also blocks the older positive one.
    // The choice between the two forms is made for the whole chunk, not per curve.
    expectPoints(effect->getCurve(0), kThreePoints);
    expectPoints(effect->getCurve(1), kDefaultCurve);
}

TEST_F(CFXWaveshaperTest, DamagedCurveRecordsLoadSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative count empties the curve instead of leaving it alone. Points with a non-finite
    // level or curve value are dropped one by one, so the good point between two bad ones remains.
    struct Row {
        const char* name;
        std::vector<uint8_t> record;
        bool older;
        std::vector<Point> expected;
    } const rows[] = {
        // 1,000,000 points claimed in 48 bytes: the one point the bytes hold.
        {"huge count", curveRecord(0.0f, 1000000, {{1000.0, 0.8f, 0.0f, 0}}), false, {{1000.0, 0.8f, 0.0f, 0}}},
        {"huge older count", olderCurveRecord(1000000, {{1000.0, 0.6f, 0.0f, 0}}), true, {{1000.0, 0.6f, 0.0f, 0}}},
        {"negative count", curveRecord(0.0f, -5, kThreePoints), false, {}},
        {"negative older count", olderCurveRecord(-1, kThreePoints), true, {}},
        {"not finite", curveRecord(0.0f, 3, {{200.0, nan, 0.0f, 0}, {300.0, 0.5f, 0.0f, 0}, {500.0, 0.7f, INFINITY, 0}}),
         false, {{300.0, 0.5f, 0.0f, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Resetting the curve for each row keeps one row's result from passing as the next one's.
        shape(effect->getCurve(0), 0.0f, kDefaultCurve);
        load(chunkOf({{row.older ? "EnvelopePositive" : "EnvPos", row.record}}));
        expectPoints(effect->getCurve(0), row.expected);
    }

    // Records shorter than their 16-byte head are skipped.
    shape(effect->getCurve(0), 0.3f, kThreePoints);
    for (const char* name : {"EnvPos", "EnvelopePositive"}) {
        SCOPED_TRACE(name);
        // Both words that can hold the point size, offset 8 in the current form and offset 4 in
        // the older one, are set to a valid 32. Length is then the reason left for refusing these
        // 12 bytes.
        std::vector<uint8_t> shortRecord(12, 0);
        put(shortRecord, 8, int32_t(32));
        put(shortRecord, 4, int32_t(32));
        load(chunkOf({{name, shortRecord}}));
        EXPECT_EQ(effect->getCurve(0)->startLevel, 0.3f);
        expectPoints(effect->getCurve(0), kThreePoints);
    }
    // Not a chunk at all.
    const uint8_t junk[7] = {1, 2, 3, 4, 5, 6, 7};
    // Unreadable or null input must leave the curves untouched rather than reset them.
    effect->setChunk(junk, 7);
    effect->setChunk(nullptr, 0);
    expectPoints(effect->getCurve(0), kThreePoints);
}

TEST_F(CFXWaveshaperTest, StoredMixKeysOfTheOlderFormLoadIntoMix)
{
    // For a key starting with #, the part after the underscore is the name. A key without # or
    // without an underscore comes back unchanged, and the conversion works with a null manager.
    EXPECT_STREQ(CWaveShaperIDConverter(nullptr).convertName("#FX#kPad1FX2_Mix"), "Mix");
    EXPECT_STREQ(CWaveShaperIDConverter(nullptr).convertName("Mix"), "Mix");
    EXPECT_STREQ(CWaveShaperIDConverter(nullptr).convertName("#NoUnderscore"), "#NoUnderscore");

    for (const char* key : {"#FX#kPad3FX1_Mix", "Mix"}) {
        SCOPED_TRACE(key);
        Ostra::CPropertyManager stored;
        Ostra::EffectParameterRow row;
        row.key = key;
        // The stored value differs from Mix's default of 1, so a key that is not recognised would
        // show up as 1.
        row.value = 0.25f;
        row.defaultValue = 1.0f;
        stored.getProperty(row);
        void* chunk = nullptr;
        const int32_t size = stored.getChunk(&chunk);
        ASSERT_GT(size, 0);
        const auto* bytes = static_cast<const uint8_t*>(chunk);
        load(chunkOf({{"PP_DATA", std::vector<uint8_t>(bytes, bytes + size)}}));
        EXPECT_FLOAT_EQ(property(CFXWaveshaper::kMix)->getValue(), 0.25f);
    }
}

TEST_F(CFXWaveshaperTest, DisplayTexts)
{
    struct Row {
        int32_t id;
        float value;
        const char* text;
    } const rows[] = {
        {CFXWaveshaper::kFilter, 0.0f, "DC only"},          {CFXWaveshaper::kFilter, -1.0f, "20.0Hz"},
        {CFXWaveshaper::kFilter, 1.0f, "22050.0Hz"},        {CFXWaveshaper::kFilter, -0.5f, "708.4Hz"},
        {CFXWaveshaper::kFilter, 0.5f, "708.4Hz"},          {CFXWaveshaper::kFilter, 0.001f, "20.7Hz"},
        {CFXWaveshaper::kNoisePositive, 0.001f, "-60.00dB"}, {CFXWaveshaper::kNoisePositive, 1.0f, "+0.00dB"},
        {CFXWaveshaper::kScalePositive, -1.0f, "-100.00%"}, {CFXWaveshaper::kScalePositive, 0.25f, "25.00%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(shown(row.id, row.value), row.text);
    }
}

TEST_F(CFXWaveshaperTest, TheCurveShapesTheSoundAndTheInitialPresetRestoresIt)
{
    std::vector<float> input(4096);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(0.5 * std::sin(2.0 * M_PI * 220.0 * double(i) / 44100.0));
    // Measuring starts at sample 1024 of 4096, which leaves the stages time to settle. The same
    // start is used for each render, so the levels can be compared.
    const double straight = rms(fxtest::render(effect.get(), input).left, 1024);
    // The default line passes the level through the oversampling and filter stages.
    EXPECT_NEAR(straight, rms(input, 1024), 0.1 * rms(input, 1024));

    // An edit in the curve display ends in the effect's table rebuild.
    shape(effect->getCurve(0), 0.0f, {{1000.0, 0.25f, 0.0f, 0}});
    const int32_t rebuilds = effect->getTableRebuildCount();
    // shape wrote to the curve behind the effect's back, so without this call the render below
    // would still use the old tables.
    effect->rebuildTransferTable();
    EXPECT_EQ(effect->getTableRebuildCount() - rebuilds, 1);
    const double lowered = rms(fxtest::render(effect.get(), input).left, 1024);
    // The new line ends at a quarter of the default's height, so the level should fall to about a
    // quarter; 0.6 leaves a wide margin.
    EXPECT_LT(lowered, 0.6 * straight);

    // No rebuild is requested after this, so the preset load itself has to bring the tables in
    // line with the curves.
    effect->loadInitialPreset();
    expectPoints(effect->getCurve(0), kDefaultCurve);
    const double restored = rms(fxtest::render(effect.get(), input).left, 1024);
    EXPECT_NEAR(restored, straight, 0.05 * straight) << "the tables follow the reset curves";
}

}  // namespace
