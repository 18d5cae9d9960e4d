// Makes the factory expansion "Factory.qvxp" and packs it into a content package, or installs a
// built package into the configured content location.
//
//   quorvel-factory --tree <expansion folder> --output <package.quorvelcontent>
//   quorvel-factory --install <package.quorvelcontent> [--content <folder>]
//   quorvel-factory --report <expansion folder> <report folder>
//
// The first form makes the folder afresh from our own generators (see FactoryGenerators) and
// packs it; the same sources give the same bytes. The build runs it with a data root of its
// own, so no user setting reaches the result. The second form imports the package as the
// installation guide does: a second run replaces the factory's files and leaves every other
// file of the content location alone. With --content the folder becomes the configured content
// location first, as the guide's "CHOOSE FOLDER..." makes it. The third writes the report of a
// made expansion's samples and sound presets (see FactoryReport and PresetReport).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FactoryGenerators.h"
#include "FactoryContentView.h"
#include "FactoryReport.h"
#include "PresetReport.h"
#include "FactorySoundPresets.h"
#include "PackageWriter.h"
#include "CORE/PathUtils.h"
#include "source/presets/CConfigStore.h"
#include "source/content/ContentImport.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/ArpTrace.h"

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "quorvel-factory: %s\n", message.c_str());
    return 1;
}

// Tried before the content is made, so that a wrong output fails at once.
bool canWrite(const std::string& output)
{
    const std::filesystem::path probe = output + ".part";
    std::error_code failed;
    if (!probe.parent_path().empty())
        std::filesystem::create_directories(probe.parent_path(), failed);
    const bool writable = std::ofstream(probe, std::ios::binary | std::ios::trunc).good();
    std::filesystem::remove(probe, failed);
    return writable;
}

int install(const char* package, const char* contentFolder)
{
    // Registers the content location with its default on a fresh account.
    std::string expansions = CQuorvel::getContentPath(0);
    if (contentFolder) {
        std::string folder = contentFolder;
        Core::add_trailing_slash(folder);
        CConfigStore::getValue("ContentLocation") = folder;
        CConfigStore::save();
        expansions = CQuorvel::getContentPath(0);
    }
    std::string message;
    if (!Merra::importContentFile(package, nullptr, nullptr, Merra::CRect(), nullptr, message))
        return fail(message.empty() ? std::string("cannot import ") + package : message);
    // As after the guide's import: a new instance starts on the factory's default preset unless
    // the user chose another.
    CQuorvel::loadDefaultPreset();
    factory::addFactoryRatings();
    std::printf("Installed %s into %s\n", package, expansions.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The presets' arpeggiators trace every note they play; the tool's output is its own.
    setArpTraceSink([](void*, const char*) {}, nullptr);
    if (argc == 3 && std::strcmp(argv[1], "--install") == 0)
        return install(argv[2], nullptr);
    if (argc == 5 && std::strcmp(argv[1], "--install") == 0 && std::strcmp(argv[3], "--content") == 0)
        return install(argv[2], argv[4]);
    if (argc == 4 && std::strcmp(argv[1], "--report") == 0) {
        std::string error;
        if (!factory::writeFactoryReport(argv[2], argv[3], error))
            return fail(error);
        const factory::FactoryContentView view(argv[2]);
        if (!view.isReady())
            return fail(std::string("cannot show ") + argv[2] + " as the installed factory library");
        return factory::writePresetReport(view.currentRoot(), argv[3], error) ? 0 : fail(error);
    }
    if (argc != 5 || std::strcmp(argv[1], "--tree") != 0 || std::strcmp(argv[3], "--output") != 0)
        return fail("usage: quorvel-factory --tree <folder> --output <package> | --install <package> [--content <folder>] | "
                    "--report <expansion folder> <report folder>");
    if (!canWrite(argv[4]))
        return fail(std::string("cannot write ") + argv[4]);
    std::string error;
    if (!factory::writeFactoryExpansion(argv[2], error))
        return fail(error);
    if (!factory::writeContentPackage(argv[2], argv[4], error))
        return fail(error);
    return 0;
}
