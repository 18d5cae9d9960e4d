/*
 * Writes the preset bank with its ratings, and separately merges installed ratings into the user's
 * database. Writing goes through a view that shows root as the installed library, and the file
 * paths are built from the view's own root. Ratings collect in memory and are saved once, after
 * the default sound, so a preset that fails ends the run before the ratings file is touched.
 */
#include "FactorySoundPresets.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "FactoryContentView.h"
#include "FactoryPresetBank.h"
#include "PresetWriter.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CRatingDatabase.h"
#include "source/content/ExpansionFile.h"

namespace factory {

namespace {

namespace fs = std::filesystem;

// Builds the rating key. addFactoryRatings looks ratings up by the strings of the preset list, so
// this form has to match theirs.
std::string presetReference(const PresetRecipe& recipe)
{
    return factoryReference("presets/" + recipe.folder + "/" + recipe.name + ".qrvl");
}

}  // namespace

bool writeFactorySoundPresets(CQuorvel& core, const std::string& root, std::string& error)
{
    const FactoryContentView view(root);
    if (!view.isReady()) {
        error = "cannot show " + root + " as the installed factory library";
        return false;
    }
    const std::string& shown = view.currentRoot();
    CRatingDatabase ratings;
    for (const PresetRecipe& recipe : factoryPresetBank()) {
        if (!writePresetFile(core, recipe, shown, error))
            return false;
        if (recipe.rated)
            ratings.setRated(presetReference(recipe).c_str(), true);
    }
    if (!writePresetFile(core, factoryDefaultSound(), shown, error))
        return false;
    const std::string ratingsPath = (fs::path(shown) / kFactoryRatingsFile).string();
    ratings.saveTo(ratingsPath);
    if (!fs::is_regular_file(ratingsPath)) {
        error = "cannot write " + ratingsPath;
        return false;
    }
    return true;
}

void addFactoryRatings()
{
    CExpansionManager& manager = CExpansionManager::getInstance();
    manager.rescan();
    std::unique_ptr<ExpansionFile> file(manager.resolveContentReference(factoryReference(kFactoryRatingsFile).c_str(), false));
    // Without a ratings file on disk, the user's database is neither changed nor saved.
    if (!file || file->getKind() != ExpansionFile::kOnDisk)
        return;
    CRatingDatabase factoryRatings;
    factoryRatings.loadFrom(file->getAbsolutePath());
    std::vector<std::string> presets;
    CExpansionManager::getPresetListVector(presets);
    for (const std::string& preset : presets)
        if (factoryRatings.isRated(preset.c_str()))
            manager.ratingDatabase.setRated(preset.c_str(), true);
    manager.ratingDatabase.save();
}

}  // namespace factory
