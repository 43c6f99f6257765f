#include "lib/librarystartup.h"

#include "platform/application.h"
#include "platform/random.h"

namespace {
constexpr int kHintHidePause = 1000000;   // ms: hints stay up while the mouse rests
constexpr uint32_t kFailCriticalErrors = 1;
}  // namespace

void RunLibraryStartup() {
    Application::SetHintHidePause(kHintHidePause);
    SeedRandomFromClock();
    Application::SetErrorMode(kFailCriticalErrors);
}
