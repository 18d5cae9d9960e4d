#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "source/editor/presets/CPresetInterface.h"

// A preset kind whose file reading, writing, default settings and name refresh are callables its
// page installs; the granular page's envelope presets ("granularEnv" files) use it. Every
// callable is empty after construction: a save then fails and the other operations do nothing.
// GUI thread.
class CGerneralPresetInterface : public CPresetInterface {
public:
    static constexpr int32_t kKindFlags = 28;

    CGerneralPresetInterface() = default;
    ~CGerneralPresetInterface() override = default;

    int32_t getCurrentIndex() override;
    void loadDefaultSettings() override;
    const Merra::CFileSelector::file_type_t* getFileType() override;
    int32_t getMenuFlags() override { return kindFlags; }
    bool savePresetFile(const char* path) override;
    bool loadPresetFile(const char* path) override;

    std::function<void(const char* path)> loadCallback;
    std::function<bool(const char* path)> saveCallback;
    std::function<void()> defaultCallback;
    std::function<void(CGerneralPresetInterface* presetInterface)> updateCallback;
    std::function<int32_t()> indexCallback;
    int32_t kindFlags = kKindFlags;
};
