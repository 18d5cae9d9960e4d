#include "source/online/CDownloadManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CORE/HttpClient.h"
#include "CORE/TickCount.h"
#include "source/online/WwwClient.h"
#include "support/DownloadTestSupport.h"
#include "support/RangeServer.h"
#include "support/RunProgram.h"
#include "support/TestCertificateAuthority.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using BManager::www::statistic_info_t;
using testsupport::CompletionSignal;
using testsupport::downloadPattern;
using testsupport::fileText;

constexpr uint64_t kContentPiece = 2097152;
// The ids the main page uses, four characters read as a number.
constexpr uint64_t kInstallerId = 0x696E7374;  // "inst"
constexpr uint64_t kManualId = 0x6D616E6C;     // "manl"
// Waits short enough for tests; the back-off still doubles.
constexpr Core::http::DownloadPauses kQuickPauses{1, 2, 8};

// Progress reports as the worker delivered them.
struct ProgressLog {
    struct Report {
        float fraction;
        statistic_info_t statistics;
    };
    std::mutex mutex;
    std::vector<Report> reports;

    BManager::www::CDownloadManager::ProgressCallback callback()
    {
        return [this](float fraction, const statistic_info_t* statistics) {
            std::lock_guard<std::mutex> hold(mutex);
            reports.push_back({fraction, statistics ? *statistics : statistic_info_t{0, 0}});
        };
    }
};

std::atomic<uint32_t> contentTick{0};
// Each reading moves the clock on by 7 ms.
uint32_t steppingContentTick() { return contentTick.fetch_add(7) + 7; }

class ContentDownloadManagerTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::makeTemporaryFolder("content-download"); }
    void TearDown() override
    {
        Merra::installTickCountSource(nullptr);
        Core::http::setTrustedCertificates("");
        fs::remove_all(folder);
    }

    std::vector<uint8_t> head(const std::string& bytes, size_t count) const
    {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    }

    fs::path folder;
    testsupport::RangeServer server;
};

TEST_F(ContentDownloadManagerTest, FreshDownloadAsksForTwoMegabytePiecesAndRenamesAfterAPause)
{
    const std::string bytes = downloadPattern(5000000);
    server.serve("/content/pack.zip", bytes);
    CompletionSignal done;
    const fs::path final = folder / "pack.zip";
    std::atomic<bool> renamedBeforeCompletion{false};
    std::chrono::system_clock::time_point completedAt;
    {
        BManager::www::CDownloadManager manager;
        ASSERT_TRUE(manager.append_download(
            kInstallerId, server.url("/content/pack.zip"), folder.string(), nullptr,
            [&, signal = done.callback()] {
                completedAt = std::chrono::system_clock::now();
                renamedBeforeCompletion = fs::exists(final) && !fs::exists(folder / "pack.zip.download");
                signal();
            }));
        ASSERT_TRUE(done.wait());
    }
    const std::vector<std::string> expected{"bytes=0-1", "bytes=2-2097153", "bytes=2097154-4194305",
                                            "bytes=4194306-6291457"};
    EXPECT_EQ(server.ranges(), expected);
    EXPECT_EQ(done.calls(), 1);
    EXPECT_TRUE(renamedBeforeCompletion);
    EXPECT_TRUE(fileText(final) == bytes);
    // The last write set the file's time; the rename keeps it.
    const auto lastWrite = std::chrono::file_clock::to_sys(fs::last_write_time(final));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(completedAt - lastWrite).count(), 1000);
}

