/*
 * Fills a menu with the content folders of one conversion kind and, in step, a list of their
 * paths. Each entry's tag packs the kind and the folder's index, so a choice leads back to its
 * path without reading the menu text. The trim kind returns early with one entry and no folders;
 * the shape kind walks each shapes folder to its full depth; the others list one level, with title
 * and folder member looked up by kind. Tags and folders hold together only until the next build,
 * which empties the list.
 */
#include "source/editor/osc/ShapeFolderMenu.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "CORE/CDirectoryIterator.h"
#include "CORE/StringUtils.h"

namespace {

constexpr int32_t kShapeKind = 5;

// The folders under a shape folder, relative to it with '/' separators, in name order.
std::vector<std::string> subFolders(const std::string& root)
{
    // A root that cannot be opened sets error instead of throwing, so the loop never starts and
    // the list comes back empty.
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            found.push_back(std::filesystem::relative(it->path(), root, error).generic_string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string menuPath(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '|');
    return text;
}

}  // namespace

namespace {

constexpr int32_t kTrimKind = 3;
// The top 8 bits are 0x74, so getViewTagKind returns 116 for this entry, not kTrimKind.
constexpr int32_t kTrimTag = 0x7472696D;  // "trim"

// The menu title and the expansion's content folder of a kind; none for a kind without one.
struct ConversionKind {
    const char* title;
    std::string CExpansion::* stringFolder;
    char (CExpansion::* arrayFolder)[CExpansion::kFolderCapacity];
};

const ConversionKind* conversionKind(int32_t kind)
{
    static const ConversionKind samples{"Convert multisample|", &CExpansion::samplesPath, nullptr};
    static const ConversionKind shapes{"Convert shape|", &CExpansion::shapesPath, nullptr};
    static const ConversionKind resampler{"Convert resampler file|", nullptr, &CExpansion::resamplerPath};
    static const ConversionKind granular{"Convert granular file|", nullptr, &CExpansion::granularPath};
    switch (kind) {
    case 1:
    case 2: return &samples;
    case 4: return &shapes;
    case 7: return &resampler;
    case 8:
    case 9: return &granular;
    default: return nullptr;
    }
}

std::string contentFolderOf(const CExpansion& expansion, const ConversionKind& kind)
{
    // Just one of the two member pointers in a ConversionKind is set, as the folders are stored
    // either as a string or as a character array.
    std::string folder = kind.stringFolder ? expansion.*kind.stringFolder : std::string(expansion.*kind.arrayFolder);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

}  // namespace

void buildSampleConversionMenu(int32_t kind, Merra::COptionMenu* menu, std::vector<std::string>& folders,
                               const char* message)
{
    if (!menu)
        return;
    folders.clear();
    if (kind == kTrimKind) {
        if (Merra::CMenuItem* item = menu->addEntry("Trim Multisamples"))
            item->setTag(kTrimTag);
        return;
    }
    std::vector<CExpansion*> expansions;
    CExpansionManager::getInstance().getExpansionList(expansions);
    auto add = [&](const std::string& title, const std::string& folder) {
        // The tag is taken before the push, so the size is the index the folder is about to get:
        // the third folder of kind 5 has tag 0x05000002. The folder is pushed even when no entry
        // was made, and the index must stay below 1 << 24 or it would run into the kind.
        if (Merra::CMenuItem* item = menu->addEntryByPath(menuPath(title).c_str()))
            item->setTag(int32_t(folders.size()) | (kind << 24));
        folders.push_back(folder);
    };
    if (kind == kShapeKind) {
        for (CExpansion* expansion : expansions) {
            if (!expansion || expansion->kind != CExpansion::kFolder || expansion->shapesPath.empty())
                continue;
            std::error_code error;
            if (!std::filesystem::is_directory(expansion->shapesPath, error))
                continue;
            std::string root = expansion->shapesPath;
            while (root.size() > 1 && (root.back() == '/' || root.back() == '\\'))
                root.pop_back();
            const std::string title = std::string(message ? message : "Create shape|") + expansion->infoName;
            add(title + "/[root]", root + "/");
            for (const std::string& sub : subFolders(root))
                add(title + "/" + sub, root + "/" + sub + "/");
        }
        return;
    }
    const ConversionKind* conversion = conversionKind(kind);
    if (!conversion)
        return;
    for (CExpansion* expansion : expansions) {
        if (!expansion || expansion->kind != CExpansion::kFolder)
            continue;
        const std::string root = contentFolderOf(*expansion, *conversion);
        if (root.empty())
            continue;
        std::vector<std::string> names;
        Core::list_files((root + "/").c_str(), names);
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return Core::compare_natural_nocase_str(a, b) < 0; });
        const std::string title = std::string(message ? message : conversion->title) + expansion->infoName;
        for (const std::string& name : names) {
            // Only names that begin with '/' count as folders. "/." stands for the content folder
            // itself, and other names starting with "/." are skipped. For "/Pads" under "Convert
            // shape|Foo" the entry becomes "Convert shape|Foo|Pads" and the folder is root +
            // "/Pads/".
            if (name == "/.")
                add(title + "/[root]", root + "/");
            else if (name.size() > 1 && name[0] == '/' && name[1] != '.')
                add(title + name, root + name + "/");
        }
    }
}

int32_t getViewTagKind(const Merra::CMenuItem* item)
{
    // The shift is done unsigned so that a tag with its top bit set does not come out negative.
    return item ? int32_t(uint32_t(item->getTag()) >> 24) : 0;
}
