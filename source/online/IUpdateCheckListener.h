#pragma once

// Told how an update download goes; called on the downloader's job thread.
class IUpdateCheckListener {
public:
    virtual ~IUpdateCheckListener() = default;
    // Part of the body received, 0 to 1.
    virtual void updateProgress(float fraction) = 0;
    // The body arrived whole and is written to the target file.
    virtual void updateFinished() = 0;
    // No connection, a status other than 2xx (204 included), a receive error, an abort, or a
    // target file that could not be written.
    virtual void updateFailed() = 0;
};