TEST_F(ContentDownloadManagerTest, ProgressCarriesBytesAndTicksSinceThePreviousReport)
{
    const std::string bytes = downloadPattern(kContentPiece + 2 + 40000);
    server.serve("/p.bin", bytes);
    contentTick = 1000;
    Merra::installTickCountSource(steppingContentTick);
    ProgressLog progress;
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(3, server.url("/p.bin"), folder.string(), progress.callback(), done.callback()));
        ASSERT_TRUE(done.wait());
    }
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.front().statistics.milliseconds, 1007u);
    uint64_t reportedBytes = 0;
    for (size_t i = 0; i < progress.reports.size(); ++i) {
        const ProgressLog::Report& report = progress.reports[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::isfinite(report.fraction));
        EXPECT_GT(report.fraction, 0.0f);
        EXPECT_LE(report.fraction, 1.0f);
        if (i > 0) {
            EXPECT_EQ(report.statistics.milliseconds, 7u);
        }
        reportedBytes += report.statistics.bytes;
    }
    // The probe's two bytes came while the size was unknown and were not reported; every later
    // byte is counted in exactly one report.
    EXPECT_EQ(reportedBytes, bytes.size() - 2);
    EXPECT_FLOAT_EQ(progress.reports.back().fraction, 1.0f);
}

