// The response-shape editor's Paste chosen as input chooses it (under the frame lock), 150
// times, beside a thread that takes the processing lock, then the frame lock, as the documented
// order has it, over and over. A paste that waited for the processing lock inside the frame lock
// would deadlock against it.
#include <gtest/gtest.h>

#include "LockOrderPartner.h"
#include "editor/modmatrix/ShapeEditorFixtures.h"
#include "lib/Merra_CFrame.h"

namespace {

class CStaticEnvelopeDisplayPasteThread : public shapeeditortest::ShapeEditorTest {};

}  // namespace

TEST_F(CStaticEnvelopeDisplayPasteThread, PasteTakesTheProcessingLockOnlyOutsideTheFrameLock)
{
    setSlots({{2, "MMX_MIDI_CC1", "FLT_ 1_Cutoff"}, {5, "MMX_LFO_1", "FLT_ 2_Cutoff"}});
    shapeeditortest::setShape(*shape(2), 0.2f, {{0.25, 0.8f, -3.0f}, {0.75, 0.5f}});
    shapeEditor->setSlot(2);
    choose("Copy");
    shapeEditor->setSlot(5);

    threadtest::LockOrderPartner partner(core().getProcessingLock(), frame.get());
    int32_t pasted = 0;
    for (int32_t round = 0; round < 150; ++round) {
        shape(5)->resetToLinear();
        shapeEditor->setSlot(5);  // the handles follow the reset shape
        choose("Paste");  // under the frame lock, then the GUI loop's turn
        pasted += shape(5)->isLinear() ? 0 : 1;
        partner.progressed();
    }

    EXPECT_EQ(pasted, 150) << "every choice pasted the copied shape once the loop ran it";
    EXPECT_GT(partner.steps(), 0);
}
