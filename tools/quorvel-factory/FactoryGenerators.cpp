/*
 * Builds the factory expansion by running an ordered table of generators over one emptied root
 * folder. The closures in the table give writers with different signatures one common shape. The
 * driver walks the table in order, hands a generator its own synth instance if it asks for one,
 * and stops at the first failure. Later generators can therefore build on files of earlier ones,
 * but not on settings left in an instance.
 */
#include "FactoryGenerators.h"

#include <filesystem>
#include <memory>

#include "ExpansionInfo.h"
#include "FactoryChordSets.h"
#include "FactoryDrumKits.h"
#include "FactoryGranular.h"
#include "FactoryModulePresets.h"
#include "FactoryMultisamples.h"
#include "FactoryResampler.h"
#include "FactoryShapes.h"
#include "FactorySoundPresets.h"
#include "FactoryWavetables.h"
#include "source/engine/CQuorvel.h"

namespace factory {

const std::vector<ContentGenerator>& factoryGenerators()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ContentGenerator> generators = {
        {"expansion info", false,
         [](CQuorvel*, const std::string& root, std::string& error) { return writeFactoryInfo(root, error); }},
        {"wavetables", false,
         [](CQuorvel*, const std::string& root, std::string& error) { return writeFactoryWavetables(root, error); }},
        {"shapes", false,
         [](CQuorvel*, const std::string& root, std::string& error) { return writeFactoryShapes(root, error); }},
        {"sampled instruments", false,
         [](CQuorvel*, const std::string& root, std::string& error) { return writeFactoryMultisamples(root, error); }},
        {"granular sources", false,
         [](CQuorvel*, const std::string& root, std::string& error) { return writeFactoryGranular(root, error); }},
        {"resampler files", false,
         [](CQuorvel*, const std::string& root, std::string& error) { return writeFactoryResampler(root, error); }},
        {"chord sets", true,
         [](CQuorvel* core, const std::string& root, std::string& error) {
             // The dereference relies on needsInstance being true for this entry; with false the
             // driver passes null.
             return writeFactoryChordSets(*core, root, error);
         }},
        {"module presets", true,
         [](CQuorvel* core, const std::string& root, std::string& error) {
             return writeFactoryModulePresets(*core, root, error);
         }},
        {"drum kits", true,
         [](CQuorvel* core, const std::string& root, std::string& error) {
             return writeFactoryDrumKits(*core, root, error);
         }},
        // Last: the presets name the content above.
        {"sound presets", true,
         [](CQuorvel* core, const std::string& root, std::string& error) {
             return writeFactorySoundPresets(*core, root, error);
         }},
    };
    return generators;
}

bool writeFactoryExpansion(const std::string& root, std::string& error)
{
    std::error_code failed;
    // Everything below root is deleted first, so files of content that has left the table do not
    // linger.
    std::filesystem::remove_all(root, failed);
    std::filesystem::create_directories(root, failed);
    if (failed) {
        error = "cannot make " + root;
        return false;
    }
    for (const ContentGenerator& generator : factoryGenerators()) {
        // Lives for one pass of the loop, so settings made by one generator are gone before the
        // next one starts.
        std::unique_ptr<CQuorvel> core = generator.needsInstance ? std::make_unique<CQuorvel>(nullptr) : nullptr;
        if (!generator.write(core.get(), root, error)) {
            // The label goes in front of the writer's reason, as in "shapes: " followed by what
            // went wrong.
            error = std::string(generator.what) + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace factory
