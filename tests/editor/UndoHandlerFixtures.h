#pragma once

// The undo handler on a real core: steps forced through a spill file, the messages an undo sends
// in their order, and what a module holds as bytes to compare.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/editor/RecordingEditorLayer.h"
#include "support/engine/DispatcherCalls.h"

namespace undohandlertest {

// A copy of the step's payload, grown past the spill threshold, recorded as a new step of the
// same kind and name: the manager keeps it in a spill file and reads it back to apply it. A
// step already spilled is returned as it is.
inline undo_step_t* pushSpilledCopy(CUndoHandler& handler, const undo_step_t* step)
{
    if (!step)
        return nullptr;
    if (step->spilled)
        return const_cast<undo_step_t*>(step);
    const int32_t size = std::max(step->size, CUndoManager::kSpillThreshold + 1);
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&handler, size));
    std::memcpy(data, step->data, size_t(step->size));
    return CUndoManager::createStep(&handler, step->kind, data, size, step->name);
}

// The step's payload as the manager holds it, in memory or in its spill file.
inline std::vector<uint8_t> payloadOf(const undo_step_t* step)
{
    if (!step)
        return {};
    if (step->spilled)
        return testsupport::readFileBytes(step->spillPath);
    return std::vector<uint8_t>(step->data, step->data + step->size);
}

// A new step of the kind and name holding these bytes.
inline undo_step_t* pushPayload(CUndoHandler& handler, int32_t kind, const std::string& name,
                                const std::vector<uint8_t>& bytes)
{
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(&handler, int32_t(bytes.size())));
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    return CUndoManager::createStep(&handler, kind, data, int32_t(bytes.size()), name.c_str());
}

// An arpeggiator event as the editor makes one: its note also as semitone and octave, which is
// what the saved pattern keeps.
inline void addEditorArpEvent(CPatternArpeggiator& arp, int32_t list, double ppq, double length, int32_t note,
                              float velocity)
{
    ArpPatternEvent* event = arp.getPattern().addEvent(list, ppq, length, note, velocity);
    arp.getPattern().changeEvent(event, [note](ArpPatternEvent& e) {
        e.arp_note = note % 12;
        e.arp_octave = note / 12;
    });
}

// A store's binary form.
inline std::vector<uint8_t> serialisedStore(Core::CDataStore& store)
{
    void* bytes = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&bytes, &length);
    const auto* begin = static_cast<const uint8_t*>(bytes);
    return begin ? std::vector<uint8_t>(begin, begin + length) : std::vector<uint8_t>();
}

// The module's saved state as bytes.
inline std::string savedModuleState(CBasicModule* module)
{
    if (!module)
        return {};
    Core::CDataStore store;
    module->saveState(&store);
    const std::vector<uint8_t> bytes = serialisedStore(store);
    return std::string(bytes.begin(), bytes.end());
}

// The core's messages (and the dispatcher's routing rebuilds) since the last clear, checked to be
// exactly the listed ones, each once, in this order.
inline void expectMessagesInOrder(CQuorvel& core, const std::vector<const char*>& expected)
{
    testsupport::CallRecord& log = testsupport::coreMessages(core);
    int64_t previous = -1;
    for (const char* message : expected) {
        SCOPED_TRACE(message);
        EXPECT_EQ(log.count(message), 1);
        const int64_t position = log.lastPosition(message);
        EXPECT_GT(position, previous) << "out of order";
        previous = position;
    }
}

// The handler's step kinds' messages: none of them since the last clear.
inline void expectNoHandlerMessages(CQuorvel& core)
{
    testsupport::CallRecord& log = testsupport::coreMessages(core);
    for (const char* message : {Notify::PresetChanged, Notify::ARPChanged, Notify::TGPatternChanged,
                                Notify::OscSampleChanged, Notify::CHORDChanged, Notify::ShaperSplitOrModeChanged})
        EXPECT_EQ(log.count(message), 0) << message;
}

// Undoes the current step and redoes it: what read gives is the state before, then the state
// after; each way the messages are the listed ones (empty: none of the handler's; null: not
// looked at).
inline void expectUndoAndRedo(CQuorvel& core, const std::function<std::string()>& read, const std::string& before,
                              const std::string& after, const std::vector<const char*>* messages)
{
    CUndoManager& undo = *core.getUndoManager();
    testsupport::CallRecord& log = testsupport::coreMessages(core);
    // The dispatcher's routing rebuilds go into the record as "rebuildRoutingTable" where they
    // fall between the messages.
    const auto rebuilds = [&core] { return testsupport::dispatcherCalls(*core.getDispatcher()).count("rebuildRoutingTable"); };
    int32_t rebuildsNoted = 0;
    const auto noteRebuilds = [&] {
        for (const int32_t now = rebuilds(); rebuildsNoted < now; ++rebuildsNoted)
            log.record("rebuildRoutingTable");
    };
    testsupport::recordingServices(core).watchCoreMessages(noteRebuilds);
    const auto checkMessages = [&] {
        noteRebuilds();
        if (!messages)
            return;
        if (messages->empty())
            expectNoHandlerMessages(core);
        else
            expectMessagesInOrder(core, *messages);
    };
    log.clear();
    rebuildsNoted = rebuilds();
    undo.undoToStep(undo.getCurrentIndex());
    core.getPresetHolder()->waitForPendingLoad();
    EXPECT_EQ(read(), before) << "undone";
    checkMessages();
    log.clear();
    rebuildsNoted = rebuilds();
    undo.applyStep(undo.getCurrentIndex() + 1);
    core.getPresetHolder()->waitForPendingLoad();
    EXPECT_EQ(read(), after) << "redone";
    checkMessages();
    testsupport::recordingServices(core).watchCoreMessages(nullptr);
}

// The same for the step as recorded and once more for a copy read back from a spill file.
inline void expectUndoAndRedoAlsoSpilled(CUndoHandler& handler, CQuorvel& core, undo_step_t* step,
                                         const std::function<std::string()>& read, const std::string& before,
                                         const std::string& after, const std::vector<const char*>* messages)
{
    {
        SCOPED_TRACE("as recorded");
        expectUndoAndRedo(core, read, before, after, messages);
    }
    SCOPED_TRACE("read back from a spill file");
    undo_step_t* spilled = pushSpilledCopy(handler, step);
    ASSERT_NE(spilled, nullptr);
    ASSERT_FALSE(core.getUndoManager()->getTempFolder().empty());
    EXPECT_TRUE(spilled->spilled);
    expectUndoAndRedo(core, read, before, after, messages);
}

}  // namespace undohandlertest
