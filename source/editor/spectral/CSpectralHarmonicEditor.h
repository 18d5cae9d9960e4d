#pragma once

#include <cstdint>

#include "source/editor/spectral/CSpectralBarEditor.h"

namespace Merra {

// The harmonic view of the spectral filter: 25 columns, one per octave, per fifth of an octave
// and per group of the harmonics between them up to 1023; every harmonic of a column takes the
// column's level, the harmonics from 1024 on are cut. GUI thread.
class CSpectralHarmonicEditor : public CSpectralBarEditor {
public:
    static constexpr int32_t kColumns = 25;
    enum Kind : int32_t { kOctave = 0, kFifth = 1, kOther = 2 };
    struct column_t {
        int32_t first;
        int32_t last;
        int32_t kind;
        const char* name;
    };
    static const column_t kColumnTable[kColumns];

    CSpectralHarmonicEditor(const CRect& size, CFrame* frame, CQuorvel* core);

    void draw(CDrawContext* context) override;
    // Showing the view reads the filter again.
    void setVisible(bool visible) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CSpectralHarmonicEditor"; }

    float getBackgroundMultiplier() const { return backgroundMultiplier_; }

protected:
    void buildFilter(float* gains) const override;
    void formatHint(int32_t bar, char* text, size_t size) const override;

private:
    float backgroundMultiplier_ = 0.35f;
};

}  // namespace Merra
