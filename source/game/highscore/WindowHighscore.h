#pragma once

// The title screen's high-score window: the all-time and the weekly table side by side, eight
// rows each of rank, flag, name and score. Each opening asks the server for the tables; the
// reply arrives on the request's worker thread and is moved into the tables at the next draw.

#include <mutex>
#include <vector>

#include "source/game/highscore/HighscoreCodec.h"
#include "source/game/highscore/HighscoreEntry.h"
#include "source/game/objects/StartScreenWindow.h"

namespace Zapfield {

class WindowHighscore : public StartScreenWindow {
public:
    WindowHighscore();
    // Leaves the live windows first, so that a reply arriving later is dropped.
    ~WindowHighscore() override;

    // Once: the host, both pictures and eight placeholder rows per table.
    void init(IZapfieldHost* newHost);
    // Sends the getScore request; nothing without a server setting.
    void onOpen() override;
    // A request in flight is not cancelled.
    void onClose() override {}

    // The request's callback, on its worker thread; user is the window that asked. A window
    // that no longer lives is not touched.
    static void onScoresReceived(void* user, int status, const char* data, int length);
    // Moves a reply that arrived into the tables.
    void takeReceived();

    // Takes a reply even while closed; draws only while open.
    void draw(IDrawCallback* callback, int ms) override;
    void drawTable(IDrawCallback* callback, const std::vector<HighscoreEntry>& list, int x, int y);
    // The country's cell in the flag strip: its index in the country list, 0 for any other.
    static int flagIndex(const std::string& country);

    // The title screen's name.
    void prepare(IZapfieldHost* newHost) { init(newHost); }

    std::vector<HighscoreEntry> received;
    bool hasNewData;
    std::vector<HighscoreEntry> allTime;
    std::vector<HighscoreEntry> weekly;
    HighscoreCodec codec;
    CBitmap* flags;

private:
    void store(std::vector<HighscoreEntry> entries);
    void drawServerNotice(IDrawCallback* callback);

    // Over received and hasNewData, which the worker thread writes.
    std::mutex receivedLock_;
};

}  // namespace Zapfield