TEST_F(ContentDownloadManagerTest, PartFileIsContinuedFromItsSize)
{
    const std::string bytes = downloadPattern(6000);
    server.serve("/pack.zip", bytes);
    testsupport::writeFileBytes(folder / "pack.zip.download", head(bytes, 1000));
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(1, server.url("/pack.zip"), folder.string(), nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=1000-2098151"});
    EXPECT_TRUE(fileText(folder / "pack.zip") == bytes);
}

TEST_F(ContentDownloadManagerTest, UnavailableRepeatsTheSameRange)
{
    const std::string bytes = downloadPattern(3000);
    server.serve("/u.bin", bytes);
    server.answer_status(503, 1, 3);
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(1, server.url("/u.bin"), folder.string(), nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    const std::vector<std::string> expected{"bytes=0-1", "bytes=2-2097153", "bytes=2-2097153", "bytes=2-2097153",
                                            "bytes=2-2097153"};
    EXPECT_EQ(server.ranges(), expected);
    EXPECT_TRUE(fileText(folder / "u.bin") == bytes);
}

TEST_F(ContentDownloadManagerTest, PartFileNameIsDecodedButTheFolderIsNot)
{
    struct Row {
        const char* folder;
        const char* url;
        const char* name;
        const char* part_file;
    };
    const Row rows[] = {
        {"dl", "http://h/a/My%20Pack.zip", "", "dl/My Pack.zip.download"},
        {"dl+x%41", "http://h/My%20Pack.zip", "", "dl+x%41/My Pack.zip.download"},
        {"dl/", "http://h/x.zip", "", "dl/x.zip.download"},
        {"dl\\", "http://h/x.zip", "", "dl\\x.zip.download"},
        {"", "http://h/x.zip", "", "x.zip.download"},
        {"dl", "http://h/x.zip", "Given%20Name.zip", "dl/Given Name.zip.download"},
        {"dl", "http://h/x.zip?v=2", "", "dl/x.zip?v=2.download"},
        {"dl", "http://h/a/..%2F..%2Fevil.zip", "", "dl/evil.zip.download"},
        {"dl", "http://h/a/..%5C..%5Cevil.zip", "", "dl/evil.zip.download"},
        {"dl", "http://h/a/cut%00.exe", "", "dl/cut.download"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(BManager::www::CDownloadManager::part_file_path(row.folder, row.url, row.name), row.part_file);
    }
}

TEST_F(ContentDownloadManagerTest, DecodedNameLandsInACreatedFolder)
{
    const std::string bytes = downloadPattern(2500);
    // The server sees the decoded path.
    server.serve("/files/My Pack.zip", bytes);
    const fs::path target = folder / "dl+x%41" / "sub";
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download_with_new_name(1, server.url("/files/My%20Pack.zip"), target.string() + "/", "",
                                                          nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    EXPECT_TRUE(fileText(target / "My Pack.zip") == bytes);
    EXPECT_FALSE(fs::exists(folder / "dl+xA"));
}

TEST_F(ContentDownloadManagerTest, UrlPathKeepsTheQuery)
{
    EXPECT_EQ(BManager::www::get_url_path("https://h:8443/a/b.zip?x=1"), "/a/b.zip?x=1");
    EXPECT_EQ(BManager::www::get_url_path("http://h/a"), "/a");
    EXPECT_EQ(BManager::www::create_client("mailto:x@h"), nullptr);
}

TEST_F(ContentDownloadManagerTest, ListedIdIsRefusedAndUrlsWithoutHttpStartNothing)
{
    const std::string bytes = downloadPattern(400);
    server.serve("/a.bin", bytes);
    server.hold_request(0);
    CompletionSignal first;
    CompletionSignal refused;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(kManualId, server.url("/a.bin"), folder.string(), nullptr, first.callback()));
        ASSERT_TRUE(server.wait_until_held());
        EXPECT_FALSE(manager.append_download(kManualId, server.url("/b.bin"), folder.string(), nullptr, refused.callback()));
        EXPECT_FALSE(manager.append_download(9, "ftp://127.0.0.1/a.bin", folder.string(), nullptr, refused.callback()));
        server.release();
        ASSERT_TRUE(first.wait());
    }
    EXPECT_EQ(refused.calls(), 0);
    EXPECT_TRUE(fileText(folder / "a.bin") == bytes);
    EXPECT_FALSE(fs::exists(folder / "b.bin.download"));
}

// Each row ends without a completion call and without a final file.
TEST_F(ContentDownloadManagerTest, FailuresEndWithoutCompletionAndKeepThePartFile)
{
    struct Row {
        const char* name;
        size_t part_bytes;        // kept in the part file beforehand
        int status;               // forced from request status_from on
        size_t status_from;
        uint64_t claimed_416;     // size a 416 names, 0 for the true one
        size_t long_request;      // this request's body is one byte too long (0: none)
        size_t empty_request;     // this request's 206 carries no byte (0: none)
        bool folder_in_place;
        size_t requests;          // the server sees these
    };
    const std::string bytes = downloadPattern(5000);
    const Row rows[] = {
        {"refused probe", 0, 404, 0, 0, 0, 0, false, 1},
        {"unavailable before the size is known", 0, 503, 0, 0, 0, 0, false, 1},
        {"refused piece after the probe", 0, 404, 1, 0, 0, 0, false, 2},
        {"416 naming another size", 5000, 0, 0, 4999, 0, 0, false, 1},
        {"body longer than the range", 0, 0, 0, 0, 1, 0, false, 2},
        {"empty piece that would be asked for again and again", 0, 0, 0, 0, 0, 1, false, 2},
        {"folder in the part file's place", 0, 0, 0, 0, 0, 0, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path rowFolder = folder / std::to_string(&row - rows);
        fs::create_directories(rowFolder);
        testsupport::RangeServer rowServer;
        rowServer.serve("/f.bin", bytes);
        if (row.status)
            rowServer.answer_status(row.status, row.status_from, 100);
        if (row.claimed_416)
            rowServer.claim_size_on_416(row.claimed_416);
        if (row.long_request)
            rowServer.lengthen_request(row.long_request);
        if (row.empty_request)
            rowServer.empty_request(row.empty_request);
        if (row.part_bytes)
            testsupport::writeFileBytes(rowFolder / "f.bin.download", head(bytes, row.part_bytes));
        if (row.folder_in_place)
            fs::create_directories(rowFolder / "f.bin.download");
        CompletionSignal done;
        {
            BManager::www::CDownloadManager manager;
            manager.set_pauses(kQuickPauses);
            ASSERT_TRUE(manager.append_download(1, rowServer.url("/f.bin"), rowFolder.string(), nullptr, done.callback()));
            ASSERT_TRUE(rowServer.wait_for_requests(row.requests));
        }
        EXPECT_EQ(done.calls(), 0);
        EXPECT_FALSE(fs::exists(rowFolder / "f.bin"));
        EXPECT_EQ(rowServer.ranges().size(), row.requests);
        if (row.part_bytes) {
            EXPECT_EQ(fs::file_size(rowFolder / "f.bin.download"), row.part_bytes);
        }
        if (row.long_request || row.empty_request) {
            // Only the probe's two bytes were placed.
            EXPECT_EQ(fs::file_size(rowFolder / "f.bin.download"), 2u);
        }
    }
}

TEST_F(ContentDownloadManagerTest, RefusedRangeCompletesOnlyAPartFileOfTheNamedSize)
{
    const std::string bytes = downloadPattern(5000);
    server.serve("/f.bin", bytes);
    testsupport::writeFileBytes(folder / "f.bin.download", head(bytes, bytes.size()));
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(1, server.url("/f.bin"), folder.string(), nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=5000-2102151"});
    EXPECT_TRUE(fileText(folder / "f.bin") == bytes);
}

TEST_F(ContentDownloadManagerTest, ConnectionClosedMidPieceLeavesAPartFileTheNextAddResumes)
{
    const std::string bytes = downloadPattern(kContentPiece + 2 + 700);
    server.serve("/r.bin", bytes);
    server.cut_request(2);
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(1, server.url("/r.bin"), folder.string(), nullptr, done.callback()));
        ASSERT_TRUE(server.wait_for_requests(3));
    }
    EXPECT_EQ(done.calls(), 0);
    EXPECT_EQ(fs::file_size(folder / "r.bin.download"), kContentPiece + 2);
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(1, server.url("/r.bin"), folder.string(), nullptr, done.callback()));
        ASSERT_TRUE(done.wait());
    }
    const std::vector<std::string> expected{"bytes=0-1", "bytes=2-2097153", "bytes=2097154-4194305",
                                            "bytes=2097154-4194305"};
    EXPECT_EQ(server.ranges(), expected);
    EXPECT_EQ(done.calls(), 1);
    EXPECT_TRUE(fileText(folder / "r.bin") == bytes);
}

