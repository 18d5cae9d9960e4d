#pragma once

#include <cstdint>

#include "Controls/Merra_INPointChangeListener.h"
#include "lib/Merra_CColor.h"
#include "source/editor/GuiLoopPost.h"
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

class CQuorvel;

namespace Core {
class CDataStore;
}

namespace Merra {

class CModMatrixShapeEditor;

// The curve view of a matrix slot's response shape: input 0..1 left to right, output 0..1 bottom
// to top, a quarter grid, the source's present value as a marker with the area under the curve
// filled up to it, "remap: " hints and Copy/Paste of shapes between slots. It is drawn by its
// shape editor into the matrix list's expanded row and is not a child of any container. GUI thread.
class CStaticEnvelopeDisplay : public CNPointEnvelopeDisplay, public INPointChangeListener {
public:
    static constexpr int32_t kCopyTag = 0x637079;     // 'cpy'
    static constexpr int32_t kPasteTag = 0x70737465;  // 'pste'

    CStaticEnvelopeDisplay(CModMatrixShapeEditor* editor, CQuorvel* core);
    CStaticEnvelopeDisplay(const CStaticEnvelopeDisplay& other) = default;
    ~CStaticEnvelopeDisplay() override = default;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CStaticEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CStaticEnvelopeDisplay"; }

    int32_t writeHoverReadout(EnvelopePointView* handle) override;
    void drawGrid(CDrawContext* context, const CRect& rect) override;
    // The level lines 75 %, 50 %, 25 % with their labels and "0%" at the bottom.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override;
    // The whole shape is always in view.
    void setTimeZoom(float zoom) override;
    // Keeps every handle's centre inside the curve area.
    void onHandleLaidOut(EnvelopePointView* handle) override;
    void prepareContextMenu(const CPoint& where, CCustomOptionMenu* menu) override;
    void onMenuResult(CMenuItem* item) override;
    // The straight line from (0, 0) to (1, 1), as one undo step.
    void resetEnvelope() override;
    // The one marker is the source's present value.
    int32_t getPlayMarkerCount() override { return 1; }
    void getPlayMarker(int32_t marker, int32_t& index, float& fraction) override;

    // INPointChangeListener: an added or removed point renders the shape's table again.
    void pointRemoved(Merra_NPointEnvelopeDisplay* editor) override;
    void pointAdded(Merra_NPointEnvelopeDisplay* editor) override;

    // The process-wide store of the last copied shape, shared by all editors and instances.
    static bool clipboardHoldsShape();
    static void clearClipboard();

    CModMatrixShapeEditor* getShapeEditor() const { return shapeEditor; }
    // The source's present value that the marker shows, 0..1.
    float getInputValue() const { return inputValue; }

    CModMatrixShapeEditor* shapeEditor;
    CQuorvel* core;
    CColor gridFontColour{255, 255, 255, 255};
    float gridFontSize = 12.0f;
    int32_t gridFontStyle = 0;
    // The grid's line colour is the base's frameColour.

private:
    void copyShape();
    // GUI thread, from the loop: a menu choice runs under the frame lock, and the paste takes
    // the processing lock, which comes first.
    void pasteShape();
    float readInputValue() const;

    float inputValue = 0.0f;
    // A posted paste is dropped once the display has gone.
    GuiLoopPost pastes_;
};

}  // namespace Merra
