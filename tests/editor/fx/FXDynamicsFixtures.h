#pragma once

// The dynamics and distortion editors as the effect host shows them (the stereo and vintage
// editors' fixture), with the edits the frame passes to the editor written down, and the
// effect of a slot run over a signal on the test's thread as the audio thread runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FXStereoVintageFixtures.h"
#include "framework/IPluginParameter.h"
#include "source/editor/fx/CFXCompressorEditor.h"
#include "source/editor/fx/CFXMBLimiterEditor.h"
#include "source/editor/fx/CFXTranceGateEditor.h"
#include "source/editor/fx/CGainReductionView.h"
#include "source/editor/fx/CMBDisplay.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXMBLimiter.h"

namespace fxdynamicstest {

using fxstereovintagetest::kInsertBus;
using fxstereovintagetest::kSendRack;

// The walk word of a dynamics editor's own view: "bands:" with the display's eight parameter
// ids, "meter:" with the band whose gain a band meter reads, "gates", "threshold", "curve" or
// "reduction"; empty for any other view.
inline std::string walkWord(Merra::CView* view, CFXGenericEditor* editor)
{
    using fxstereovintagetest::boundId;
    if (auto* display = dynamic_cast<Merra::CMBDisplay*>(view)) {
        std::string ids;
        for (int32_t p = 0; p < Merra::CMBDisplay::kNumParameters; ++p)
            ids += (p ? "," : "") + std::to_string(boundId(display->getParameterAt(p)));
        return "bands:" + ids;
    }
    if (auto* meter = dynamic_cast<Merra::CMiniGR*>(view)) {
        auto* limiter = dynamic_cast<CFXMBLimiter*>(editor->getEffect());
        int band = -1;
        for (int32_t b = 0; limiter && b < CFXMBLimiter::kNumBands; ++b)
            if (meter->getBandGain() == limiter->getBand(b))
                band = b;
        return "meter:" + std::to_string(band);
    }
    if (dynamic_cast<Merra::CTGSelector*>(view))
        return "gates";
    if (dynamic_cast<Merra::CTresholdView*>(view))
        return "threshold";
    if (dynamic_cast<Merra::CRatioDisplay*>(view))
        return "curve";
    if (dynamic_cast<Merra::CGainReductionView*>(view))
        return "reduction";
    return "";
}

// The frame's editor, writing down begin and end of each edit by the parameter's address.
class EditRecordingEditor : public editortest::RecordingEditor {
public:
    EditRecordingEditor() : RecordingEditor(nullptr, fxstereovintagetest::kAreaWidth, fxstereovintagetest::kAreaHeight)
    {
    }
    void beginEdit(Ostra::IPluginParameter* parameter) override { edits.push_back({"begin", parameter}); }
    void endEdit(Ostra::IPluginParameter* parameter) override { edits.push_back({"end", parameter}); }

    struct Edit {
        std::string kind;
        Ostra::IPluginParameter* parameter;
    };
    std::vector<Edit> edits;
};

class FXDynamicsTest : public fxstereovintagetest::FXStereoVintageTest {
protected:
    void SetUp() override
    {
        FXStereoVintageTest::SetUp();
        frame->setEditor(&edits);
    }
    void TearDown() override
    {
        frame->setEditor(&recorder);
        FXStereoVintageTest::TearDown();
    }

    // The effect run over frames of a stereo signal in blocks of 64; the output is dropped.
    template <typename Signal>
    static void render(CInsertFX* effect, int frames, Signal signal, int start = 0)
    {
        float inLeft[64], inRight[64], outLeft[64], outRight[64];
        float* inputs[2] = {inLeft, inRight};
        float* outputs[2] = {outLeft, outRight};
        FXTransport transport{0.0, 0.0, 120.0f, 1};
        for (int at = 0; at < frames; at += 64) {
            const int n = std::min(64, frames - at);
            for (int i = 0; i < n; ++i)
                inLeft[i] = inRight[i] = signal(start + at + i);
            effect->process(inputs, outputs, &transport, n);
        }
    }
    static double sineAt(int frame, double hz, double amplitude)
    {
        return amplitude * std::sin(2.0 * M_PI * hz * frame / 44100.0);
    }

    // The first column in the row, from the left, whose pixel is the colour (within 12 a
    // channel); -1 for none.
    static int firstColumnOf(const displaytest::Canvas& canvas, int y, int fromX, int toX, const Merra::CColor& c)
    {
        for (int x = fromX; x < toX; ++x) {
            const Merra::CColor p = canvas.at(x, y);
            if (std::abs(int(p.red) - int(c.red)) <= 12 && std::abs(int(p.green) - int(c.green)) <= 12 &&
                std::abs(int(p.blue) - int(c.blue)) <= 12)
                return x;
        }
        return -1;
    }
    int countEdits(const char* kind) const
    {
        return int(std::count_if(edits.edits.begin(), edits.edits.end(),
                                 [kind](const EditRecordingEditor::Edit& e) { return e.kind == kind; }));
    }

    EditRecordingEditor edits;
};

}  // namespace fxdynamicstest
