#include "support/engine/DispatcherCalls.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/IDispatcherOperationListener.h"

namespace testsupport {

namespace {

std::atomic<OscillatorRowObserver::Heard*> rowObserver{nullptr};
std::atomic<OperationCounter*> operationCounter{nullptr};

// A record per live dispatcher, claimed by its first operation and given back, cleared, when
// it goes: the audio thread records, so nothing here allocates or locks.
class RecordingDispatcherListener final : public IDispatcherOperationListener {
public:
    void operationDone(const CModuleDispatcher& dispatcher, const char* operation, int32_t a, int32_t b) override
    {
        if (Slot* slot = slotOf(&dispatcher))
            slot->record.record(operation, a, b);
        if (OperationCounter* counter = operationCounter.load(std::memory_order_acquire))
            counter->heard(dispatcher, operation);
    }

    void oscillatorRowApplied(const CModuleDispatcher& /*dispatcher*/, int32_t oscillator, int32_t row,
                              voice_t* const* voices, int32_t count) override
    {
        if (OscillatorRowObserver::Heard* heard = rowObserver.load(std::memory_order_acquire))
            (*heard)(oscillator, row, voices, count);
    }

    void dispatcherGone(const CModuleDispatcher& dispatcher) override
    {
        for (Slot& slot : slots_)
            if (slot.owner.load(std::memory_order_acquire) == &dispatcher) {
                slot.record.clear();
                slot.owner.store(nullptr, std::memory_order_release);
            }
    }

    CallRecord* recordOf(const CModuleDispatcher* dispatcher)
    {
        Slot* slot = slotOf(dispatcher);
        return slot ? &slot->record : nullptr;
    }

private:
    struct Slot {
        std::atomic<const CModuleDispatcher*> owner{nullptr};
        CallRecord record;
    };

    Slot* slotOf(const CModuleDispatcher* dispatcher)
    {
        for (Slot& slot : slots_)
            if (slot.owner.load(std::memory_order_acquire) == dispatcher)
                return &slot;
        for (Slot& slot : slots_) {
            const CModuleDispatcher* free = nullptr;
            if (slot.owner.compare_exchange_strong(free, dispatcher, std::memory_order_acq_rel))
                return &slot;
        }
        return nullptr;
    }

    // More than any test keeps alive at once.
    std::array<Slot, 32> slots_;
};

RecordingDispatcherListener& listener()
{
    static RecordingDispatcherListener recording;
    return recording;
}

// Before the first test, so that every dispatcher a test makes is heard from its construction.
class DispatcherCallsEnvironment : public testing::Environment {
public:
    void SetUp() override { CModuleDispatcher::setOperationListener(&listener()); }
    void TearDown() override { CModuleDispatcher::setOperationListener(nullptr); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new DispatcherCallsEnvironment);

}  // namespace

CallRecord& dispatcherCalls(const CModuleDispatcher& dispatcher)
{
    CallRecord* record = listener().recordOf(&dispatcher);
    if (!record) {
        ADD_FAILURE() << "every dispatcher record is taken";
        std::abort();
    }
    return *record;
}

OscillatorRowObserver::OscillatorRowObserver(Heard heard) : heard_(std::move(heard))
{
    rowObserver.store(&heard_, std::memory_order_release);
}

OscillatorRowObserver::~OscillatorRowObserver() { rowObserver.store(nullptr, std::memory_order_release); }

OperationCounter::OperationCounter(const CModuleDispatcher& dispatcher, const char* operation)
    : dispatcher_(dispatcher), operation_(operation)
{
    operationCounter.store(this, std::memory_order_release);
}

OperationCounter::~OperationCounter() { operationCounter.store(nullptr, std::memory_order_release); }

void OperationCounter::heard(const CModuleDispatcher& dispatcher, const char* operation)
{
    if (&dispatcher == &dispatcher_ && std::strcmp(operation, operation_) == 0)
        count_.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace testsupport
