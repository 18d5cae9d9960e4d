#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

namespace Merra {

class CBaseObject;

// The answer to a message: 0 not handled, 1 handled; handlers may answer other non-zero values.
using CMessageResult = int32_t;
constexpr CMessageResult kMessageUnknown = 0;
constexpr CMessageResult kMessageNotified = 1;

// Receives named messages; a message is known by the address of its shared text.
class IMessageResponder {
public:
    virtual CMessageResult notify(CBaseObject* sender, const char* message) = 0;

protected:
    ~IMessageResponder() = default;
};

// The root of every GUI object: a reference count that any thread may drop, and a table of
// message handlers.
class CBaseObject : public IMessageResponder {
public:
    using Handler = std::function<CMessageResult(CBaseObject* sender, const char* message)>;

    CBaseObject() = default;
    // A copy is a new object: its own count of 1 and no handlers.
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) = delete;

    // Calls the handler assigned to the message's address, if any; equal text elsewhere is
    // another message.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    virtual ~CBaseObject() = default;
    // Drops a reference; whoever drops the last one deletes the object.
    virtual void forget();
    virtual void remember() { referenceCount_.fetch_add(1, std::memory_order_relaxed); }

    int32_t getReferenceCount() const { return referenceCount_.load(std::memory_order_relaxed); }
    // Assigning again replaces the handler.
    void setHandler(const char* message, Handler handler) { handlers_[message] = std::move(handler); }
    size_t getHandlerCount() const { return handlers_.size(); }

private:
    std::map<const char*, Handler> handlers_;
    std::atomic<int32_t> referenceCount_{1};
};

}  // namespace Merra
