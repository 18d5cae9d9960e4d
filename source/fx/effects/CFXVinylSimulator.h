#pragma once

#include <cstdint>
#include <memory>

#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/CWavSample.h"
#include "source/fx/EffectSkeleton.h"
#include "libFX/libFXVinylSimulator.h"

// Reads stored keys of the form "#<n>_<key>" as <key>.
class CVinylSimulatorConverter : public CInsertFX::CInserFXPPIDConverter {
public:
    explicit CVinylSimulatorConverter(Ostra::CPropertyManager* manager) : CInserFXPPIDConverter(manager) {}
    const char* convertName(const char* recordKey) override;
};

// "Durovirev": a shell over the library's vinyl simulator block. It owns the parameter table
// and its texts, loads the twelve noise recordings the block plays and keeps the block's
// auto-off time in its state beside the parameters.
class CFXVinylSimulator : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    static constexpr int32_t kNumParameters = libFX::libFXVinylSimulator::kNumParameters;
    static constexpr int32_t kNumSamples = libFX::libFXVinylSimulator::kNumPlayers;
    static constexpr const char* kAutoOffRecord = "AUTOOFFTIME";

    CFXVinylSimulator();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    // Nothing is counted and the tail is one frame long, so the tail always runs.
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t id) override;
    const char* getName() override { return "Durovirev"; }
    float* getParameter(int32_t index) override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}

    void parameterChanged(Ostra::ParameterProperty* property) override;

    // For inspection.
    libFX::libFXVinylSimulator* getEngine() const { return engine_.get(); }
    const Durovirev::CWavSample& getSample(int32_t slot) const { return samples_[slot]; }

    // The recordings of the slots, in slot order; the archive holding each is given by
    // recordingArchive.
    static const char* recordingName(int32_t slot);

protected:
    ~CFXVinylSimulator() override;

private:
    void loadRecordings();

    // The samples outlive the block, which plays from them.
    Durovirev::CWavSample samples_[kNumSamples];
    std::unique_ptr<libFX::libFXVinylSimulator> engine_;
    IFXEditor* editor_ = nullptr;
    float modulation_[kNumParameters][2] = {};
    EffectSkeleton::SettingsStoreState state_;
};
