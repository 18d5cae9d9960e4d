/*
 * Holds what passes between plug-in and host: reported edits, state bytes, note events and
 * parameter points. The three edit calls share a mutex and a count of open gestures per parameter,
 * which decides whether an edit also lands in the list of those made outside a gesture. The
 * stream's reads, writes and seeks all move one position. Parameter changes are a list of queues,
 * one per parameter id, and each queue keeps its points in rising sample order.
 */
#include "tools/quorvel-host/Vst3HostObjects.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tools/quorvel-host/VstHost.h"

namespace quorvelhost {

vst3::tresult Vst3HostApplication::getName(vst3::String128 name)
{
    if (!name)
        return vst3::kInvalidArgument;
    const char* product = VstHost::kProduct;
    size_t i = 0;
    // At most 127 characters are copied, so the terminator has a place even at index 127, the last
    // of the 128.
    for (; product[i] && i < 127; ++i)
        name[i] = static_cast<char16_t>(product[i]);
    name[i] = 0;
    return vst3::kResultOk;
}

vst3::tresult Vst3HostApplication::createInstance(vst3::TUID, vst3::TUID, void** object)
{
    // Cleared before the refusal, so a caller that ignores the result finds null and not a stale
    // pointer.
    if (object)
        *object = nullptr;
    return vst3::kNoInterface;
}

// ---------------------------------------------------------------------------------------------

vst3::tresult Vst3ComponentHandler::beginEdit(vst3::ParamID id)
{
    std::lock_guard<std::mutex> guard(gestureLock_);
    ++beginEdits;
    // A count, not a flag: a second begin for the same parameter needs a second end before the
    // gesture closes.
    ++openGestures_[id];
    return vst3::kResultOk;
}

vst3::tresult Vst3ComponentHandler::performEdit(vst3::ParamID id, vst3::ParamValue value)
{
    std::lock_guard<std::mutex> guard(gestureLock_);
    edits.push_back({id, value});
    // find() adds no entry for an unknown id. An entry stays in the map at 0 once its gesture has
    // ended, so both cases mean that no gesture is open.
    const auto open = openGestures_.find(id);
    if (open == openGestures_.end() || open->second <= 0)
        editsOutsideGestures.push_back({id, value});
    return vst3::kResultOk;
}

vst3::tresult Vst3ComponentHandler::endEdit(vst3::ParamID id)
{
    std::lock_guard<std::mutex> guard(gestureLock_);
    ++endEdits;
    // The count stops at 0 and a stray end is tallied apart; a negative count would cancel another
    // parameter's open gesture in the sum openGestures() makes.
    int32_t& open = openGestures_[id];
    if (open > 0)
        --open;
    else
        ++unmatchedEnds;
    return vst3::kResultOk;
}

int32_t Vst3ComponentHandler::openGestures() const
{
    std::lock_guard<std::mutex> guard(gestureLock_);
    int32_t open = 0;
    for (const auto& [id, count] : openGestures_)
        open += count;
    return open;
}

vst3::tresult Vst3ComponentHandler::restartComponent(int32_t flags)
{
    ++restarts;
    restartFlags.push_back(flags);
    return vst3::kResultOk;
}

// ---------------------------------------------------------------------------------------------

vst3::tresult Vst3MemoryStream::read(void* buffer, int32_t count, int32_t* bytesRead)
{
    if (count < 0 || (count > 0 && !buffer))
        return vst3::kInvalidArgument;
    // A seek may leave the position past the end; the min keeps the unsigned subtraction from
    // wrapping. With 4 bytes and position 6 this gives 4 - 4 = 0, and the read succeeds with 0
    // bytes.
    const size_t available = bytes.size() - std::min(position, bytes.size());
    const size_t taken = std::min(available, static_cast<size_t>(count));
    if (taken)
        std::memcpy(buffer, bytes.data() + position, taken);
    position += taken;
    if (bytesRead)
        *bytesRead = static_cast<int32_t>(taken);
    return vst3::kResultOk;
}

vst3::tresult Vst3MemoryStream::write(const void* buffer, int32_t count, int32_t* bytesWritten)
{
    if (count < 0 || (count > 0 && !buffer))
        return vst3::kInvalidArgument;
    const auto* source = static_cast<const uint8_t*>(buffer);
    // Grows only when the write passes the end; inside it, bytes are overwritten. With 4 bytes,
    // position 6 and count 2 the size becomes 8, and the skipped bytes 4 and 5 are zero.
    if (position + static_cast<size_t>(count) > bytes.size())
        bytes.resize(position + static_cast<size_t>(count));
    if (count)
        std::memcpy(bytes.data() + position, source, static_cast<size_t>(count));
    position += static_cast<size_t>(count);
    if (bytesWritten)
        *bytesWritten = count;
    return vst3::kResultOk;
}

vst3::tresult Vst3MemoryStream::seek(int64_t offset, int32_t mode, int64_t* result)
{
    int64_t base = 0;
    if (mode == kIBSeekCur)
        base = static_cast<int64_t>(position);
    else if (mode == kIBSeekEnd)
        base = static_cast<int64_t>(bytes.size());
    else if (mode != kIBSeekSet)
        return vst3::kInvalidArgument;
    // The target may not lie before the start: from the end of 10 bytes, -10 lands on 0 and -11 is
    // refused. A refused seek leaves the position as it was.
    if (offset < -base || offset > std::numeric_limits<int32_t>::max())
        return vst3::kInvalidArgument;
    position = static_cast<size_t>(base + offset);
    if (result)
        *result = static_cast<int64_t>(position);
    return vst3::kResultOk;
}

vst3::tresult Vst3MemoryStream::tell(int64_t* where)
{
    if (!where)
        return vst3::kInvalidArgument;
    *where = static_cast<int64_t>(position);
    return vst3::kResultOk;
}

// ---------------------------------------------------------------------------------------------

vst3::tresult Vst3EventList::getEvent(int32_t index, vst3::Event& event)
{
    if (index < 0 || index >= getEventCount())
        return vst3::kInvalidArgument;
    event = events[static_cast<size_t>(index)];
    return vst3::kResultOk;
}

vst3::tresult Vst3EventList::addEvent(vst3::Event& event)
{
    events.push_back(event);
    return vst3::kResultOk;
}

// ---------------------------------------------------------------------------------------------

vst3::tresult Vst3ParamValueQueue::getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return vst3::kInvalidArgument;
    sampleOffset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return vst3::kResultOk;
}

