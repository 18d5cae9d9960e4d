#include "source/editor/fx/CFXImpulseEditor.h"

#include "source/fx/effects/CFXImpulse.h"

namespace Merra {

CFXImpulseEditor::CFXImpulseEditor(CFXImpulse* effect) : CFXGenericEditor(effect) {}

void CFXImpulseEditor::note(const std::string& call)
{
    refreshCalls_.push_back(call);
    lastRefreshThread_ = std::this_thread::get_id();
}

void CFXImpulseEditor::updateScope(float* const* buffer, int32_t length, int32_t /*flags*/)
{
    std::lock_guard<std::mutex> guard(lock_);
    scopeBuffer_ = buffer;
    scopeLength_ = length;
    note("updateScope:" + std::to_string(length));
}

void CFXImpulseEditor::setImpulseName(const char* name)
{
    std::lock_guard<std::mutex> guard(lock_);
    impulseName_ = name ? name : "";
    note("setImpulseName:" + impulseName_);
}

void CFXImpulseEditor::showLoadError()
{
    std::lock_guard<std::mutex> guard(lock_);
    note("showLoadError");
}

std::vector<std::string> CFXImpulseEditor::getRefreshCalls() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return refreshCalls_;
}

std::thread::id CFXImpulseEditor::getLastRefreshThread() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lastRefreshThread_;
}

float* const* CFXImpulseEditor::getScopeBuffer() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return scopeBuffer_;
}

int32_t CFXImpulseEditor::getScopeLength() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return scopeLength_;
}

std::string CFXImpulseEditor::getImpulseName() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return impulseName_;
}

}  // namespace Merra
