#include "source/presets/CConfigStore.h"

#include <algorithm>

#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

namespace {

struct Store {
    CConfigStore::SettingMap settings;
    std::vector<CQuorvel*> cores;
    std::string scratch;
    int32_t saves = 0;
};

Store& store()
{
    static Store instance;
    return instance;
}

}  // namespace

void CConfigStore::registerSetting(const char* key, const char* defaultValue, const char* displayName,
                                   int32_t type, const char* options)
{
    Store& s = store();
    if (findEntry(key) != s.settings.end())
        return;
    ConfigEntry entry;
    entry.key = key;
    entry.displayName = displayName ? displayName : "";
    entry.defaultValue = defaultValue ? defaultValue : "";
    entry.value = entry.defaultValue;
    entry.order = static_cast<int32_t>(s.settings.size());
    entry.type = type;
    entry.options = options;
    s.settings.emplace(entry.key, entry);
}

std::string& CConfigStore::getValue(const char* key)
{
    Store& s = store();
    auto found = findEntry(key);
    if (found != s.settings.end())
        return found->second.value;
    s.scratch.clear();
    return s.scratch;
}

CConfigStore::SettingMap::iterator CConfigStore::findEntry(const char* key)
{
    return key ? store().settings.find(key) : store().settings.end();
}

const CConfigStore::SettingMap& CConfigStore::getSettings() { return store().settings; }

void CConfigStore::save()
{
    if (!store().settings.empty())
        ++store().saves;
}

int32_t CConfigStore::getSaveCount() { return store().saves; }

void CConfigStore::addCore(CQuorvel* core)
{
    std::vector<CQuorvel*>& cores = store().cores;
    if (std::find(cores.begin(), cores.end(), core) == cores.end())
        cores.push_back(core);
}

void CConfigStore::removeCore(CQuorvel* core)
{
    std::vector<CQuorvel*>& cores = store().cores;
    auto found = std::find(cores.begin(), cores.end(), core);
    if (found != cores.end())
        cores.erase(found);
}

const std::vector<CQuorvel*>& CConfigStore::getCores() { return store().cores; }

void CConfigStore::broadcastConfigChanged()
{
    for (CQuorvel* core : store().cores)
        core->notify(Notify::ConfigChanged);
}

void CConfigStore::teardown()
{
    Store& s = store();
    s.settings.clear();
    s.scratch.clear();
    s.saves = 0;
}
