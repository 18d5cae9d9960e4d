#pragma once

// The module preset kinds on a real instance over a content location and registry of their own:
// the steps the undo manager holds, the messages the core sent in their order, the host's
// automation and small file helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/OstraCallback.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"
#include "support/editor/RecordingEditorLayer.h"

namespace modulekindtest {

// The host's side of automation: every automate call in order.
struct RecordingHost : Ostra::OstraCallback {
    std::vector<std::pair<int32_t, float>> automated;
    void automate(int32_t hostIndex, float normalized) override { automated.emplace_back(hostIndex, normalized); }
};

class KindWorld {
public:
    KindWorld()
    {
        registry_.set("QUORVEL_REGISTRY_ROOT", (config_.root() / "registry").c_str());
        CConfigStore::registerSetting("ContentLocation", (config_.root().string() + "/content/").c_str(), "", 0,
                                      nullptr);
        core_ = std::make_unique<CQuorvel>(&host);
        undo().clear();
        log().clear();
    }

    CQuorvel& core() { return *core_; }
    CModuleDispatcher& dispatcher() { return *core_->getDispatcher(); }
    CQuorvelPreset& presets() { return *core_->getPresetHolder(); }
    CUndoManager& undo() { return *core_->getUndoManager(); }
    // The messages the core sent.
    testsupport::CallRecord& log() { return testsupport::coreMessages(*core_); }
    const std::filesystem::path& root() const { return config_.root(); }

    int32_t steps() { return undo().getStepCount(); }
    std::string stepName(int32_t index)
    {
        const char* name = nullptr;
        undo().getStepName(index, &name);
        return name ? name : "";
    }
    // The names of the steps from index first on.
    std::vector<std::string> stepNamesFrom(int32_t first)
    {
        std::vector<std::string> names;
        for (int32_t i = first; i < steps(); ++i)
            names.push_back(stepName(i));
        return names;
    }
    void undoLast() { undo().undoToStep(undo().getCurrentIndex()); }
    void redoNext() { undo().applyStep(undo().getCurrentIndex() + 1); }

    // The messages of the list, each checked to have been sent exactly once, in this order.
    void expectMessages(const std::vector<const char*>& expected)
    {
        int64_t previous = -1;
        for (const char* message : expected) {
            SCOPED_TRACE(message);
            EXPECT_EQ(log().count(message), 1);
            const int64_t position = log().lastPosition(message);
            EXPECT_GT(position, previous) << "out of order";
            previous = position;
        }
    }

    RecordingHost host;

private:
    testsupport::ScratchConfig config_;
    testsupport::EnvironmentOverride registry_;
    std::unique_ptr<CQuorvel> core_;
};

inline void writeText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testsupport::writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// An arpeggiator's four event lists (position/note) and its step banks, as text to compare.
inline std::string arpPatternText(CPatternArpeggiator& arp)
{
    std::string text;
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p) {
        text += "|";
        for (const ArpPatternEvent* event : arp.getPattern().getEvents(p))
            text += std::to_string(event->ppq) + "/" + std::to_string(event->note) + " ";
    }
    for (int32_t b = 0; b < CPatternArpeggiator::kNumBanks; ++b)
        for (int32_t s = 0; s < CPatternArpeggiator::kNumSteps; ++s)
            text += std::to_string(arp.getGridStep(b, s).on) + std::to_string(arp.getGridStep(b, s).length);
    return text;
}

// A trance gate's two step rows, as text to compare.
inline std::string gateStepText(CTranceGateModule& gate)
{
    std::string text;
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        const TranceGateStep& l = gate.getEngine().stepsLeft[i];
        const TranceGateStep& r = gate.getEngine().stepsRight[i];
        text += std::to_string(l.on) + std::to_string(l.level) + std::to_string(r.on) + std::to_string(r.level);
    }
    return text;
}

inline std::vector<uint8_t> fileBytes(const std::string& path) { return testsupport::readFileBytes(path); }

}  // namespace modulekindtest
