// The module's image as the dynamic loader sees it: only its entry points exported, its relative
// relocations packed, the version need that makes glibc apply them, and its text on a page.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"

namespace {

struct DynamicImage {
    std::vector<uint8_t> file;
    std::vector<Elf64_Phdr> segments;
    std::vector<Elf64_Dyn> dynamic;

    // File bytes at a virtual address, or null outside every loaded segment.
    const uint8_t* at(uint64_t address, uint64_t length) const
    {
        for (const Elf64_Phdr& segment : segments) {
            if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
                address + length <= segment.p_vaddr + segment.p_filesz) {
                const uint64_t offset = segment.p_offset + (address - segment.p_vaddr);
                return offset + length <= file.size() ? file.data() + offset : nullptr;
            }
        }
        return nullptr;
    }

    bool has(int64_t tag) const
    {
        for (const Elf64_Dyn& entry : dynamic)
            if (entry.d_tag == tag)
                return true;
        return false;
    }

    uint64_t value(int64_t tag) const
    {
        for (const Elf64_Dyn& entry : dynamic)
            if (entry.d_tag == tag)
                return entry.d_un.d_val;
        return 0;
    }
};

// The program headers and the dynamic table; empty when the file is no 64-bit x86 ELF object.
DynamicImage readImage(const std::string& path)
{
    DynamicImage image;
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    image.file.resize(stream ? static_cast<size_t>(stream.tellg()) : 0);
    stream.seekg(0);
    stream.read(reinterpret_cast<char*>(image.file.data()), static_cast<std::streamsize>(image.file.size()));
    if (image.file.size() < sizeof(Elf64_Ehdr))
        return image;
    Elf64_Ehdr header;
    std::memcpy(&header, image.file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_machine != EM_X86_64 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phoff + uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) > image.file.size())
        return image;
    image.segments.resize(header.e_phnum);
    std::memcpy(image.segments.data(), image.file.data() + header.e_phoff, header.e_phnum * sizeof(Elf64_Phdr));
    for (const Elf64_Phdr& segment : image.segments) {
        if (segment.p_type != PT_DYNAMIC || segment.p_offset + segment.p_filesz > image.file.size())
            continue;
        const size_t count = segment.p_filesz / sizeof(Elf64_Dyn);
        image.dynamic.resize(count);
        std::memcpy(image.dynamic.data(), image.file.data() + segment.p_offset, count * sizeof(Elf64_Dyn));
    }
    return image;
}

// The versions the module needs of the library of that name.
std::vector<std::string> neededVersions(const DynamicImage& image, const std::string& library)
{
    std::vector<std::string> versions;
    const uint64_t strings = image.value(DT_STRTAB);
    const uint64_t stringBytes = image.value(DT_STRSZ);
    const uint8_t* table = image.at(strings, stringBytes);
    auto text = [&](uint64_t offset) {
        return table && offset < stringBytes ? std::string(reinterpret_cast<const char*>(table) + offset) : std::string();
    };
    uint64_t address = image.value(DT_VERNEED);
    for (uint64_t file = 0; table && address != 0 && file < image.value(DT_VERNEEDNUM); ++file) {
        const uint8_t* bytes = image.at(address, sizeof(Elf64_Verneed));
        if (!bytes)
            break;
        Elf64_Verneed need;
        std::memcpy(&need, bytes, sizeof need);
        uint64_t auxAddress = address + need.vn_aux;
        for (unsigned index = 0; index < need.vn_cnt && text(need.vn_file) == library; ++index) {
            const uint8_t* auxBytes = image.at(auxAddress, sizeof(Elf64_Vernaux));
            if (!auxBytes)
                break;
            Elf64_Vernaux aux;
            std::memcpy(&aux, auxBytes, sizeof aux);
            versions.push_back(text(aux.vna_name));
            auxAddress += aux.vna_next;
        }
        if (need.vn_next == 0)
            break;
        address += need.vn_next;
    }
    return versions;
}

// The section headers; empty when the file holds none that fit in it.
std::vector<Elf64_Shdr> sectionHeaders(const DynamicImage& image)
{
    std::vector<Elf64_Shdr> sections;
    if (image.file.size() < sizeof(Elf64_Ehdr))
        return sections;
    Elf64_Ehdr header;
    std::memcpy(&header, image.file.data(), sizeof header);
    if (header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shoff + uint64_t(header.e_shnum) * sizeof(Elf64_Shdr) > image.file.size())
        return sections;
    sections.resize(header.e_shnum);
    std::memcpy(sections.data(), image.file.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    return sections;
}

// The names of the symbols the module defines in its dynamic symbol table, from the section
// headers.
std::vector<std::string> exportedNames(const DynamicImage& image)
{
    std::vector<std::string> names;
    const std::vector<Elf64_Shdr> sections = sectionHeaders(image);
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size() ||
            section.sh_offset + section.sh_size > image.file.size())
            continue;
        const Elf64_Shdr& strings = sections[section.sh_link];
        for (uint64_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.file.data() + section.sh_offset + offset, sizeof symbol);
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size ||
                strings.sh_offset + strings.sh_size > image.file.size())
                continue;
            names.emplace_back(reinterpret_cast<const char*>(image.file.data() + strings.sh_offset + symbol.st_name));
        }
    }
    return names;
}

// The section of that name from the section headers; its type is SHT_NULL when there is none.
Elf64_Shdr sectionNamed(const DynamicImage& image, const std::string& wanted)
{
    Elf64_Shdr found{};
    const std::vector<Elf64_Shdr> sections = sectionHeaders(image);
    if (sections.empty())
        return found;
    Elf64_Ehdr header;
    std::memcpy(&header, image.file.data(), sizeof header);
    if (header.e_shstrndx >= sections.size())
        return found;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_offset + names.sh_size > image.file.size())
        return found;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= names.sh_size)
            continue;
        const char* name = reinterpret_cast<const char*>(image.file.data() + names.sh_offset + section.sh_name);
        if (std::string(name, strnlen(name, names.sh_size - section.sh_name)) == wanted)
            return section;
    }
    return found;
}

