#pragma once

#include <cstdint>

#include "CORE/VectorOps.h"
#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"

// An insert effect whose parameters are one fixed table of Count rows with ids 0 up: each has a
// property found by its id and a modulation pair {depth, offset}; the effect keeps the first
// editor the registry makes and listens to its own properties. A change of a row's property
// reaches applyParameter under the base's RenderChange; other ids are ignored. The mix row given
// at construction is fully wet in send mode and no longer offered for automation.
template <int32_t Count>
class ParameterTableEffect : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    static constexpr int32_t kParameterCount = Count;

    IFXEditor* getEditor() override { return editor_; }
    void createEditor() override
    {
        if (editor_)
            return;
        editor_ = FXEditorRegistry::createEditor(*this);
        if (editor_)
            editor_->remember();
    }
    int32_t getParameterCount() override { return Count; }
    Ostra::ParameterProperty* getProperty(int32_t id) override { return propertyManager_.findPropertyById(id); }
    float* getParameter(int32_t index) override { return index >= 0 && index < Count ? modulation_[index] : nullptr; }
    // Everything runs on the audio thread or under RenderChange; no other lock is kept.
    void setLock(Core::Threads::Lock* /*lock*/) override {}

    void setSendMode(bool sendMode) override
    {
        CInsertFX::setSendMode(sendMode);
        if (sendMixRow_ >= 0)
            EffectSkeleton::applySendMode(getProperty(sendMixRow_), this);
    }

    void parameterChanged(Ostra::ParameterProperty* property) override
    {
        const RenderChange change(*this, property, this);
        if (change.deferred())
            return;
        const int32_t id = property ? property->id : -1;
        if (id < 0 || id >= Count)
            return;
        applyParameter(id, property);
    }

protected:
    // sendMixRow: the row send mode sets fully wet; -1 for none.
    explicit ParameterTableEffect(int32_t sendMixRow = -1) : sendMixRow_(sendMixRow) {}
    ~ParameterTableEffect() override { deleteEditor(); }

    // The host detached the editor; its destructor leaves a container it still sits in. An
    // effect whose parts the editor's controls hear calls it before those parts go.
    void deleteEditor()
    {
        delete editor_;
        editor_ = nullptr;
    }

    // The render's fields follow the row's property (its modulation pair is modulation_[id]).
    virtual void applyParameter(int32_t id, Ostra::ParameterProperty* property) = 0;

    int32_t sendMixRow() const { return sendMixRow_; }

    // A bypassed block copies its inputs; true when the block needs no processing.
    bool passedThrough(float** inputs, float** outputs, int32_t frames) const
    {
        if (frames <= 0)
            return true;
        if (!bypass_)
            return false;
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return true;
    }

    IFXEditor* editor_ = nullptr;
    float modulation_[Count][2] = {};

private:
    int32_t sendMixRow_;
};
