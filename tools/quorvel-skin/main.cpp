// Draws the factory skin's pictures from its text sources and zips the skin.
//
//   quorvel-skin --source <skin folder> --tree <output folder> --zip <zip file> [--base <skin folder>]
//   quorvel-skin --content <output folder>
//
// With a base skin (the built-in variants take the factory skin's), the tree starts as the
// base's text sources with its "editor/skin.txt" renamed "editor/factory.txt"; the source's
// files come on top, so its skin text gives its description and the keys it changes first and
// then includes "factory.txt" for everything else (the first definition wins). The pictures are
// drawn from the tree's text, in the colours it ends up with.
// The second form draws the content manager's pictures instead, one PNG per archive entry.
// The tree is made afresh: the text sources as they are, then every picture the skin needs
// (see PictureList). The zip holds the tree's files sorted by name under one fixed date, so the
// same sources always give the same bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContentPictures.h"
#include "FolderSkinContainer.h"
#include "PictureList.h"
#include "PngWriter.h"
#include "SkinPictures.h"
#include "ZipWriter.h"
#include "lib/Merra_CBitmap.h"
#include "source/skin/CSkinReader.h"

namespace {

namespace fs = std::filesystem;

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-skin: %s\n", message.c_str());
    return 1;
}

// A picture path must stay inside the tree.
bool isTreePath(const std::string& path)
{
    const fs::path relative(path);
    if (path.empty() || relative.is_absolute())
        return false;
    for (const fs::path& part : relative)
        if (part == "..")
            return false;
    return true;
}

bool copySources(const fs::path& source, const fs::path& tree, const fs::path& base, std::string& error)
{
    std::error_code failed;
    fs::remove_all(tree, failed);
    fs::create_directories(tree, failed);
    if (!base.empty()) {
        fs::copy(base, tree, fs::copy_options::recursive, failed);
        if (!failed)
            fs::rename(tree / "editor/skin.txt", tree / "editor/factory.txt", failed);
        if (failed) {
            error = "cannot copy the base skin " + base.string() + " to " + tree.string() + ": " + failed.message();
            return false;
        }
    }
    fs::copy(source, tree, fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
    if (failed)
        error = "cannot copy " + source.string() + " to " + tree.string() + ": " + failed.message();
    return !failed;
}

bool drawPictures(const fs::path& source, const fs::path& tree, std::string& error)
{
    skintool::FolderSkinContainer container(source.string());
    void* text = nullptr;
    int32_t length = 0;
    if (!container.readFile("editor/skin.txt", &text, &length)) {
        error = "no editor/skin.txt in " + source.string();
        return false;
    }
    Merra::CSkinReader reader(static_cast<const char*>(text), length, &container);
    container.freeBuffer(text);

    std::vector<skintool::Picture> pictures;
    if (!skintool::listPictures(reader, pictures, error))
        return false;
    const skintool::Palette palette = skintool::readPalette(reader);
    for (const skintool::Picture& picture : pictures) {
        if (!isTreePath(picture.path)) {
            error = "picture path outside the skin: '" + picture.path + "'";
            return false;
        }
        const fs::path file = tree / picture.path;
        std::error_code failed;
        fs::create_directories(file.parent_path(), failed);
        Merra::CBitmap bitmap;
        skintool::drawPicture(picture, palette, bitmap);
        if (!skintool::writePng(bitmap, file.string(), error))
            return false;
    }
    return true;
}

bool drawContentPictures(const fs::path& folder, std::string& error)
{
    std::error_code failed;
    fs::create_directories(folder, failed);
    for (const skintool::ContentPicture& picture : skintool::contentPictures()) {
        Merra::CBitmap bitmap;
        skintool::drawContentPicture(picture, bitmap);
        if (!skintool::writePng(bitmap, (folder / picture.name).string(), error))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string source;
    std::string tree;
    std::string zip;
    std::string content;
    std::string base;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string option = argv[k];
        if (option == "--source")
            source = argv[k + 1];
        else if (option == "--tree")
            tree = argv[k + 1];
        else if (option == "--zip")
            zip = argv[k + 1];
        else if (option == "--content")
            content = argv[k + 1];
        else if (option == "--base")
            base = argv[k + 1];
        else
            return fail("unknown option " + option);
    }
    std::string error;
    if (!content.empty() && argc == 3)
        return drawContentPictures(content, error) ? 0 : fail(error);
    if (argc % 2 != 1 || source.empty() || tree.empty() || zip.empty())
        return fail("usage: quorvel-skin --source <skin folder> --tree <output folder> --zip <zip file>"
                    " [--base <skin folder>] | --content <output folder>");

    // The pictures follow the tree's text: with a base, the source alone does not hold it all.
    if (!copySources(source, tree, base, error) || !drawPictures(tree, tree, error))
        return fail(error);
    const std::string partial = zip + ".part";
    if (!skintool::zipTree(tree, partial, error))
        return fail(error);
    std::error_code failed;
    fs::rename(partial, zip, failed);
    if (failed)
        return fail("cannot replace " + zip + ": " + failed.message());
    return 0;
}