// A file-size limit makes the part file's write come up short; the process that has the limit
// reports through its exit code: 0 when nothing completed and the part file stayed short. That
// process is this test program started afresh: a child forked from a process with running threads
// can inherit a sanitizer lock another thread held and hang at its first allocation.
constexpr const char* kShortWriteFolderVariable = "QUORVEL_TEST_SHORT_WRITE_FOLDER";

int downloadUnderFileSizeLimit(const fs::path& into)
{
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    testsupport::RangeServer server;
    server.serve("/big.bin", downloadPattern(5000));
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        if (!manager.append_download(1, server.url("/big.bin"), into.string(), nullptr, done.callback()))
            return 10;
        if (!server.wait_for_requests(2))
            return 11;
    }
    if (done.calls() != 0)
        return 12;
    if (fs::exists(into / "big.bin"))
        return 13;
    if (server.ranges().size() != 2)
        return 14;
    if (fs::file_size(into / "big.bin.download") > 1000)
        return 15;
    return 0;
}

TEST_F(ContentDownloadManagerTest, ShortWriteEndsWithoutCompletion)
{
    if (const char* into = std::getenv(kShortWriteFolderVariable))
        _exit(downloadUnderFileSizeLimit(into));

    setenv(kShortWriteFolderVariable, folder.c_str(), 1);
    const testsupport::ProgramRun run = testsupport::runProgram(
        {"/proc/self/exe", "--gtest_filter=ContentDownloadManagerTest.ShortWriteEndsWithoutCompletion"});
    unsetenv(kShortWriteFolderVariable);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(fs::file_size(folder / "big.bin.download"), 1000u);
}

class ContentDownloadTlsTest : public ContentDownloadManagerTest {
protected:
    void SetUp() override
    {
        ContentDownloadManagerTest::SetUp();
        certificates = std::make_unique<testsupport::TestCertificateAuthority>(folder);
    }
    std::unique_ptr<testsupport::TestCertificateAuthority> certificates;
};

