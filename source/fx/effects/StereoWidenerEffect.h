#pragma once

#include <algorithm>
#include <cstdint>

#include "CORE/VectorOps.h"
#include "framework/CStereoBuffer.h"
#include "framework/ParameterProperty.h"
#include "libFX/DryWetMix.h"
#include "source/fx/CSplitter.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/ParameterTableEffect.h"

// What the two mid/side wideners share: the splitter divides the mid signal at the split
// frequency into a low band that stays mono and a high band the effect widens (widen); the
// sum of the widened pair, the side and the mid is crossfaded with the phase-matched dry
// signal. The rows' properties are heard without an immediate notification, and the editor is
// held by its reference count.
template <int32_t Count>
class StereoWidenerEffect : public ParameterTableEffect<Count> {
public:
    void setBlockSize(int32_t frames) override
    {
        CInsertFX::setBlockSize(frames);
        if (frames <= 0)
            return;
        for (Ostra::CStereoBuffer* buffer : {&widened_, &side_, &bands_, &dry_})
            buffer->resize(frames);
    }

    void createEditor() override
    {
        if (!this->editor_)
            this->editor_ = FXEditorRegistry::createEditor(*this);
    }

    // For inspection.
    const CSplitter& getSplitter() const { return splitter_; }
    const libFX::DryWetMix& getMixPair() const { return mixPair_; }

protected:
    StereoWidenerEffect() { libFX::initDryWetMix(mixPair_); }

    ~StereoWidenerEffect() override
    {
        EffectSkeleton::leaveRows(properties_, Count, this);
        if (this->editor_)
            this->editor_->forget();
        // Released above; the base must not delete it again.
        this->editor_ = nullptr;
    }

    // Registers the rows in order, the mix row with mixMaximum as its range's top, then every
    // listener hears every property once.
    void registerRows(const Ostra::EffectParameterRow* rows, int32_t mixRow, float mixMaximum)
    {
        this->propertyManager_.muteNotifications();
        for (int32_t i = 0; i < Count; ++i) {
            Ostra::EffectParameterRow row = rows[i];
            if (i == mixRow)
                row.max = mixMaximum;
            properties_[i] = this->propertyManager_.getProperty(row);
            properties_[i]->addListener(this, false);
        }
        this->propertyManager_.unmuteAndNotify();
    }

    void resetSplit()
    {
        splitter_.reset();
        for (Ostra::CStereoBuffer* buffer : {&widened_, &side_, &bands_, &dry_})
            if (buffer->left && buffer->right)
                buffer->clear(0);
    }

    // The frames one piece may hold; 0 while a buffer is missing.
    int32_t bufferRoom() const
    {
        const int32_t room = std::min({widened_.frames, side_.frames, bands_.frames, dry_.frames});
        const bool ready = widened_.left && widened_.right && side_.left && side_.right && bands_.left &&
                           bands_.right && dry_.left && dry_.right && room > 0;
        return ready ? room : 0;
    }

    void processWidened(float** inputs, float** outputs, int32_t frames)
    {
        const int32_t room = bufferRoom();
        if (this->bypass_ || room <= 0) {
            // Without working buffers the effect passes the input rather than fail the bus.
            Core::vec_copy(inputs[0], outputs[0], frames);
            Core::vec_copy(inputs[1], outputs[1], frames);
            return;
        }
        // A block longer than the buffers runs in pieces.
        for (int32_t at = 0; at < frames; at += room)
            processPiece(inputs, outputs, std::min(room, frames - at), at);
    }

    // The high band's left and right widening.
    virtual void widen(const float* high, float* const widened[2], int32_t frames) = 0;
    // The processed pair before the mix.
    virtual void shapeProcessed(float* const /*output*/[2], int32_t /*frames*/) {}

    Ostra::ParameterProperty* properties_[Count] = {};
    libFX::DryWetMix mixPair_;
    CSplitter splitter_;

private:
    void processPiece(float* const inputs[2], float* const outputs[2], int32_t frames, int32_t offset)
    {
        const float* input[2] = {inputs[0] + offset, inputs[1] + offset};
        float* output[2] = {outputs[0] + offset, outputs[1] + offset};
        float* side[2] = {side_.left, side_.right};
        float* dry[2] = {dry_.left, dry_.right};
        float* widened[2] = {widened_.left, widened_.right};
        float* low = bands_.left;
        float* high = bands_.right;
        splitter_.process(input, low, high, side, dry, frames);
        widen(high, widened, frames);
        for (int32_t i = 0; i < frames; ++i) {
            const float mid = low[i] + high[i];
            output[0][i] = widened[0][i] + side[0][i] + mid;
            output[1][i] = widened[1][i] + side[1][i] + mid;
        }
        shapeProcessed(output, frames);
        libFX::applyDryWetMix(mixPair_, output, dry, uint32_t(frames));
    }

    Ostra::CStereoBuffer widened_;
    Ostra::CStereoBuffer side_;
    Ostra::CStereoBuffer bands_;  // left: the mid low band, right: the mid high band
    Ostra::CStereoBuffer dry_;
};
