#pragma once

// Effects, content folders and a block renderer for the tests of the insert effects.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/fx/CInsertFX.h"
#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace fxtest {

// Every case gets an empty content location of its own ("settings/FX" below it), so no default
// preset exists unless the case writes one.
class ContentLocationTest : public ::testing::Test {
protected:
    ContentLocationTest()
    {
        root = testsupport::makeTemporaryFolder("qv-fx-content");
        CConfigStore::registerSetting("ContentLocation", root.string().c_str(), "", 0, nullptr);
    }
    ~ContentLocationTest() override
    {
        std::filesystem::remove_all(root);
    }

    // The folder of an effect type's default preset.
    std::filesystem::path effectFolder(const std::string& typeName) const
    {
        std::filesystem::path folder = root / "settings" / "FX" / typeName;
        std::filesystem::create_directories(folder);
        return folder;
    }

    testsupport::ScratchConfig config;
    std::filesystem::path root;
};

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A preset file image: the header fields as given, then the chunk bytes.
inline std::vector<uint8_t> presetImage(const std::string& typeName, const std::string& presetName, int32_t size,
                                        const std::vector<uint8_t>& chunk)
{
    std::vector<uint8_t> out(200, 0);
    std::copy(typeName.begin(), typeName.begin() + std::min<size_t>(typeName.size(), 64), out.begin());
    std::copy(presetName.begin(), presetName.begin() + std::min<size_t>(presetName.size(), 127), out.begin() + 65);
    for (int32_t i = 0; i < 4; ++i)
        out[size_t(196 + i)] = uint8_t(uint32_t(size) >> (8 * i));
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// Holds the one reference a new effect starts with.
template <typename Effect>
class EffectRef {
public:
    explicit EffectRef(Effect* effect = nullptr) : effect_(effect) {}
    ~EffectRef()
    {
        if (effect_)
            effect_->forget();
    }
    EffectRef(const EffectRef&) = delete;
    EffectRef& operator=(const EffectRef&) = delete;
    Effect* operator->() const { return effect_; }
    Effect* get() const { return effect_; }

private:
    Effect* effect_;
};

// Runs an effect over a stereo signal in blocks of `block` frames.
struct StereoRender {
    std::vector<float> left;
    std::vector<float> right;
};

inline StereoRender render(CInsertFX* effect, const std::vector<float>& left, const std::vector<float>& right,
                           int32_t block = 64)
{
    StereoRender out{std::vector<float>(left.size()), std::vector<float>(right.size())};
    FXTransport transport;
    for (size_t at = 0; at < left.size(); at += size_t(block)) {
        const int32_t frames = int32_t(std::min(left.size() - at, size_t(block)));
        float* inputs[2] = {const_cast<float*>(left.data() + at), const_cast<float*>(right.data() + at)};
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        effect->process(inputs, outputs, &transport, frames);
    }
    return out;
}

inline StereoRender render(CInsertFX* effect, const std::vector<float>& mono, int32_t block = 64)
{
    return render(effect, mono, mono, block);
}

}  // namespace fxtest