TEST_F(ContentDownloadTlsTest, OnlyACertificateOfATrustedAuthorityForTheHostDownloads)
{
    struct Row {
        const char* name;
        const testsupport::CertificateFiles& (testsupport::TestCertificateAuthority::*certificate)() const;
        bool trust_test_authority;
        bool completes;
    };
    const Row rows[] = {
        {"trusted authority, right host", &testsupport::TestCertificateAuthority::loopback, true, true},
        {"trusted authority, other host", &testsupport::TestCertificateAuthority::other_host, true, false},
        {"self-signed", &testsupport::TestCertificateAuthority::self_signed, true, false},
        {"authority not trusted", &testsupport::TestCertificateAuthority::loopback, false, false},
    };
    const std::string bytes = downloadPattern(3000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path rowFolder = folder / std::to_string(&row - rows);
        Core::http::setTrustedCertificates(row.trust_test_authority ? certificates->ca_file() : "");
        testsupport::RangeServer tlsServer((*certificates.*row.certificate)());
        tlsServer.serve("/s.bin", bytes);
        CompletionSignal done;
        {
            BManager::www::CDownloadManager manager;
            manager.set_pauses(kQuickPauses);
            ASSERT_TRUE(manager.append_download(1, tlsServer.url("/s.bin"), rowFolder.string(), nullptr, done.callback()));
            if (row.completes) {
                ASSERT_TRUE(done.wait());
            }
        }
        EXPECT_EQ(done.calls(), row.completes ? 1 : 0);
        if (row.completes) {
            EXPECT_TRUE(fileText(rowFolder / "s.bin") == bytes);
        } else {
            // The handshake failed: no request reached the server and nothing was written.
            EXPECT_TRUE(tlsServer.ranges().empty());
            EXPECT_FALSE(fs::exists(rowFolder));
        }
    }
}

TEST_F(ContentDownloadTlsTest, SecureRedirectGoesOnUnderTheSameIdPartFileAndCallbacks)
{
    Core::http::setTrustedCertificates(certificates->ca_file());
    testsupport::RangeServer tlsServer(certificates->loopback());
    const std::string bytes = downloadPattern(kContentPiece + 2 + 900);
    tlsServer.serve("/new/other.zip", bytes);
    tlsServer.redirect("/old/pack.zip", tlsServer.url("/new/other.zip"));
    tlsServer.hold_request(2);
    ProgressLog progress;
    CompletionSignal done;
    CompletionSignal refused;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(77, tlsServer.url("/old/pack.zip"), folder.string(), progress.callback(),
                                            done.callback()));
        ASSERT_TRUE(tlsServer.wait_until_held());
        // The redirected download holds the id.
        EXPECT_FALSE(manager.append_download(77, tlsServer.url("/new/other.zip"), folder.string(), nullptr,
                                             refused.callback()));
        tlsServer.release();
        ASSERT_TRUE(done.wait());
    }
    EXPECT_EQ(done.calls(), 1);
    EXPECT_EQ(refused.calls(), 0);
    EXPECT_FALSE(progress.reports.empty());
    EXPECT_TRUE(fileText(folder / "pack.zip") == bytes);
    EXPECT_FALSE(fs::exists(folder / "other.zip"));
    const std::vector<std::string> expected{"bytes=0-1", "bytes=0-1", "bytes=2-2097153", "bytes=2097154-4194305"};
    EXPECT_EQ(tlsServer.ranges(), expected);
}

TEST_F(ContentDownloadTlsTest, RedirectFromHttpsToPlainHttpEndsWithoutCompletion)
{
    Core::http::setTrustedCertificates(certificates->ca_file());
    testsupport::RangeServer tlsServer(certificates->loopback());
    server.serve("/plain.zip", downloadPattern(1000));
    tlsServer.redirect("/pack.zip", server.url("/plain.zip"));
    CompletionSignal done;
    {
        BManager::www::CDownloadManager manager;
        manager.set_pauses(kQuickPauses);
        ASSERT_TRUE(manager.append_download(1, tlsServer.url("/pack.zip"), folder.string(), nullptr, done.callback()));
        // The id comes free once the redirected download has ended; polled in 1 ms steps.
        tlsServer.serve("/after.bin", downloadPattern(100));
        CompletionSignal after;
        bool idFree = false;
        for (int attempt = 0; attempt < 10000 && !idFree; ++attempt) {
            idFree = manager.append_download(1, tlsServer.url("/after.bin"), (folder / "after").string(), nullptr,
                                             after.callback());
            if (!idFree)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(idFree);
        ASSERT_TRUE(after.wait());
    }
    EXPECT_EQ(done.calls(), 0);
    EXPECT_TRUE(server.ranges().empty());
    EXPECT_FALSE(fs::exists(folder / "pack.zip"));
    EXPECT_FALSE(fs::exists(folder / "plain.zip"));
}

}  // namespace
