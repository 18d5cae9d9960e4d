#pragma once

// A skin model of its own for a test: installed as the process's model, with a fallback skin
// from memory, and the bitmap cache emptied around it. An editor fixture can instead take the
// model kept from an earlier case over the same fallback text, with the pictures decoded for it,
// as a second plug-in instance in one host finds the first one's.

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "SkinTestSupport.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CSkinFile.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinOpening.h"
#include "support/FilmStripPng.h"

namespace skinmodeltest {

// A w x h PNG of one flat colour.
inline std::string flatPng(const Merra::CColor& colour, int w = 4, int h = 4) { return testsupport::filmStripPng(w, h, {colour}); }

// A memory container on the heap, for the model to hold by reference.
inline skintest::MemorySkinContainer* heapSkin(std::map<std::string, std::string> files)
{
    return new skintest::MemorySkinContainer(std::move(files));
}

// Asks InstalledModel for the kept model: only for fixtures whose cases leave the factory skin
// active and neither load another skin into the model nor change its values or pictures.
struct KeptFromCaseToCase {};
inline constexpr KeptFromCaseToCase keptFromCaseToCase{};

class InstalledModel {
public:
    explicit InstalledModel(const std::string& fallbackText)
        : owned_(std::make_unique<Merra::CSkinFile>()), model(*owned_)
    {
        model.replaceFallback(heapSkin({{"editor/skin.txt", fallbackText}}));
        Merra::installSkinFile(&model);
        Merra::clearBitmapCache();
    }
    // The kept model over the fallback text, made afresh when there is none yet or the last
    // case gave it up (the bitmap cache emptied then). Each fallback text keeps a model of its
    // own, and the decoded factory pictures serve them all: a fallback holds no pictures, so
    // those of the active factory archive decode the same under any of them.
    InstalledModel(const std::string& fallbackText, KeptFromCaseToCase) : kept_(&keep(fallbackText)), model(*kept_->model)
    {
        Merra::installSkinFile(&model);
    }
    ~InstalledModel()
    {
        Merra::installSkinFile(nullptr);
        // A case that left another skin active or another fallback gives the kept model up.
        if (kept_ && (!isFactoryArchive(model.getContainer()) || model.getFallbackContainer() != kept_->fallback))
            forget(*kept_);
        if (!kept_)
            Merra::clearBitmapCache();
    }
    InstalledModel(const InstalledModel&) = delete;
    InstalledModel& operator=(const InstalledModel&) = delete;

    // The built-in factory skin's archive, under the name the editor opens it by or under its
    // "internal@" name.
    static bool isFactoryArchive(const Merra::ISkinFileContainer* container)
    {
        if (!container || !container->isInternal())
            return false;
        const std::string name = container->getName();
        return name == Merra::kFactorySkinEntry || name == std::string(Merra::kInternalSkinPrefix) + Merra::kFactorySkinEntry;
    }

    // A kept model with the factory archive active under either name (the two read the same
    // files): loading the factory skin again would only make the next editor load its own anew.
    bool keepsFactorySkin() const { return kept_ && isFactoryArchive(model.getContainer()); }
    // Makes the built-in skin of that name active, unless the kept model has the factory skin.
    void loadBuiltIn(const char* name)
    {
        if (keepsFactorySkin())
            return;
        Merra::ISkinFileContainer* skin = Merra::openSkinContainer(name, true, true);
        model.loadSkin(skin);
        skin->release();
    }

    // Loads the files as the active skin; the model keeps the one reference.
    skintest::MemorySkinContainer* load(std::map<std::string, std::string> files)
    {
        skintest::MemorySkinContainer* skin = heapSkin(std::move(files));
        model.loadSkin(skin);
        skin->release();
        return skin;
    }

private:
    struct Kept {
        std::unique_ptr<Merra::CSkinFile> model;
        const Merra::ISkinFileContainer* fallback = nullptr;
    };
    // By fallback text; a map keeps each entry where it is.
    static std::map<std::string, Kept>& keptModels()
    {
        static std::map<std::string, Kept> models;
        return models;
    }
    static Kept& keep(const std::string& fallbackText)
    {
        Kept& one = keptModels()[fallbackText];
        if (one.model)
            return one;
        one.model = std::make_unique<Merra::CSkinFile>();
        one.model->replaceFallback(heapSkin({{"editor/skin.txt", fallbackText}}));
        one.fallback = one.model->getFallbackContainer();
        return one;
    }
    static void forget(Kept& one)
    {
        Merra::clearBitmapCache();
        one.model.reset();
        one.fallback = nullptr;
    }

    std::unique_ptr<Merra::CSkinFile> owned_;
    Kept* kept_ = nullptr;

public:
    Merra::CSkinFile& model;
};

}  // namespace skinmodeltest
