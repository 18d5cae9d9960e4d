/*
 * Ties effect names to the functions that make their editors and gives the effect host one
 * listener. installFXEditors runs through the table once per process, adds each row to
 * FXEditorRegistry and then sets the listener. A maker receives an effect by its base class, casts
 * it down to the class of its row and returns a new editor, or null when the cast fails. The
 * listener keeps no state: it turns the host's calls into operations on bus views and their
 * frames, and passes slot edits on to the undo handler it reaches through the host.
 */
#include "source/editor/fx/FXEditorInstall.h"

#include <mutex>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/fx/CFXBVerbEditor.h"
#include "source/editor/fx/CFXBitcrusherEditor.h"
#include "source/editor/fx/CFXChorusEditor.h"
#include "source/editor/fx/CFXClipperEditor.h"
#include "source/editor/fx/CFXCompressorEditor.h"
#include "source/editor/fx/CFXDelayEditor.h"
#include "source/editor/fx/CFXDistortionEditor.h"
#include "source/editor/fx/CFXFilterEditor.h"
#include "source/editor/fx/CFXFlangerEditor.h"
#include "source/editor/fx/CFXFuzzboxEditor.h"
#include "source/editor/fx/CFXGatedReverbEditor.h"
#include "source/editor/fx/CFXImpulseEditor.h"
#include "source/editor/fx/CFXLimiterEditor.h"
#include "source/editor/fx/CFXMBDistortionEditor.h"
#include "source/editor/fx/CFXMBLimiterEditor.h"
#include "source/editor/fx/CFXMiniChainEditor.h"
#include "source/editor/fx/CFXModMasterEditor.h"
#include "source/editor/fx/CFXPhaserEditor.h"
#include "source/editor/fx/CFXReverbEditor.h"
#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/editor/fx/CFXStereoMatrixEditor.h"
#include "source/editor/fx/CFXTapeStopEditor.h"
#include "source/editor/fx/CFXTranceGateEditor.h"
#include "source/editor/fx/CFXVinylSimulatorEditor.h"
#include "source/editor/fx/CFXWaveshaperEditor.h"
#include "source/editor/fx/CFXYVReverbEditor.h"
#include "source/editor/fx/CFXYVRoomEditor.h"
#include "source/editor/fx/CKDR_StereoExpander_Editor.h"
#include "source/editor/fx/CKDR_StereoShifter_Editor.h"
#include "source/editor/fx/CYVEditors.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXManager.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXHostListener.h"
#include "source/fx/effects/CFXBVerb.h"
#include "source/fx/effects/CFXBitcrusher.h"
#include "source/fx/effects/CFXChorus.h"
#include "source/fx/effects/CFXClipper.h"
#include "source/fx/effects/CFXCompressor.h"
#include "source/fx/effects/CFXDelay.h"
#include "source/fx/effects/CFXDistortion.h"
#include "source/fx/effects/CFXFilter.h"
#include "source/fx/effects/CFXFlanger.h"
#include "source/fx/effects/CFXFuzzbox.h"
#include "source/fx/effects/CFXGatedReverb.h"
#include "source/fx/effects/CFXImpulse.h"
#include "source/fx/effects/CFXLimiter.h"
#include "source/fx/effects/CFXMBDistortion.h"
#include "source/fx/effects/CFXMBLimiter.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/fx/effects/CFXModMaster.h"
#include "source/fx/effects/CFXPhaser.h"
#include "source/fx/effects/CFXReverb.h"
#include "source/fx/effects/CFXStereoMatrix.h"
#include "source/fx/effects/CFXTapeStop.h"
#include "source/fx/effects/CFXTranceGate.h"
#include "source/fx/effects/CFXVinylSimulator.h"
#include "source/fx/effects/CFXWaveshaper.h"
#include "source/fx/effects/CFXYV_Reverb.h"
#include "source/fx/effects/CFXYV_Room.h"
#include "source/fx/effects/CKDR_StereoExpander.h"
#include "source/fx/effects/CKDR_StereoShifter.h"
#include "source/fx/vintage/VintageEffects.h"

