// Fuzz target of the skin model: the input is a skin's text made active over an empty fallback,
// its description read from the raw bytes, and every key looked up through each getter.
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "lib/Merra_CSkinFile.h"
#include "skin/SkinModelTestSupport.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinReader.h"

namespace {

void lookUpEveryKey(Merra::CSkinFile& skin)
{
    const Merra::CSkinReader::entry_list_t entries = skin.getActiveReader()->getEntries();
    for (const Merra::CSkinReader::entry_t& entry : entries) {
        const char* key = entry.key.c_str();
        (void)skin.getRect(key, ".pos");
        (void)skin.getColor(key);
        (void)skin.getInt(key);
        (void)skin.getFloat(key);
        (void)skin.getPoint(key);
        (void)skin.getString(key);
        (void)skin.hasKey(key, "pos");
        (void)skin.getBitmap(key);
        (void)skin.getFont(key);
        (void)skin.getLabelItem(key);
        (void)skin.getDialInfo(key);
        (void)skin.getFrameStyle(key);
    }
}

// One model over an empty fallback for every input: a model starts by reading the factory skin,
// which would leave the fuzzer little time for the input's text. Each input's skin replaces the
// last one's.
skinmodeltest::InstalledModel& sharedModel()
{
    static skinmodeltest::InstalledModel skins("");
    return skins;
}

}  // namespace

QV_FUZZ_TARGET(skinModel, "skin-model")
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    skinmodeltest::InstalledModel& skins = sharedModel();
    skintest::MemorySkinContainer* active = skins.load({{"editor/skin.txt", text}, {"editor/p.png", text}});
    (void)Merra::readSkinDescription(active);
    lookUpEveryKey(skins.model);
    skins.load({{"editor/skin.txt", text.substr(size / 2)}});
    // Nothing holds the pictures any more; retired ones would pile up over a long run.
    Merra::destroyBitmapCache();
}

namespace fuzz {

std::vector<std::vector<uint8_t>> skinModelSeeds()
{
    const std::string inputs[] = {
        "description.author=\"A\"\ndescription.name = N\r\ndescription.link=\"l\"\nk.pos=(1,2),(3,4)\n"
        "b=\"editor/p.png\";\nc=err\nkDisplayColor1=(1,2,3,4)\nf.size=12\n",
        "center.system.display.item.pos=(1,1),(2,2)\ndefault_tab_style.tab_selected.fill=@x\nx=(1,1,1,1)\n"
        "modmatrix.container.pos=(0,0),(9,9)\nosc.soundbrowser.display.width1=3\nd=\"\nl.a=(1,2,\"t\")\n",
        // The layout groups: a mixer slot, a dial with references, labels, the harmonic colours.
        "center.mixer.osc.channel.pos=(1,1),(9,90)\ncenter.mixer.osc.channel.dial1=@dial\ndial.pos=(0,0),(4,4)\n"
        "center.mixer.container.blackout=300\neditor.spectral.labels.a=(1,2,\"x\",3)\n"
        "editor.spectral.display.harmonic.bg_color.harmonic=@c\nc=(1,2,3,4)\ncenter.zones.display.font=@f\nf.size=9\n",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& input : inputs)
        seeds.emplace_back(input.begin(), input.end());
    return seeds;
}

}  // namespace fuzz
