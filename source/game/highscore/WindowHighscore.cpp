/*
 * Shows two score tables and refills them from a server reply that comes in on another thread.
 * Opening the window sends the request with the window's own address; the callback parses the
 * reply, checks that address against the set of live windows and stores the entries. The next draw
 * moves them into the tables, so the tables themselves are touched by the drawing side alone and
 * need no lock. Where both locks are held, the live-window lock is taken first and the window's
 * own second; keep that order.
 */
#include "source/game/highscore/WindowHighscore.h"

#include <cinttypes>
#include <cstdio>
#include <set>
#include <utility>

#include "source/game/data/GameTexts.h"
#include "source/game/data/NameEntryTables.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/IZapfieldHost.h"

namespace Zapfield {

namespace {

constexpr const char* kPicture = "images/Highscore.png";
constexpr const char* kFlagStrip = "images/flags.png";
// Entries whose list name equals this go to the left table; those with a different name go to the
// right one.
constexpr const char* kFirstList = "alltime";
constexpr const char* kServerNotice = "HIGHSCORE SERVER NOT SET";
constexpr int kServerPort = 80;
constexpr int kRows = 8;
// One unit more than a flag's height, so the flags of neighbouring rows do not touch.
constexpr float kRowPitch = 27.0f;
constexpr float kFlagCellHeight = 26.0f;
constexpr int kTextColor = 1;
constexpr int kNoticeColor = 12;
constexpr int kHeadingSize = 26;
constexpr int kRowSize = 20;
constexpr int kNoticeSize = 16;
constexpr float kOpaque = 255.0f;
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 1;
constexpr int kAlignRight = 2;

// The windows a reply may still reach; a callback finds its window here or drops the reply.
std::mutex& liveWindowsLock()
{
    // Created on first use, so it is ready for the first window whatever the order in which static
    // objects are initialised.
    static std::mutex lock;
    return lock;
}

std::set<WindowHighscore*>& liveWindows()
{
    static std::set<WindowHighscore*> windows;
    return windows;
}

HighscoreEntry placeholder()
{
    HighscoreEntry entry;
    entry.name = "---";
    return entry;
}

}  // namespace

WindowHighscore::WindowHighscore() : hasNewData(false), flags(nullptr)
{
    std::lock_guard<std::mutex> guard(liveWindowsLock());
    liveWindows().insert(this);
}

WindowHighscore::~WindowHighscore()
{
    {
        // Waits while a callback is inside store, since the callback holds this lock until it is
        // done. The window therefore cannot go away in the middle of a store. The lock is released
        // before the bitmap is freed.
        std::lock_guard<std::mutex> guard(liveWindowsLock());
        liveWindows().erase(this);
    }
    if (flags && host)
        host->freeBitmap(flags);
}

void WindowHighscore::init(IZapfieldHost* newHost)
{
    setHost(newHost);
    if (host) {
        background = host->loadBitmap(kPicture);
        flags = host->loadBitmap(kFlagStrip);
    }
    // Filled even without a host, so the tables have rows to show until a reply replaces them.
    allTime.assign(kRows, placeholder());
    weekly.assign(kRows, placeholder());
}

void WindowHighscore::onOpen()
{
    if (!host || highscoreHost.empty())
        return;
    const std::string path = highscoreGetScorePath();
    // The window is handed over as a bare pointer that does not keep it alive; onScoresReceived
    // looks it up before using it.
    host->httpRequest(highscoreHost.c_str(), kServerPort, path.c_str(), &WindowHighscore::onScoresReceived, this);
}

void WindowHighscore::onScoresReceived(void* user, int, const char* data, int length)
{
    if (!user)
        return;
    // Parsed before the window is looked up: it touches nothing of the window.
    std::vector<HighscoreEntry> entries = HighscoreCodec().parseScores(data, length);
    std::lock_guard<std::mutex> guard(liveWindowsLock());
    // The pointer serves as a mere search key here and is followed only after it is found in the
    // set.
    const auto found = liveWindows().find(static_cast<WindowHighscore*>(user));
    if (found != liveWindows().end())
        (*found)->store(std::move(entries));
}

void WindowHighscore::store(std::vector<HighscoreEntry> entries)
{
    std::lock_guard<std::mutex> guard(receivedLock_);
    // If two replies come in between two draws, the later one replaces the earlier. An empty list
    // also counts as new data and clears both tables at the next draw.
    received = std::move(entries);
    hasNewData = true;
}

void WindowHighscore::takeReceived()
{
    std::vector<HighscoreEntry> taken;
    {
        std::lock_guard<std::mutex> guard(receivedLock_);
        if (!hasNewData)
            return;
        hasNewData = false;
        // Swapping keeps the lock short: the entries are sorted into the tables after it is
        // released, and received is left empty for the next reply.
        taken.swap(received);
    }
    allTime.clear();
    weekly.clear();
    // The list name is compared before the entry is moved from, and the reply's order is kept
    // within each table.
    for (HighscoreEntry& entry : taken)
        (entry.list == kFirstList ? allTime : weekly).push_back(std::move(entry));
}

void WindowHighscore::draw(IDrawCallback* callback, int ms)
{
    takeReceived();
    StartScreenWindow::draw(callback, ms);
    if (!visible)
        return;
    drawBackground(callback);
    // This colour holds for the headings and all rows, as drawTable sets neither colour nor font.
    callback->setFontColor(palette[kTextColor]);
    callback->setFont(gameFont, kHeadingSize, 0);
    callback->drawString("ALL TIME", CRect{0, 76, 389, 102}, kAlignCentre);
    callback->drawString("WEEKLY", CRect{389, 76, 778, 102}, kAlignCentre);
    callback->setFont(gameFont, kRowSize, 0);
    drawTable(callback, allTime, 16, 120);
    // The right half begins at 389, so its table starts at 16 + 389 = 405.
    drawTable(callback, weekly, 405, 120);
    // Comes after the tables because it changes the colour and font they are drawn with.
    if (highscoreHost.empty())
        drawServerNotice(callback);
    core2D::Object2D::draw(callback, ms);
}

// Below the tables, so that the placeholder rows stay readable.
void WindowHighscore::drawServerNotice(IDrawCallback* callback)
{
    callback->setFontColor(palette[kNoticeColor]);
    callback->setFont(gameFont, kNoticeSize, 0);
    // The last row starts at 120 + 7 * 27 = 309 and its flag ends 23 lower, at 332, just where
    // this area begins.
    callback->drawString(kServerNotice, CRect{0, 332, 779, 348}, kAlignCentre);
}

void WindowHighscore::drawTable(IDrawCallback* callback, const std::vector<HighscoreEntry>& list, int x, int y)
{
    const float left = float(x);
    for (int i = 0; i < kRows; ++i) {
        const float top = float(y) + kRowPitch * float(i);
        char text[32];
        std::snprintf(text, sizeof text, "%d.", i + 1);
        callback->drawString(text, CRect{left, top, left + 40, top + 20}, kAlignLeft);
        const CRect nameArea{left + 60, top, left + 220, top + 20};
        const CRect scoreArea{left + 230, top, left + 350, top + 20};
        // A short list is padded to eight rows, and entries beyond the eighth are not drawn.
        if (size_t(i) >= list.size()) {
            callback->drawString("-----", nameArea, kAlignLeft);
            callback->drawString("0", scoreArea, kAlignRight);
            continue;
        }
        const HighscoreEntry& entry = list[size_t(i)];
        if (flags) {
            // The strip holds one cell per country from top to bottom: index 3 starts at 3 * 26 =
            // 78. The target area, from top - 3 to top + 23, is exactly one cell high.
            const CPoint cell{0.0f, kFlagCellHeight * float(flagIndex(entry.country))};
            callback->drawBitmap(flags, CRect{left + 25, top - 3, left + 49, top + 23}, cell, kOpaque);
        }
        callback->drawString(entry.name.c_str(), nameArea, kAlignLeft);
        // The longest 64-bit score takes 20 characters, so it fits the 32-byte buffer.
        std::snprintf(text, sizeof text, "%" PRId64, entry.score);
        callback->drawString(text, scoreArea, kAlignRight);
    }
}

int WindowHighscore::flagIndex(const std::string& country)
{
    // The match is exact, including case, and the first hit wins.
    for (int i = 0; i < kCountryCount; ++i)
        if (countryNames[i] == country)
            return i;
    return 0;
}

}  // namespace Zapfield
