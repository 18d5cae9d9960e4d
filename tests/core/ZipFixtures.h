#pragma once

// Zip fixtures for the file-object tests, written by independent writers: minizip's zip writer
// (stored, deflated, encrypted entries, chosen names, a wrong checksum) and the zip tool (folder
// entries, and data descriptors when it writes into a pipe).

#include <minizip/zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace ziptest {

struct Entry {
    std::string name;
    std::string data;
    bool deflate = true;
    bool wrongChecksum = false;     // the archive records a checksum the data does not have
    const char* password = nullptr;  // encrypts the entry
};

inline std::string rawDeflate(const std::string& data)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline uint32_t checksum(const std::string& data)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Writes the entries, in order, to a new archive at path.
inline void writeZip(const std::string& path, const std::vector<Entry>& entries)
{
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr) << path;
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        const int method = entry.deflate ? Z_DEFLATED : 0;
        if (entry.wrongChecksum) {
            const std::string raw = entry.deflate ? rawDeflate(entry.data) : entry.data;
            ASSERT_EQ(zipOpenNewFileInZip2(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                           9, 1),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(archive, raw.data(), static_cast<unsigned>(raw.size())), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZipRaw(archive, entry.data.size(), checksum(entry.data) ^ 0x5a5a5a5au), ZIP_OK);
            continue;
        }
        ASSERT_EQ(zipOpenNewFileInZip3(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       entry.deflate ? 9 : 0, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, entry.password,
                                       checksum(entry.data)),
                  ZIP_OK);
        if (!entry.data.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(archive, entry.data.data(), static_cast<unsigned>(entry.data.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

// Runs the zip tool in the folder; with intoPipe its archive goes to its standard output, which
// is a pipe, so it cannot seek back and writes a data descriptor behind each entry. Returns the
// archive bytes (intoPipe) or an empty text, and the exit status.
inline std::string runZipTool(const std::string& folder, const std::vector<std::string>& arguments, bool intoPipe,
                              int& status)
{
    std::vector<std::string> words = {"zip", "-q", "-X"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const testsupport::ProgramRun run = testsupport::runProgram(words, folder);
    status = run.status;
    return intoPipe ? run.output : std::string();
}

}  // namespace ziptest
