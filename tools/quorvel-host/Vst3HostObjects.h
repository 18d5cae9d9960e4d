#pragma once

// The objects a VST3 host hands a plug-in: its application context, component handler, a
// memory stream for the state, and the event list and parameter changes of each block. They
// belong to the host and live as long as it does: they count references for the record but
// never delete themselves.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst3/IEditController.h"
#include "platform/vst3/IEventList.h"
#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/IParameterChanges.h"
#include "platform/vst3/IUnitInfo.h"

namespace quorvelhost {

// FUnknown of a host object that answers one interface besides FUnknown itself.
template <class Interface>
class HostOwned : public Interface {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override
    {
        if (!object)
            return vst3::kInvalidArgument;
        *object = nullptr;
        if (!vst3::FUnknown::iid.matches(iid) && !Interface::iid.matches(iid))
            return vst3::kNoInterface;
        addRef();
        *object = static_cast<Interface*>(this);
        return vst3::kResultOk;
    }
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override { return --references_; }
    // What the plug-in still holds; 0 once it has given everything back.
    uint32_t references() const { return references_; }

private:
    std::atomic<uint32_t> references_{0};
};

class Vst3HostApplication : public HostOwned<vst3::IHostApplication> {
public:
    vst3::tresult getName(vst3::String128 name) override;
    // The host makes no objects for the plug-in.
    vst3::tresult createInstance(vst3::TUID cid, vst3::TUID iid, void** object) override;
};

// Records the edits the plug-in reports, as a host's automation lane would, and checks them as
// the protocol has them: every performEdit inside a beginEdit/endEdit pair of its parameter.
class Vst3ComponentHandler : public HostOwned<vst3::IComponentHandler> {
public:
    struct Edit {
        vst3::ParamID id;
        vst3::ParamValue value;
    };

    vst3::tresult beginEdit(vst3::ParamID id) override;
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult endEdit(vst3::ParamID id) override;
    vst3::tresult restartComponent(int32_t flags) override;

    // Gestures begun and not yet ended, over every parameter.
    int32_t openGestures() const;

    std::vector<Edit> edits;
    // The performEdits that came outside a gesture of their parameter.
    std::vector<Edit> editsOutsideGestures;
    int32_t beginEdits = 0;
    int32_t endEdits = 0;
    int32_t unmatchedEnds = 0;
    int32_t restarts = 0;
    // The flags of every restart request, in order.
    std::vector<int32_t> restartFlags;

private:
    mutable std::mutex gestureLock_;
    std::map<vst3::ParamID, int32_t> openGestures_;
};

// A growable byte stream with one position for reading and writing.
class Vst3MemoryStream : public HostOwned<vst3::IBStream> {
public:
    vst3::tresult read(void* buffer, int32_t bytes, int32_t* bytesRead) override;
    vst3::tresult write(const void* buffer, int32_t bytes, int32_t* bytesWritten) override;
    vst3::tresult seek(int64_t position, int32_t mode, int64_t* result) override;
    vst3::tresult tell(int64_t* position) override;

    std::vector<uint8_t> bytes;
    size_t position = 0;
};

class Vst3EventList : public HostOwned<vst3::IEventList> {
public:
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    vst3::tresult getEvent(int32_t index, vst3::Event& event) override;
    vst3::tresult addEvent(vst3::Event& event) override;

    std::vector<vst3::Event> events;
};

class Vst3ParamValueQueue final : public HostOwned<vst3::IParamValueQueue> {
public:
    explicit Vst3ParamValueQueue(vst3::ParamID id) : id_(id) {}

    vst3::ParamID getParameterId() override { return id_; }
    int32_t getPointCount() override { return static_cast<int32_t>(points_.size()); }
    vst3::tresult getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override;
    // Points stay in sample order: one at the offset of the last replaces it.
    vst3::tresult addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override;

private:
    struct Point {
        int32_t offset;
        vst3::ParamValue value;
    };
    vst3::ParamID id_;
    std::vector<Point> points_;
};

class Vst3ParameterChanges : public HostOwned<vst3::IParameterChanges> {
public:
    Vst3ParameterChanges() = default;
    Vst3ParameterChanges(const Vst3ParameterChanges&) = delete;
    Vst3ParameterChanges& operator=(const Vst3ParameterChanges&) = delete;
    ~Vst3ParameterChanges();

    int32_t getParameterCount() override { return static_cast<int32_t>(queues_.size()); }
    vst3::IParamValueQueue* getParameterData(int32_t index) override;
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, int32_t& index) override;
    void clear();

private:
    std::vector<Vst3ParamValueQueue*> queues_;
};

}  // namespace quorvelhost