TEST(ModuleImage, TheTextStartsOnAPage)
{
    const std::string path = hosttest::modulePath();
    ASSERT_FALSE(path.empty()) << "QUORVEL_TEST_BUILD_DIR is not set";
    const Elf64_Shdr text = sectionNamed(readImage(path), ".text");
    ASSERT_EQ(text.sh_type, uint32_t(SHT_PROGBITS)) << path << " has no text section";
    // Whatever length the read-only data before it has, the functions laid out first begin at
    // the same place in a page.
    EXPECT_EQ(text.sh_addr % 4096, 0u) << std::hex << text.sh_addr;
    EXPECT_GE(text.sh_addralign, 4096u);
}

TEST(ModuleImage, ExportsItsEntryPointsAndNoCxxNames)
{
    const std::string path = hosttest::modulePath();
    ASSERT_FALSE(path.empty()) << "QUORVEL_TEST_BUILD_DIR is not set";
    const DynamicImage image = readImage(path);
    const std::vector<std::string> names = exportedNames(image);
    // What the VST2, VST3 and AAX hosts look up, and the mini game's factory.
    for (const char* entry : {"VSTPluginMain", "GetPluginFactory", "ModuleEntry", "ModuleExit", "ACFGetClassFactory",
                              "createZapfieldInstance"})
        EXPECT_NE(std::find(names.begin(), names.end(), entry), names.end()) << entry;
    // A C++ definition left exported is bound through every loaded library's symbol table at
    // load, and a host's own copy of it could take its place.
    std::string cxxNames;
    for (const std::string& name : names)
        if (name.rfind("_Z", 0) == 0)
            cxxNames += name + "\n";
    EXPECT_TRUE(cxxNames.empty()) << cxxNames;
}

// The libraries the loader maps with the module, from its dynamic table.
std::vector<std::string> neededLibraries(const DynamicImage& image)
{
    std::vector<std::string> libraries;
    const uint64_t stringBytes = image.value(DT_STRSZ);
    const uint8_t* table = image.at(image.value(DT_STRTAB), stringBytes);
    for (const Elf64_Dyn& entry : image.dynamic)
        if (table && entry.d_tag == DT_NEEDED && entry.d_un.d_val < stringBytes)
            libraries.emplace_back(reinterpret_cast<const char*>(table) + entry.d_un.d_val);
    return libraries;
}

TEST(ModuleImage, LinksNoLibraryThatLoadingAndRenderingNeverCall)
{
    const std::string path = hosttest::modulePath();
    ASSERT_FALSE(path.empty()) << "QUORVEL_TEST_BUILD_DIR is not set";
    const std::vector<std::string> needed = neededLibraries(readImage(path));
    // What loading reads with: the settings' XML, the transforms' plans, OpenSSL's start.
    for (const char* library : {"libtinyxml.so.2.6.2", "libfftw3f.so.3", "libssl.so.3", "libc.so.6"})
        EXPECT_NE(std::find(needed.begin(), needed.end(), library), needed.end()) << library;
    // Opened at their first call instead.
    for (const char* library : {"libX11.so.6", "libXcursor.so.1", "libfreetype.so.6", "libpng16.so.16",
                                "libvorbisfile.so.3", "libminizip.so.1", "libGL.so.1", "libGLEW.so.2.2"})
        EXPECT_EQ(std::find(needed.begin(), needed.end(), library), needed.end()) << library;
}

TEST(ModuleImage, RelativeRelocationsArePackedAndTheModuleStillLoads)
{
#ifndef QV_MODULE_PACKS_RELATIVE_RELOCS
    GTEST_SKIP() << "this build's linker or C library cannot pack relative relocations";
#else
    const std::string path = hosttest::modulePath();
    ASSERT_FALSE(path.empty()) << "QUORVEL_TEST_BUILD_DIR is not set";
    const DynamicImage image = readImage(path);
    ASSERT_FALSE(image.dynamic.empty()) << path << " has no dynamic table";

    // The packed table is there and holds something: the vtables alone need thousands of
    // relative relocations.
    ASSERT_TRUE(image.has(DT_RELR));
    EXPECT_EQ(image.value(DT_RELRENT), sizeof(Elf64_Relr));
    EXPECT_GT(image.value(DT_RELRSZ), 0u);

    // None of them is left behind in the 24-byte table.
    const uint64_t relaBytes = image.value(DT_RELASZ);
    const uint8_t* rela = image.at(image.value(DT_RELA), relaBytes);
    ASSERT_TRUE(relaBytes == 0 || rela != nullptr);
    size_t relative = 0;
    for (uint64_t offset = 0; offset + sizeof(Elf64_Rela) <= relaBytes; offset += sizeof(Elf64_Rela)) {
        Elf64_Rela entry;
        std::memcpy(&entry, rela + offset, sizeof entry);
        relative += ELF64_R_TYPE(entry.r_info) == R_X86_64_RELATIVE;
    }
    EXPECT_EQ(relative, 0u);

    // glibc refuses a DT_RELR module that does not ask for this version.
    const std::vector<std::string> versions = neededVersions(image, "libc.so.6");
    EXPECT_NE(std::find(versions.begin(), versions.end(), "GLIBC_ABI_DT_RELR"), versions.end());

    // Loaded with every relocation applied at once, its entry point resolves.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "VSTPluginMain"), nullptr);
    dlclose(handle);
#endif
}

}  // namespace
