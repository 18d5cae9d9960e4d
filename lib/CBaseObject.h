#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace Merra {

class CBaseObject;

enum CMessageResult : int32_t {
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

// Receives named messages; a message is known by the address of its shared text.
class IMessageResponder {
public:
    virtual CMessageResult notify(CBaseObject* sender, const char* message) = 0;

protected:
    ~IMessageResponder() = default;
};

// The root of every GUI object: a reference count and a table of message handlers.
class CBaseObject : public IMessageResponder {
public:
    using Handler = std::function<CMessageResult(CBaseObject* sender, const char* message)>;

    // Calls the handler assigned to the message's address, if any.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    virtual ~CBaseObject() = default;
    // Drops a reference; the last one deletes the object.
    virtual void forget();
    virtual void remember() { ++referenceCount_; }

    int32_t getReferenceCount() const { return referenceCount_; }
    // Assigning again replaces the handler.
    void setHandler(const char* message, Handler handler) { handlers_[message] = std::move(handler); }
    size_t getHandlerCount() const { return handlers_.size(); }

private:
    std::map<const char*, Handler> handlers_;
    int32_t referenceCount_ = 1;
};

}  // namespace Merra