namespace {

// The bus views are the FX list's containers; the undo steps go to the core's undo handler.
class FXHostListener : public IFXHostListener {
public:
    // Null when the view is not attached to a frame; in that case nothing was locked and there is
    // nothing to unlock. Each non-null result has to be matched by one unlockFrame.
    Merra::CFrame* lockView(Merra::CViewContainer* view) override
    {
        // The frame is looked up once and handed back, so the unlock reaches the frame that was
        // locked even if the view leaves it in between.
        Merra::CFrame* frame = view->getFrame();
        if (frame)
            frame->lock();
        return frame;
    }
    // Takes lockView's result rather than the view and does not test it, so a null from lockView
    // must not be passed on.
    void unlockFrame(Merra::CFrame* frame) override { frame->unlock(); }
    // The false is the withForget argument: the views are taken out, but their references are not
    // given up by this call.
    void clearView(Merra::CViewContainer* view) override { view->removeAll(false); }
    void viewChanged(Merra::CViewContainer* view) override { view->setDirty(true); }
    // Goes further than viewChanged: the bus view is also notified, with no sender, that the
    // modulation matrix changed, so an editor that has just come in can show the current
    // modulation.
    void editorShown(Merra::CViewContainer* view) override
    {
        view->setDirty(true);
        view->notify(nullptr, Notify::ModMatrixModified);
    }

