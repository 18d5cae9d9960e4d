#pragma once

// Stands in for the preset kinds that the preset-kind work is building: the preset line's
// interface, the preset-interface base and the pitch and modulation-envelope preset kind, with
// only what the modulation-envelope page needs (its file type, and saving and loading a preset
// file of its module). Replaced by the real classes when they land.

#include <cstdint>
#include <string>

class CQuorvel;

class IPresetBrowserInterface {
public:
    virtual ~IPresetBrowserInterface() = default;
};

class CPresetInterface : public IPresetBrowserInterface {
public:
    ~CPresetInterface() override = default;

    virtual const char* getFileType() const = 0;
    virtual int32_t getKindFlags() const { return 0; }
    // True when the whole preset was written or read.
    virtual bool savePresetFile(const char* path) = 0;
    virtual bool loadPresetFile(const char* path) = 0;
    void setCurrentName(const char* name) { currentName_ = name ? name : ""; }
    const std::string& getCurrentName() const { return currentName_; }

private:
    std::string currentName_;
};

// Kind 9: a pitch module's envelope ("pitchPreset"); kind 10: a modulation envelope ("modenvPreset").
class CPitchModEnvBrowserInterface : public CPresetInterface {
public:
    CPitchModEnvBrowserInterface(CQuorvel* core, int32_t moduleKind, int32_t index)
        : core_(core), moduleKind_(moduleKind), index_(index)
    {
    }

    const char* getFileType() const override { return moduleKind_ == 9 ? "pitchPreset" : "modenvPreset"; }
    bool savePresetFile(const char* path) override;
    bool loadPresetFile(const char* path) override;

    CQuorvel* getCore() const { return core_; }
    int32_t getModuleKind() const { return moduleKind_; }
    int32_t getIndex() const { return index_; }

private:
    CQuorvel* core_;
    int32_t moduleKind_;
    int32_t index_;
};
