#pragma once
// Plays one sound file in the background through the desktop's event-sound
// library. Without a sound device it stays silent: no error, no wait, nothing
// on the terminal. Destroying the player stops what it plays.

#include <string>

struct ca_context;

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts the file (a 1251 path) without waiting for its end; false when it
    // cannot be played.
    bool Play(const std::string& path1251);
    void Stop();

private:
    ca_context* context_ = nullptr;
    bool playing_ = false;
};
