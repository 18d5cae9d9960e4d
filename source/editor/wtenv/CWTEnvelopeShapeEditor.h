#pragma once

#include <cstdint>

#include "source/editor/modmatrix/CCustomLFOShapeEditor.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;
class CQuorvelParam;
struct mod_target_t;

namespace Merra {

// The point editor of an oscillator's wavetable envelope: the envelope's level moves the
// wavetable position, so the left scale counts waves between the table offset and the offset
// plus the envelope's strength; an optional red centre line with centre snap, tempo labels when
// the sequencer runs synced, "phase" and "wt index" readouts, the curve mirrored by the
// (modulated) flip and the running position set by the page. Broadcasts nothing: the shape
// belongs to the oscillator, not to the custom LFO shapes. GUI thread.
class CWTEnvelopeShapeEditor : public CCustomLFOShapeEditor {
public:
    static constexpr int32_t kParameterCount = 6;
    static constexpr float kCentreOn = 0.5f;
    static constexpr float kCentreOff = -1.0f;

    CWTEnvelopeShapeEditor(const CRect& rect, CFrame* frame, CQuorvel* core, libFX::CNPointEnvelope* envelope);
    CWTEnvelopeShapeEditor(const CWTEnvelopeShapeEditor& other) = default;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CWTEnvelopeShapeEditor(*this); }
    const char* getClassName() const override { return "CWTEnvelopeShapeEditor"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void updateReadout() override;
    void drawGrid(CDrawContext* context, const CRect& rect) override;
    // The level scale is the wave scale.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override { drawScaleLabels(context, rect); }
    virtual void drawScaleLabels(CDrawContext* context, const CRect& rect);
    // Every point edit renders the shape table the sequencer plays.
    void pointsChanged(Merra_NPointEnvelopeDisplay* editor) override;

    // Attaches the envelope (not owned) and rebuilds the handles from it.
    void setEnvelope(libFX::CNPointEnvelope* envelope);
    // Rebinds the six parameters of the oscillator and takes the sequencer's enabled flag.
    void bindOscillator(int32_t oscillatorIndex);
    void setCentreSnap(bool on);
    bool getCentreSnap() const { return centreSnap; }
    float getCentreValue() const { return snapLevel; }
    void setEnvelopeEnabled(bool on);
    bool isEnvelopeEnabled() const { return enabledFlag; }
    // The running position: the segment and the fraction in it; a negative segment hides it.
    void setPositionMarker(int32_t segment, float fraction);
    // The flip drawn: the parameter moved by the newest voice's modulation, 0..1.
    float currentFlip() const;

    // The wave a level 0..1 of the envelope stands for.
    double waveOfLevel(double level) const;
    double firstWave() const;
    double lastWave() const;

    int32_t getOscillatorIndex() const { return oscIndex; }
    int32_t getSpeedSyncMode() const { return speedSyncMode; }
    int32_t getSyncDivision() const { return syncDivision; }
    int32_t getNumWaves() const { return numWaves; }
    mod_target_t* getFlipTarget() const { return flipTarget; }
    // The label of a quarter line (1..3) for a sync division (0..10); empty outside.
    static const char* syncLabel(int32_t division, int32_t quarter);

    // Set by updateFromParameter from the oscillator; tests may set it to show a single wave.
    int32_t numWaves = 1;

private:
    void unbindParameters();
    // The flip of this paint, into shownFlip; never waits for the engine.
    void readShownFlip();
    // The flip from the render's last readout; false, with `flip` untouched, when none was read.
    bool publishedFlip(float& flip) const;

    int32_t oscIndex = 0;
    ReadoutReader flipReader;
    int32_t speedSyncMode = 0;
    int32_t syncDivision = 0;
    CQuorvelParam* speedSyncParameter = nullptr;
    CQuorvelParam* speedParameter = nullptr;
    CQuorvelParam* numWavesParameter = nullptr;
    CQuorvelParam* strengthParameter = nullptr;
    CQuorvelParam* offsetParameter = nullptr;
    CQuorvelParam* flipParameter = nullptr;
    bool registered = false;
    float strength = 0.0f;
    float wtOffset = 0.0f;
    bool enabledFlag = true;
    bool centreSnap = false;
    mod_target_t* flipTarget = nullptr;
    float shownFlip = 0.0f;
};

}  // namespace Merra
