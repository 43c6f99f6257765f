#include "lib/librarystartup.h"

#include "lib/fotoautor.h"
#include "platform/application.h"
#include "platform/hints.h"
#include "platform/random.h"

#include <memory>

namespace {
constexpr int kHintHidePause = 1000000;   // ms: hints stay up while the mouse rests
constexpr uint32_t kFailCriticalErrors = 1;

// The key watcher lives for the whole run; its timer belongs to the
// application and goes with it.
std::unique_ptr<tFotoAutor>& Watcher() {
    static std::unique_ptr<tFotoAutor> watcher;
    return watcher;
}
}  // namespace

void RunLibraryStartup() {
    Application::SetHintHidePause(kHintHidePause);
    InstallHintHidePause();
    SeedRandomFromClock();
    Application::SetErrorMode(kFailCriticalErrors);
    Watcher() = tFotoAutor::CreateWatcher();
}

tFotoAutor* LibraryKeyWatcher() { return Watcher().get(); }
