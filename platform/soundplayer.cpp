#include "platform/soundplayer.h"

#include "platform/text1251.h"

#include <canberra.h>
#include <dlfcn.h>

namespace {
constexpr uint32_t kSoundId = 1;

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The sound library's ALSA back end reports a missing card straight to the
// terminal; the program wants silence there, so ALSA's error printer is
// replaced once, in whichever libasound the process loads.
void SilenceAlsaOnce() {
    static const bool done = [] {
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            using SetHandler = int (*)(Handler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
        }
        return true;
    }();
    (void)done;
}
}  // namespace

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    Stop();
    if (context_) ca_context_destroy(context_);
}

bool SoundPlayer::Play(const std::string& path1251) {
    SilenceAlsaOnce();
    Stop();
    if (!context_ && ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    const std::string path = ToUtf8(path1251);
    // A file played once is not worth the sound server's sample cache.
    const int result = ca_context_play(context_, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(),
                                       CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
    playing_ = result == CA_SUCCESS;
    return playing_;
}

void SoundPlayer::Stop() {
    if (context_ && playing_) ca_context_cancel(context_, kSoundId);
    playing_ = false;
}