vst3::tresult Vst3ParamValueQueue::addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index)
{
    // Only the last point needs checking, since the list is already in order. After points at 0
    // and 64, one at 32 is refused, one at 64 replaces the value, and one at 96 is appended.
    if (!points_.empty() && points_.back().offset > sampleOffset)
        return vst3::kInvalidArgument;
    if (!points_.empty() && points_.back().offset == sampleOffset)
        points_.back().value = value;
    else
        points_.push_back({sampleOffset, value});
    index = getPointCount() - 1;
    return vst3::kResultOk;
}

Vst3ParameterChanges::~Vst3ParameterChanges() { clear(); }

vst3::IParamValueQueue* Vst3ParameterChanges::getParameterData(int32_t index)
{
    return index >= 0 && index < getParameterCount() ? queues_[static_cast<size_t>(index)] : nullptr;
}

vst3::IParamValueQueue* Vst3ParameterChanges::addParameterData(const vst3::ParamID& id, int32_t& index)
{
    // An id that already has a queue gets that queue back, so its points within a block stay
    // together in one ordered list.
    for (size_t i = 0; i < queues_.size(); ++i) {
        if (queues_[i]->getParameterId() == id) {
            index = static_cast<int32_t>(i);
            return queues_[i];
        }
    }
    queues_.push_back(new Vst3ParamValueQueue(id));
    index = getParameterCount() - 1;
    return queues_.back();
}

// Deletes the queues whatever their reference counts say, as release() never does. Pointers handed
// out by getParameterData or addParameterData are invalid afterwards.
void Vst3ParameterChanges::clear()
{
    for (Vst3ParamValueQueue* queue : queues_)
        delete queue;
    queues_.clear();
}

}  // namespace quorvelhost
