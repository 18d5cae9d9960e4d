#pragma once

// The pattern display of arpeggiator 0 in a panel of a test editor's frame on the fake window
// system, over the built factory skin and a real core; events are put into the shown pattern
// directly, and the display is drawn on the CPU vector canvas at any zoom.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/arp/CGUI_NoteMutePopup.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/presets/CConfigStore.h"
#include "source/skin/SkinOpening.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/PngFile.h"
#include "support/ViewPicture.h"
#include "support/engine/EngineTestHarness.h"

namespace arpdisplaytest {

// The factory skin as the active one, for as long as the object lives.
class ArpFactorySkin {
public:
    ArpFactorySkin() { installed.loadBuiltIn("internal@skins/factory.zip"); }
    skinmodeltest::InstalledModel installed{"", skinmodeltest::keptFromCaseToCase};
};

// What one event of a test pattern is.
struct EventSpec {
    float ppq;
    float length;
    int32_t arpNote;
    int32_t arpOctave;
    float velocity = 1.0f;
    const char* chord = "maj";
    uint32_t muteMask = 0;
};

// A drawing of the display: RGBA, opaque, top row first.
using Picture = testsupport::RgbaImage;

using testsupport::pixelOf;

// Renders the dispatcher in blocks of 64 frames under the core's processing lock, each taking
// the posted pattern edits first as a host's block does, and returns the keys of the voices
// generator 0 starts, in start order.
inline std::vector<int32_t> renderGeneratorStarts(CQuorvel& core, int64_t frames)
{
    CModuleDispatcher& dispatcher = *core.getDispatcher();
    std::vector<float> buffers[CModuleDispatcher::kNumChannels];
    float* pointers[CModuleDispatcher::kNumChannels] = {};
    for (size_t c = 0; c < CModuleDispatcher::kNumChannels; ++c) {
        buffers[c].assign(64, 0.0f);
        pointers[c] = buffers[c].data();
    }
    std::vector<int32_t> keys;
    std::set<uint64_t> seen;
    for (int64_t done = 0; done < frames; done += 64) {
        {
            Core::Threads::ScopedLock guard(core.getProcessingLock());
            dispatcher.takePostedArpEdits();
            dispatcher.renderBlock(pointers, 64);
        }
        const VoiceList& active = dispatcher.getVoicePool()->getActiveList();
        for (uint64_t i = 0; i < active.count; ++i) {
            const voice_t* voice = active.items[i];
            if (voice->generator == 0 && seen.insert(voice->noteSerial).second)
                keys.push_back(voice->key);
        }
    }
    return keys;
}

// Oscillator 0's keys routed through arpeggiator 0.
inline void routeOscillatorThroughArp(CQuorvel& core)
{
    route_t* route = findRouteEntry(kRouteArpeggiator, core.getPresetHolder()->oscRouteTable[0]);
    ASSERT_NE(route, nullptr);
    route->index = 0;
    route->flag.on = 1;
    core.getDispatcher()->rebuildRoutingTable();
}

class ArpDisplayInWindow : public testing::Test {
public:
    static constexpr int kWidth = 782, kHeight = 400;
    // The page behind the display, in the factory skin's panel grey.
    static inline const Merra::CColor kPanel{30, 33, 38, 255};

    void SetUp() override
    {
        window.open(Merra::CRect(0, 0, kWidth, kHeight), &editor);
        panel = new Merra::CViewContainer(Merra::CRect(0, 0, kWidth, kHeight), frame.get());
        frame->addView(panel);
        display = Merra::createArpPatternDisplay(frame.get(), &core(), 0, panel);
        ASSERT_NE(display, nullptr);
        ASSERT_NE(display->getSequence(), nullptr);
    }

    CQuorvel& core() { return engine.core(); }
    CPatternArpeggiator& arp() { return *engine.dispatcher().getPatternArpeggiator(0); }
    CArpSequence& sequence() { return *display->getSequence(); }

    ArpPatternEvent* add(const EventSpec& spec, int32_t pattern = 0)
    {
        ArpPatternEvent* event =
            sequence().addEvent(pattern, spec.ppq, spec.length, spec.arpNote + 12 * spec.arpOctave, spec.velocity);
        sequence().changeEvent(event, [&](ArpPatternEvent& e) {
            e.arp_note = spec.arpNote;
            e.arp_octave = spec.arpOctave;
            e.setChordName(spec.chord);
            e.arp_mutemask = spec.muteMask;
        });
        return event;
    }
    // The display's own copy of an event of the arpeggiator's lists (the same id), the copies
    // taken again first if the lists changed: what the display's selection, hover and pop-up
    // point at.
    ArpPatternEvent* shown(const ArpPatternEvent* event)
    {
        display->followSequence();
        if (event)
            for (ArpPatternEvent* copy : *display->shownList())
                if (copy->id == event->id)
                    return copy;
        return nullptr;
    }
    // A plain value through the host parameter, and the editor's call to the display.
    void setParameter(int32_t index, double plain)
    {
        Ostra::IPluginParameter* p = display->parameters[index];
        ASSERT_NE(p, nullptr);
        p->setNormalized(p->toNormalized(plain), 1);
        display->updateFromParameter(p);
    }
    // Chords mode as the panel sets it: the key settings' mode and the Mode parameter.
    void chordMode(bool on)
    {
        arp().keySettings().playMode = on ? 7 : 0;
        setParameter(Merra::CPatternArpDisplay::kParamMode, on ? 7 : 0);
    }

    // The display alone, its own rectangle at the picture's origin, at the zoom.
    Picture draw(float zoom = 1.0f) { return drawView(display, zoom); }
    // Any view alone the same way.
    Picture drawView(Merra::CView* view, float zoom = 1.0f) { return testsupport::drawViewAlone(*view, zoom, kPanel); }
    // For looking at: the picture in the test's temporary folder.
    static void keep(const Picture& picture, const std::string& name)
    {
        EXPECT_TRUE(testsupport::writePng(testing::TempDir() + name, picture)) << name;
    }
    Merra::CRect rects(const ArpPatternEvent* event, int which)
    {
        Merra::CRect r[6];
        display->computeLayout();
        display->getEventRects(event, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
        return r[which];
    }

    ArpFactorySkin skin;
    enginetest::EngineTestHarness engine;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, kWidth, kHeight};
    testsupport::FakeFrameWindow window;
    std::unique_ptr<Merra::CFrame>& frame = window.frame;
    Merra::CViewContainer* panel = nullptr;
    Merra::CPatternArpDisplay* display = nullptr;
};

// "ChordArpScrollView" as the test found it comes back at the end.
class ChordArpScrollViewValue {
public:
    ChordArpScrollViewValue() : saved_(CConfigStore::getValue("ChordArpScrollView")) {}
    ~ChordArpScrollViewValue() { CConfigStore::getValue("ChordArpScrollView") = saved_; }
    void set(const char* text) { CConfigStore::getValue("ChordArpScrollView") = text; }

private:
    std::string saved_;
};

// Which of the rectangles rects() gives.
constexpr int kBody = 0, kNoteBox = 1, kLane = 2, kValueBox = 3, kColumn = 4, kChordBox = 5;

}  // namespace arpdisplaytest
