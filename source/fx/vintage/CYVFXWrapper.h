/*
 * Connects host-side properties to a DSP object that knows nothing about them. Property changes
 * arrive through parameterChanged, are combined with the modulation pair that getParameter
 * exposes, and reach the DSP as a 0..1 position. Audio takes a separate path: process copies input
 * to output and lets the DSP rework the output. Both paths share dsp_, so reset clears the DSP and
 * the modulation, and also the memory of what was last sent. The range table must be filled before
 * the listeners are attached, because the callback reads it.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "CORE/VectorOps.h"
#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/vintage/VintageParameterTables.h"

// Adapts one vintage DSP class to an insert effect: registers the effect's table rows as
// properties, turns every property change (with its modulation pair) into the linear position
// of the value within its row range, and runs the DSP in place on the bus audio. The DSP
// always runs at the engine rate of 44,100 Hz.
template <typename FXClass>
class CYVFXWrapper : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    // Larger than kMaxModulations, which caps parameterCount_, so an id below that count is a
    // valid index into both ranges_ and modulation_.
    static constexpr int32_t kMaxRanges = 50;
    static constexpr int32_t kMaxModulations = 25;
    static constexpr int32_t kUnsentStep = -1000123;
    static constexpr int32_t kResetStep = 8000;  // outside 0..4096: the next change always goes out
    static constexpr float kEngineRate = 44100.0f;
    static constexpr int32_t kTailFrames = 1000;
    static constexpr int32_t kNameBytes = 64;

    struct ParamRangeEntry {
        int32_t lastStep;
        float min;
        float max;
    };

    // Rescales the four delay amounts of older vintage chorus chunks, which were stored on a
    // range below 0.5, onto the current 0..1.
    class CYVFXIDConverter : public CInsertFX::CInserFXPPIDConverter {
    public:
        explicit CYVFXIDConverter(Ostra::CPropertyManager* manager) : CInserFXPPIDConverter(manager) {}
        void setEnabled(bool enabled) { data_[0] = enabled ? 1 : 0; }
        bool isEnabled() const { return data_[0] != 0; }

        // With a stored range of 0..0.4, a stored 0.1 becomes 0.25. A chunk already on 0..1 fails
        // the storedMax test and keeps its value, as does a property whose internal name lacks the
        // marker. Requiring storedMax above storedMin also rules out a division by zero.
        float convertValue(Ostra::ParameterProperty* property, float storedValue, float storedMin,
                           float storedMax) override
        {
            if (isEnabled() && property && std::strstr(property->getInternalNameText(), "DelayAmount") &&
                storedMax < 0.5f && storedMax > storedMin)
                return (storedValue - storedMin) / (storedMax - storedMin);
            return storedValue;
        }
    };

    // Keeps a pointer to the table, not a copy, so the table must outlive the wrapper.
    CYVFXWrapper(const VintageParameterTable& table, const char* name, int32_t mixIndex, bool convertDelayAmounts)
        : converter_(&propertyManager_)
    {
        converter_.setEnabled(convertDelayAmounts);
        dsp_.init(kEngineRate);
        clearModulation();
        table_ = &table;
        // The smallest of the three limits wins, so an id below this count has a table row, a
        // modulation pair and a DSP parameter.
        parameterCount_ = std::min({table.count, kMaxModulations, dsp_.getNumParameters()});
        // Slots past parameterCount_ keep the neutral 0..1 range.
        for (int32_t i = 0; i < kMaxRanges; ++i)
            ranges_[i] = ParamRangeEntry{kUnsentStep, 0.0f, 1.0f};
        for (int32_t i = 0; i < parameterCount_; ++i) {
            ranges_[i].min = table.rows[i].min;
            ranges_[i].max = table.rows[i].max;
        }
        // Set before the listeners are attached, since parameterChanged compares ids with it.
        mixIndex_ = mixIndex;
        for (int32_t i = 0; i < parameterCount_; ++i)
            propertyManager_.getProperty(table.rows[i])->addListener(this, true);
        reset();
        // Cuts longer names to 63 characters plus the terminator; a null name becomes an empty
        // one.
        std::snprintf(name_, sizeof(name_), "%s", name ? name : "");
    }

    // Needs two channels in both arrays. The copy comes before the bypass test, so a bypassed
    // effect still passes its input through, while the DSP state and the tail tracking stand
    // still.
    void process(float** inputs, float** outputs, FXTransport* /*transport*/, int32_t frames) override
    {
        if (frames <= 0)
            return;
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        if (getBypass())
            return;
        dsp_.process(outputs, frames);
        trackTail(outputs, frames);
    }

    bool isTailActive() override { return tailCounter_ < tailLength_; }
    // The rate is not kept: the DSP stays at the engine rate.
    void setSampleRate(float /*rate*/) override { tailLength_ = kTailFrames; }
    IFXEditor* getEditor() override { return editor_; }
    // Repeated calls keep the editor that already exists.
    void createEditor() override
    {
        if (!editor_)
            editor_ = FXEditorRegistry::createEditor(*this);
    }

    // The modulation array is cleared in place, so pointers handed out by getParameter remain
    // valid but now read zero.
    void reset() override
    {
        dsp_.init(kEngineRate);
        clearModulation();
        for (ParamRangeEntry& range : ranges_)
            range.lastStep = kResetStep;
    }

    int32_t getParameterCount() override { return parameterCount_; }
    Ostra::ParameterProperty* getProperty(int32_t id) override { return propertyManager_.findPropertyById(id); }
    const char* getName() override { return name_; }
    // The modulation pair {depth, offset} of the parameter.
    float* getParameter(int32_t index) override
    {
        // Writing through this pointer does not notify the wrapper: a new depth or offset is
        // picked up by the next parameterChanged for that parameter.
        return index >= 0 && index < parameterCount_ ? modulation_[index] : nullptr;
    }
    Ostra::CPropertyManager::IIDConverter* getIDConverter() override { return &converter_; }
    void loadInitialPreset() override { propertyManager_.resetAllToDefault(); }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    void setSendMode(bool sendMode) override
    {
        CInsertFX::setSendMode(sendMode);
        dsp_.setParameter(mixIndex_, 1.0f);
    }

    void parameterChanged(Ostra::ParameterProperty* property) override
    {
        const RenderChange change(*this, property, this);
        if (change.deferred())
            return;
        // A null property becomes id -1 and leaves through the range test below.
        const int32_t id = property ? property->id : -1;
        if (id < 0 || id >= parameterCount_)
            return;
        // While sending, the mix stays at fully wet whatever the property or its modulation says.
        if (isSendMode() && id == mixIndex_) {
            dsp_.setParameter(mixIndex_, 1.0f);
            return;
        }
        const float depth = modulation_[id][0];
        const float offset = modulation_[id][1];
        // The offset is added on the normalized scale, before the property's own curve, and the
        // sum is held in 0..1.
        double n = double(property->getNormalizedValue()) + double(offset);
        n = n <= 0.0 ? 0.0 : std::min(n, 1.0);
        const double minimum = property->getMin();
        const double maximum = property->getMax();
        const double v = property->fromNormalized(n);
        // fromNormalized need not be linear, so the position is measured again from the plain
        // value. A property whose ends coincide sits at 0.
        double d = maximum != minimum ? (v - minimum) / (maximum - minimum) : 0.0;
        // Positive depth covers a share of the way left to the top, negative depth a share of the
        // way down to the bottom. From d = 0.4, depth 0.5 gives 0.7 and depth -0.5 gives 0.2;
        // depth 0 changes nothing.
        if (depth > 0.0f)
            d = d + (1.0 - d) * double(depth);
        else
            d = d + double(depth) * d;
        float share = float(d);
        // Catches depths beyond -1..1: d = 0.4 with depth -1.5 would land at -0.2.
        share = share <= 0.0f ? 0.0f : std::min(share, 1.0f);
        const float plain = float(minimum + (maximum - minimum) * double(share));
        ParamRangeEntry& range = ranges_[id];
        // The property's limits may differ from the table row's, so the plain value is placed
        // again within the row's range, which is the scale the DSP is given.
        const float f = range.max != range.min ? (plain - range.min) / (range.max - range.min) : 0.0f;
        // Used just to detect change; the DSP receives the unrounded f. A move from 0.5 to 0.50001
        // stays in step 2048 and is not sent.
        const int32_t step = int32_t(f * 4096.0f);
        if (step != range.lastStep) {
            dsp_.setParameter(id, f);
            range.lastStep = step;
        }
    }

    FXClass& getDSP() { return dsp_; }
    const VintageParameterTable* getTable() const { return table_; }
    int32_t getMixIndex() const { return mixIndex_; }

protected:
    // Detaches from the properties so that none calls back into a destroyed listener. The editor
    // is told to forget this effect and is not deleted here.
    ~CYVFXWrapper() override
    {
        for (int32_t i = 0; i < parameterCount_; ++i)
            if (Ostra::ParameterProperty* property = propertyManager_.findPropertyById(i))
                property->removeListener(this);
        if (editor_)
            editor_->forget();
    }

private:
    void clearModulation()
    {
        for (auto& pair : modulation_) {
            pair[0] = 0.0f;
            pair[1] = 0.0f;
        }
    }

    FXClass dsp_;
    // Not owned.
    const VintageParameterTable* table_ = nullptr;
    ParamRangeEntry ranges_[kMaxRanges] = {};
    int32_t parameterCount_ = 0;
    float modulation_[kMaxModulations][2] = {};  // {depth, offset} per parameter
    int32_t mixIndex_ = 0;
    char name_[kNameBytes] = {};
    IFXEditor* editor_ = nullptr;
    CYVFXIDConverter converter_;
};