    // The snapshot and its size go through unread. Without an undo handler the edit still stands,
    // but no undo step is recorded for it.
    void fxAssigned(CFXManager* host, int32_t bus, int32_t slot, int32_t effectId, const void* snapshot,
                    int32_t size) override
    {
        if (CUndoHandler* handler = undoHandlerOf(host))
            handler->fxAssigned(host, bus, slot, effectId, snapshot, size);
    }
    // Takes the same route as fxAssigned; both slots belong to the one bus.
    void fxSlotsSwapped(CFXManager* host, int32_t bus, int32_t slotA, int32_t slotB, const void* snapshot,
                        int32_t size, int32_t mode) override
    {
        if (CUndoHandler* handler = undoHandlerOf(host))
            handler->fxSlotsSwapped(host, bus, slotA, slotB, snapshot, size, mode);
    }

private:
    // Goes from the host to its owner and on to the undo handler, and gives null as soon as one of
    // them is missing, which both callers test. It is looked up anew on each call, because the one
    // listener serves whatever host calls it and must not remember another host's handler.
    static CUndoHandler* undoHandlerOf(CFXManager* host)
    {
        CQuorvel* core = host ? host->getOwner() : nullptr;
        return core ? core->getUndoHandler() : nullptr;
    }
};

// The editor of an effect of the class; another class with the same type name gets none.
template <typename Effect, typename Editor>
IFXEditor* makeEditor(CInsertFX& effect)
{
    // The registry picks a maker by name alone, so the class has to be checked here. A static_cast
    // would bind the editor to an object of the wrong class when two classes share a name.
    auto* own = dynamic_cast<Effect*>(&effect);
    return own ? new Editor(own) : nullptr;
}

// Has its own maker because this editor's constructor also takes the effect's core, while
// makeEditor passes the effect alone. getCore is called only once the cast has succeeded.
IFXEditor* makeTranceGateEditor(CInsertFX& effect)
{
    auto* gate = dynamic_cast<CFXTranceGate*>(&effect);
    return gate ? new Merra::CFXTranceGateEditor(gate, gate->getCore()) : nullptr;
}

// One effect of the table: the name it is looked up by and the function that makes its editor.
struct MakerRow {
    const char* kind;  // the effect's getName
    FXEditorRegistry::Maker maker;
};

// The texts are lookup keys and have to equal what the effect's getName returns, not its class
// name: "TrashVerb" belongs to CFXReverb and "Dim-Expander" to CFXYV_Room. Changing a text here
// without the effect's name leaves that effect without an editor. A new effect needs a row and the
// headers of its two classes.
const MakerRow kMakers[] = {
    {"B-Verb", makeEditor<CFXBVerb, Merra::CFXBVerbEditor>},
    {"BitCrusher", makeEditor<CFXBitcrusher, Merra::CFXBitcrusherEditor>},
    {"Chorus", makeEditor<CFXChorus, Merra::CFXChorusEditor>},
    {"Clipper", makeEditor<CFXClipper, Merra::CFXClipperEditor>},
    {"Compressor", makeEditor<CFXCompressor, Merra::CFXCompressorEditor>},
    {"Delay", makeEditor<CFXDelay, Merra::CFXDelayEditor>},
    {"Distortion", makeEditor<CFXDistortion, Merra::CFXDistortionEditor>},
    {"FilterFX", makeEditor<CFXFilter, Merra::CFXFilterEditor>},
    {"Flanger", makeEditor<CFXFlanger, Merra::CFXFlangerEditor>},
    {"Fuzzbox", makeEditor<CFXFuzzbox, Merra::CFXFuzzboxEditor>},
    {"Gated Reverb", makeEditor<CFXGatedReverb, Merra::CFXGatedReverbEditor>},
    {"Impulse", makeEditor<CFXImpulse, Merra::CFXImpulseEditor>},
    {"Limiter", makeEditor<CFXLimiter, Merra::CFXLimiterEditor>},
    {"MB Distortion", makeEditor<CFXMBDistortion, Merra::CFXMBDistortionEditor>},
    {"MB Limiter", makeEditor<CFXMBLimiter, Merra::CFXMBLimiterEditor>},
    {"Master EQ", makeEditor<CFXMasterEQ, Merra::CFXSmallEqEditor>},
    {"MiniChain", makeEditor<CFXMiniChain, Merra::CFXMiniChainEditor>},
    {"Multi Mod", makeEditor<CFXModMaster, Merra::CFXModMasterEditor>},
    {"Phaser", makeEditor<CFXPhaser, Merra::CFXPhaserEditor>},
    {"TrashVerb", makeEditor<CFXReverb, Merra::CFXReverbEditor>},
    {"Stereo Matrix", makeEditor<CFXStereoMatrix, Merra::CFXStereoMatrixEditor>},
    {"TapeStop", makeEditor<CFXTapeStop, Merra::CFXTapeStopEditor>},
    {"TraceGateFX", makeTranceGateEditor},
    {"Durovirev", makeEditor<CFXVinylSimulator, Merra::CFXVinylSimulatorEditor>},
    {"Waveshaper", makeEditor<CFXWaveshaper, Merra::CFXWaveshaperEditor>},
    {"YVReverb", makeEditor<CFXYV_Reverb, Merra::CFXYVReverbEditor>},
    {"Dim-Expander", makeEditor<CFXYV_Room, Merra::CFXYVRoomEditor>},
    {"KLXExpander", makeEditor<CKDR_StereoExpander, CKDR_StereoExpander_Editor>},
    {"KLXShifter", makeEditor<CKDR_StereoShifter, CKDR_StereoShifter_Editor>},
    {"VINTAGE CHORUS", makeEditor<CYVChorusFX, Merra::CYVChorusEditor>},
    {"VINTAGE FLANGER", makeEditor<CYVFlangerFX, Merra::CYVFlangerEditor>},
    {"VINTAGE PHASER", makeEditor<CYVPhaserFX, Merra::CYVPhaserEditor>},
    {"ENSEMBLE ARP", makeEditor<CYVEnsembleArpFX, Merra::CYVEnsembleEditor>},
    {"ENSEMBLE 330", makeEditor<CYVEnsemble330FX, Merra::CYVEnsembleEditor2>},
    {"ROTARY SIM", makeEditor<CYVRotaryFX, Merra::CYVRotaryEditor>},
};

}  // namespace

// Callers that arrive together wait in call_once until the first has finished, so on return the
// table has been added whichever thread did it. If an add throws, the flag stays unset and the
// next call starts again from the first row.
void installFXEditors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Static because the registry is given its address and uses it after this function has
        // returned; a plain local would leave a dangling pointer.
        static FXHostListener listener;
        for (const MakerRow& row : kMakers)
            FXEditorRegistry::add(row.kind, row.maker);
        FXEditorRegistry::setHostListener(&listener);
    });
}
