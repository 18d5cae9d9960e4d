#pragma once

#include <cstdint>
#include <memory>

#include "framework/ParameterProperty.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXEQ_Band.h"

// The four-band "Master EQ" (also the master bus's equaliser). The bands are the listeners of
// their own five parameters; the effect runs them in order, feeds the analyser behind the EQ
// display and switches the bands off and back on for bypass.
class CFXMasterEQ : public CInsertFX {
public:
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kNumParameters = kBands * CFXEQ_Band::kSettings;
    static constexpr int32_t kAnalyzerSize = 1024;

    CFXMasterEQ();

    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override;
    bool isTailActive() override { return tailCounter_ < tailLength_; }
    // Only the bands hear the rate; the base keeps its own.
    void setSampleRate(float rate) override;
    IFXEditor* getEditor() override;
    void createEditor() override;
    void setBypass(bool bypassed) override;
    // Also true while no band is switched on.
    bool getBypass() override;
    void reset() override;
    int32_t getParameterCount() override { return kNumParameters; }
    Ostra::ParameterProperty* getProperty(int32_t index) override;
    const char* getName() override { return "Master EQ"; }
    float* getParameter(int32_t index) override;
    int32_t getChunk(void** data, int32_t* size) override;
    void setChunk(const void* data, int32_t size) override;
    void refreshView() override;
    bool matchesName(const char* name) override;
    void setLock(Core::Threads::Lock* /*lock*/) override {}

    const float* getAnalyzerBuffer(int32_t* size) const;
    // The effective frequency of a band's freq property with a modulation pair.
    static float propertyValueWithOffset(Ostra::ParameterProperty* property, const float* pair);
    // The common value path, for the bands.
    static float bandValue(Ostra::ParameterProperty* property, const float* pair)
    {
        return modulatedValue(property, pair);
    }

    IFXEditor* getEqEditor() const { return editor_; }
    CFXEQ_Band& getBand(int32_t index) { return *bands_[index]; }
    bool getSavedEnable(int32_t band) const { return savedEnables_[band]; }
    int32_t getAnalyzerPosition() const { return analyzerPosition_; }

protected:
    ~CFXMasterEQ() override;

private:
    bool enableOn(int32_t band);
    void feedAnalyzer(float* const* outputs, int32_t frames);

    IFXEditor* editor_ = nullptr;
    std::unique_ptr<CFXEQ_Band> bands_[kBands];
    bool savedEnables_[kBands] = {true, true, true, true};
    bool bypassApplied_ = false;
    std::unique_ptr<float[]> analyzer_;
    int32_t analyzerPosition_ = 0;
};
