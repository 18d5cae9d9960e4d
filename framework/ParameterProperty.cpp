#include "framework/ParameterProperty.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace Ostra {

namespace {

// How deep the current thread is inside notifications of each property, so that a listener
// removing listeners from inside its own notification does not wait for itself.
struct NotificationDepth {
    const void* property;
    int32_t depth;
};
constexpr int kMaxNestedProperties = 32;
thread_local NotificationDepth tlsDepths[kMaxNestedProperties];
thread_local int tlsDepthCount = 0;

int32_t ownNotificationDepth(const void* property)
{
    for (int i = 0; i < tlsDepthCount; ++i)
        if (tlsDepths[i].property == property)
            return tlsDepths[i].depth;
    return 0;
}

class NotificationScope {
public:
    NotificationScope(const void* property, std::atomic<int32_t>& active)
        : property_(property), active_(active)
    {
        active_.fetch_add(1);
        for (int i = 0; i < tlsDepthCount; ++i)
            if (tlsDepths[i].property == property_) {
                ++tlsDepths[i].depth;
                return;
            }
        if (tlsDepthCount < kMaxNestedProperties)
            tlsDepths[tlsDepthCount++] = {property_, 1};
    }

    ~NotificationScope()
    {
        for (int i = 0; i < tlsDepthCount; ++i)
            if (tlsDepths[i].property == property_) {
                if (--tlsDepths[i].depth == 0)
                    tlsDepths[i] = tlsDepths[--tlsDepthCount];
                break;
            }
        active_.fetch_sub(1);
    }

private:
    const void* property_;
    std::atomic<int32_t>& active_;
};

}  // namespace

ParameterProperty::ParameterProperty() { unit.set("%"); }

ParameterProperty::~ParameterProperty()
{
    delete listeners.load();
    for (ListenerList* list : replacedLists)
        delete list;
}

