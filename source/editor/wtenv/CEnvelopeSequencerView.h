#pragma once

#include <cstdint>
#include <vector>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CValueDragger.h"
#include "lib/Merra_CView.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;
class CQuorvelParam;

namespace Merra {

class CCustomOptionMenu;

// The step view of the wavetable envelope page: up to 16 steps of one oscillator's envelope
// sequencer, each with a preview of the envelope as the step plays it, its label and the running
// trail, and below them the modulation row with one strength curve per step. Edits go straight
// into the sequencer's step records, one field per write, while the audio thread plays them.
// GUI thread; the page feeds the running position and slides the rows from its timer.
class CEnvelopeSequencerView : public CView, public CControlListener {
public:
    using SeqStep = CEnvelopeSequencer::SeqStep;

    static constexpr int32_t kNumSteps = CEnvelopeSequencer::kNumSteps;
    static constexpr int32_t kDeleteTag = 0x44454C45;  // "DELE"
    static constexpr int32_t kRowAnimationMs = 200;
    static constexpr float kMultiSnapCentre = 2.0f / 17.0f;  // multi 1
    static constexpr float kMultiSnapWidth = 0.2f;
    static constexpr int32_t kMultiSteps = 18;

    struct StepCopy {
        int32_t multi = 1;
        int32_t mode = 0;
        bool operator==(const StepCopy& other) const = default;
    };

    CEnvelopeSequencerView(const CRect& rect, CFrame* frame, CQuorvel* core);
    CEnvelopeSequencerView(const CEnvelopeSequencerView& other);
    ~CEnvelopeSequencerView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    CView* newCopy() const override { return new CEnvelopeSequencerView(*this); }
    const char* getClassName() const override { return "CEnvelopeSequencerView"; }
    // The results of the Step Mode and DELETE menus.
    void valueChanged(CControl* control) override;

    // Rebinds to the oscillator: its parameters, its steps and its flags.
    void refresh(int32_t oscillatorIndex);
    // Takes the sequencer's modulation-row flag; with animate a change slides the rows over
    // 200 ms, else they jump.
    void setModulationRowFlag(bool on, bool animate);
    // The split between the step row and the modulation row at the row animation's progress.
    void slideRows();
    bool isRowAnimationRunning() const { return !rowAnimation.isFinished(); }
    void setStepPosition(int32_t step, float fraction);
    void setSequencerEnabled(bool on);
    bool isSequencerEnabled() const { return enabledFlag; }

    // The step under a point of the step or modulation row, -1 for a gap or outside.
    int32_t stepAt(const CRect& row, double x) const;
    // The modulation cell of a step.
    CRect modulationCell(int32_t step) const;
    // The step's label text from the mode and multiplier.
    static void formatStepLabel(int32_t multi, int32_t mode, char* text, size_t capacity);

    const CRect& getInnerRect() const { return innerRect; }
    const CRect& getStepRow() const { return stepRow; }
    const CRect& getModulationRow() const { return modRow; }
    int32_t getNumSteps() const { return numSteps; }
    const StepCopy& getStepCopy(int32_t step) const { return copy[step < 0 ? 0 : step % kNumSteps]; }
    int32_t getCurrentStep() const { return currentStep; }
    float getStepFraction() const { return stepFraction; }
    bool getModulationRowFlag() const { return modRowFlag; }
    CEnvelopeSequencer* getSequencer() const { return sequencer; }
    CCustomOptionMenu* getStepModeMenu() const { return stepModeMenu; }
    CCustomOptionMenu* getDeleteMenu() const { return deleteMenu; }
    int32_t getMenuStep() const { return menuStep; }

private:
    struct HandleLayout {
        CPoint points[3];
        CRect rects[3];
    };

    void buildMenus(CFrame* frame);
    void bindParameters();
    void unbindParameters();
    void reloadSteps();
    SeqStep* record(int32_t step) const;
    // The handle points and rects of a step's record in a cell.
    void layoutHandles(const SeqStep& step, const CRect& cell, HandleLayout& out) const;
    double levelY(float level, const CRect& cell) const;
    // The sequencer settings the previews are drawn with, which the render writes.
    struct PreviewModes {
        int32_t playMode = 0;
        bool sequencerOn = true;
    };
    // The step's preview value at a pixel column of its slot.
    float previewValue(int32_t step, double column, double slot, double span, const PreviewModes& modes) const;
    // While the host renders, from what the render published; else off the sequencer while the
    // engine is free. False when neither could be read.
    bool readPreviewModes(PreviewModes& modes) const;
    // Renders the previews of every step; false when there are none for the current steps.
    bool updatePreviews(double slot);
    void drawStepRow(CDrawContext* context);
    void drawModulationRow(CDrawContext* context);
    void writeStepMode(int32_t step, int32_t mode);
    void clearDrags();

    CAnimationTimer rowAnimation;
    bool modRowFlag = false;
    CRect innerRect, modRow, stepRow;
    CQuorvel* core;
    int32_t oscIndex = 0;
    ReadoutReader stepReader;
    CEnvelopeSequencer* sequencer = nullptr;
    int32_t numSteps = 1;
    int32_t patternHeight = 0;
    bool enabledFlag = true;
    CCustomOptionMenu* stepModeMenu = nullptr;  // owned
    CCustomOptionMenu* deleteMenu = nullptr;    // owned
    CQuorvelParam* stepsParameter = nullptr;
    CQuorvelParam* phaseParameter = nullptr;
    CQuorvelParam* strengthParameter = nullptr;
    bool registered = false;
    StepCopy copy[kNumSteps];
    CValueDragger multiDragger;
    int32_t draggedStep = -1;
    int32_t menuStep = -1;
    int32_t currentStep = -1;
    float stepFraction = -1.0f;
    float phase = 0.0f;
    float strength = 0.0f;
    int32_t handleCell = -1;
    int32_t handle = -1;
    CValueDragger curveDragger;
    SeqStep* curveRecord = nullptr;
    int32_t curveSegment = -1;
    float curveDirection = 1.0f;
    CRect dragCell;
    SeqStep* deleteRecord = nullptr;

    // What the previews were rendered for.
    struct PreviewKey {
        int32_t numSteps = 0;
        double width = -1.0;
        float phase = 0.0f;
        StepCopy steps[kNumSteps];
        bool operator==(const PreviewKey& other) const = default;
    };
    std::vector<float> previews;  // every step's columns in slot order
    int32_t previewStart[kNumSteps] = {};
    PreviewKey previewKey;
};

}  // namespace Merra
