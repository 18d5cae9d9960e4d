#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"

// The response shape of one matrix slot: an n-point curve whose time axis is the input
// magnitude 0..1 and whose level is the output. Every change of the points renders it into a
// 513-entry table; the audio thread answers lookups from that table alone.
class CModMatrixShapeEnv : public libFX::CNPointEnvelope {
public:
    static constexpr int32_t kTableSize = 513;  // 512 entries and a copy of the last
    static constexpr int32_t kTableSteps = 512;

    CModMatrixShapeEnv();
    ~CModMatrixShapeEnv() override;

    // The shape's own table; until then it renders into and reads from one shared table.
    void setTable(float* table) { table_ = table; }
    const float* getTable() const { return table_; }

    // The default straight line: start level 0 and one point of time 1, level 1, curve 0.
    // Callers render right after with updateAllPoints.
    void resetToLinear();

    void updatePoint(libFX::NPointNode* node) override;
    // Updates the points and renders the table.
    void updateAllPoints() override;
    // The input position of the point as a percentage: "%.2f%% ->".
    void formatTime(const libFX::NPoint* point, float offset, char* text) override;

    // Odd-symmetric: the shape describes magnitudes. An input that is not a number gives 0.
    float lookup(double x) const;
    void lookupBlock(const float* inputs, float* outputs, int32_t n) const;
    bool isLinear() const;
    // For the shape editor: the point whose segment holds input x and the phase within it.
    void getSegmentAt(double x, double* phase, int32_t* index) const;
    // The same over the 512-step scale: past the last point, the index after the last segment
    // and the position within the rest.
    void locateInput(double x, double* position, int32_t* segment) const { getSegmentAt(x, position, segment); }

private:
    float* table_;
};
