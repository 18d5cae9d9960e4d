#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "source/fx/vintage/VFX_Ensemble.h"
#include "source/fx/vintage/VFX_Flanger.h"
#include "source/fx/vintage/VFX_Phaser.h"
#include "source/fx/vintage/VFX_RolandChorus.h"
#include "source/fx/vintage/VFX_Rotary.h"

namespace {

struct DSPCase {
    const char* effectName;
    int32_t count;
    const char* secondName;  // the name of index 1
    std::function<std::unique_ptr<VintageTableFX>()> make;
};

template <class DSP>
std::function<std::unique_ptr<VintageTableFX>()> maker()
{
    return [] { return std::make_unique<DSP>(); };
}

const DSPCase kCases[] = {
    {"Flanger", 12, "Pre Delay", maker<VFX_Flanger>()},
    {"Phaser", 12, "Center", maker<VFX_Phaser>()},
    {"Roland Chorus", 20, "Delay 2", maker<VFX_RolandChorus>()},
    {"Rotary Speaker 2", 13, "Speed Fast", maker<VFX_Rotary>()},
    {"Ensemble Arp", 11, "Depth 2", maker<VFX_EnsembleArp>()},
    {"Ensemble 330", 9, "Depth 2", maker<VFX_Ensemble330>()},
};

// Text buffers start filled so that an untouched one shows.
constexpr char kUntouched[] = "untouched";

TEST(VintageTableFXTest, NamesCountAndDisplayFollowEachEffectsTable)
{
    for (const DSPCase& c : kCases) {
        SCOPED_TRACE(c.effectName);
        std::unique_ptr<VintageTableFX> dsp = c.make();
        dsp->init(44100.0f);
        EXPECT_EQ(dsp->getNumParameters(), c.count);

        char text[64];
        dsp->getParameterName(-1, text);
        EXPECT_STREQ(text, c.effectName);
        dsp->getParameterName(1, text);
        EXPECT_STREQ(text, c.secondName);
        for (int32_t outside : {-2, c.count}) {
            std::strcpy(text, kUntouched);
            dsp->getParameterName(outside, text);
            EXPECT_STREQ(text, kUntouched) << outside;
            dsp->getParameterDisplay(outside, text);
            EXPECT_STREQ(text, kUntouched) << outside;
        }

        dsp->setParameter(1, 0.25f);
        EXPECT_FLOAT_EQ(dsp->getParameter(1), 0.25f);
        dsp->getParameterDisplay(1, text);
        EXPECT_STREQ(text, "0.250");
        dsp->setParameter(c.count - 1, 0.8766f);
        dsp->getParameterDisplay(c.count - 1, text);
        EXPECT_STREQ(text, "0.877");
    }
}

}  // namespace