ParameterProperty& ParameterProperty::operator=(const ParameterProperty& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    internalName = other.internalName;
    name = other.name;
    shortName = other.shortName;
    max = other.max;
    min = other.min;
    setUnitKind(other.unitKind);
    skew = other.skew;
    automatable = other.automatable;
    defaultValue = other.defaultValue;
    storeValue(clamp(other.loadValue()));
    notifyListeners(nullptr);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Value model

float ParameterProperty::clamp(float x) const
{
    if (min <= max)
        return x < min ? min : std::min(x, max);
    return x > min ? min : std::max(x, max);
}

float ParameterProperty::toNormalizedFloat(float plain) const
{
    const float y = (plain - min) / (max - min);
    const float s = skew;
    if (s > 0.0f)
        return (1.0f + s) * y / (1.0f + s * y);
    return 1.0f - (1.0f - s) * (1.0f - y) / (1.0f - s * (1.0f - y));
}

float ParameterProperty::fromNormalizedFloat(float normalized) const
{
    const float n = normalized;
    const float s = skew;
    float curved;
    if (s < 0.0f)
        curved = (1.0f - s) * n / (1.0f - s * n);
    else
        curved = 1.0f - (1.0f - n) * (1.0f + s) / (1.0f + s * (1.0f - n));
    return min + (max - min) * curved;
}

void ParameterProperty::setNormalized(double normalized, int32_t /*origin*/)
{
    setNormalizedExcept(nullptr, static_cast<float>(normalized));
}

void ParameterProperty::setNormalizedExcept(ParameterChangeListener* except, float normalized)
{
    const float n = std::clamp(normalized, 0.0f, 1.0f);
    storeValue(fromNormalizedFloat(n));
    notifyListeners(except);
}

void ParameterProperty::setValueExcept(ParameterChangeListener* except, float plain)
{
    storeValue(clamp(plain));
    notifyListeners(except);
}

void ParameterProperty::setMin(float newMin)
{
    if (newMin == min)
        return;
    min = newMin;
    if (const float current = loadValue(); clamp(current) != current)
        setValue(clamp(current));
}

void ParameterProperty::setMax(float newMax)
{
    if (newMax == max)
        return;
    max = newMax;
    if (const float current = loadValue(); clamp(current) != current)
        setValue(clamp(current));
}

void ParameterProperty::setSkew(float newSkew)
{
    skew = newSkew;
    notifyListeners(nullptr);
}

int32_t ParameterProperty::getIntValue()
{
    // The small bias makes values stored a hair below a whole number count as that number.
    const float current = loadValue();
    if (current >= 0.0f)
        return static_cast<int32_t>(current + 0.02f);
    return static_cast<int32_t>(current - 0.02f);
}

void ParameterProperty::setUnitKind(int32_t kind)
{
    unitKind = kind;
    unit.set(unitTextOfKind(kind));
}

const char* ParameterProperty::unitTextOfKind(int32_t kind)
{
    switch (kind) {
    case 0: return "ms";
    case 1:
    case 2: return "%";
    case 3:
    case 4: return "dB";
    case 5: return "Hz";
    default: return "";
    }
}

void ParameterProperty::setup(const EffectParameterRow& row)
{
    id = row.id;
    internalName.set(row.key.c_str());
    name.set(row.name.c_str());
    shortName.set(row.shortName.c_str());
    max = row.max;
    min = row.min;
    setUnitKind(row.unitKind);
    skew = row.skew;
    automatable = row.automatable;
    defaultValue = row.defaultValue;
    setValue(row.value);
}

void ParameterProperty::setValueLabel(int32_t tag, void* pointer) { attachments[tag] = pointer; }

void* ParameterProperty::getValueLabel(int32_t tag) { return attachments[tag]; }

// ---------------------------------------------------------------------------------------------
// Listeners

void ParameterProperty::notifyListeners(ParameterChangeListener* except)
{
    if (!notify)
        return;
    NotificationScope scope(this, activeNotifications);
    ListenerList* notified = listeners.load();
    if (!notified)
        return;
    notified->readers.fetch_add(1);
    for (ParameterChangeListener* listener : notified->entries) {
        if (!listener || listener == except)
            continue;
        // Removed meanwhile, by a listener called earlier or by another thread.
        if (!isStillListening(notified, listener))
            continue;
        listener->parameterChanged(this);
    }
    notified->readers.fetch_sub(1);
}

bool ParameterProperty::isStillListening(ListenerList* notified, ParameterChangeListener* listener) const
{
    ListenerList* current = listeners.load();
    if (current == notified)
        return true;
    return current && std::find(current->entries.begin(), current->entries.end(), listener) != current->entries.end();
}

void ParameterProperty::addListener(ParameterChangeListener* listener, bool notifyNow)
{
    {
        std::lock_guard<std::mutex> guard(listenerWriteLock);
        ListenerList* current = listeners.load();
        const bool present = current && std::find(current->entries.begin(), current->entries.end(), listener) != current->entries.end();
        if (!present) {
            auto* replacement = new ListenerList();
            replacement->entries.reserve((current ? current->entries.size() : 0) + 1);
            replacement->entries.push_back(listener);
            if (current)
                replacement->entries.insert(replacement->entries.end(), current->entries.begin(), current->entries.end());
            publishListeners(replacement);
        }
    }
    if (notifyNow && listener)
        listener->parameterChanged(this);
}

void ParameterProperty::removeListener(ParameterChangeListener* listener)
{
    {
        std::lock_guard<std::mutex> guard(listenerWriteLock);
        ListenerList* current = listeners.load();
        if (!current || std::find(current->entries.begin(), current->entries.end(), listener) == current->entries.end())
            return;
        auto* replacement = new ListenerList();
        for (ParameterChangeListener* kept : current->entries)
            if (kept != listener)
                replacement->entries.push_back(kept);
        publishListeners(replacement);
    }
    waitForReadersOfReplacedLists();
}

void ParameterProperty::publishListeners(ListenerList* replacement)
{
    ListenerList* old = listeners.exchange(replacement);
    if (old)
        replacedLists.push_back(old);
    freeUnreadListsLocked();
}

void ParameterProperty::freeUnreadListsLocked()
{
    // A notification that starts after this check finds only the current list.
    if (activeNotifications.load() != 0)
        return;
    for (ListenerList* list : replacedLists)
        delete list;
    replacedLists.clear();
}

void ParameterProperty::waitForReadersOfReplacedLists()
{
    // This thread's own enclosing notifications read replaced lists too: do not wait for them.
    const int32_t own = ownNotificationDepth(this);
    auto otherReaders = [&] {
        std::lock_guard<std::mutex> guard(listenerWriteLock);
        int32_t readers = 0;
        for (ListenerList* list : replacedLists)
            readers += list->readers.load();
        return readers - own;
    };
    // From inside a notification another thread may be waiting for this one in turn, so the
    // wait is bounded there; that thread's loop re-checks membership before every call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    int polls = 0;
    while (otherReaders() > 0) {
        if (own > 0 && std::chrono::steady_clock::now() > deadline)
            break;
        if (++polls < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::lock_guard<std::mutex> guard(listenerWriteLock);
    freeUnreadListsLocked();
}

}  // namespace Ostra
