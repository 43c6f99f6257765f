#include "platform/foldernames.h"

#include "platform/text1251.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

const QString kHandles = QStringLiteral("/proc/self/fd/");

struct StandIn {
    std::string RealUtf8;
    QString RealShown;
    QString Name;  // "/proc/self/fd/N"; ASCII, so the same in 1251
};

// Handles stay open for the life of the program: the stand-ins may sit in
// any path the program keeps.
struct Registry {
    std::mutex Lock;
    std::vector<StandIn> Folders;
    int Unreachable = 0;
    std::atomic<bool> Any{false};
};

Registry& Folders() {
    static Registry* registry = new Registry;  // used until the very end
    return *registry;
}

bool IsNamePart(QChar c) {
    return c.isLetterOrNumber() || c == '/' || c == '\\' || c == '.' || c == '_' || c == '-';
}

// The stand-in that starts at from in text (its length in length), or null.
const StandIn* StandInAt(const std::vector<StandIn>& folders, const QString& text, qsizetype from,
                         qsizetype& length) {
    if (from > 0 && IsNamePart(text[from - 1])) return nullptr;  // part of a longer name
    qsizetype end = from + kHandles.size();
    if (end < text.size() && text[end] == '-') ++end;
    while (end < text.size() && text[end].isDigit()) ++end;
    const QStringView name = QStringView(text).mid(from, end - from);
    for (const StandIn& folder : folders) {
        if (folder.Name == name) {
            length = end - from;
            return &folder;
        }
    }
    return nullptr;
}

}  // namespace

std::string FolderName1251(const std::string& folderUtf8) {
    if (Holds1251(folderUtf8)) return FromUtf8(folderUtf8);
    Registry& registry = Folders();
    std::unique_lock<std::mutex> guard(registry.Lock);
    // Inside a folder that has a stand-in, the rest may need none.
    const StandIn* within = nullptr;
    for (const StandIn& folder : registry.Folders) {
        if (folder.RealUtf8 == folderUtf8) return folder.Name.toStdString();
        const size_t length = folder.RealUtf8.size();
        const bool inside = folderUtf8.size() > length && folderUtf8[length] == '/' &&
                            folderUtf8.compare(0, length, folder.RealUtf8) == 0;
        if (inside && Holds1251(std::string_view(folderUtf8).substr(length)) &&
            (!within || length > within->RealUtf8.size()))
            within = &folder;
    }
    if (within) {
        const std::string name = within->Name.toStdString();
        const size_t length = within->RealUtf8.size();
        guard.unlock();  // the conversion looks at the stand-ins itself
        return name + FromUtf8(std::string_view(folderUtf8).substr(length));
    }
    // O_PATH: reaching the folder needs no right to read it.
    const int handle = ::open(folderUtf8.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // No handle has a negative number, so nothing lies under such a name.
    const QString name =
        kHandles + (handle >= 0 ? QString::number(handle) : "-" + QString::number(++registry.Unreachable));
    const QString shown = QString::fromUtf8(folderUtf8.data(), qsizetype(folderUtf8.size()));
    registry.Folders.push_back({folderUtf8, shown, name});
    registry.Any.store(true);
    return name.toStdString();
}

QString WithRealFolderNames(const QString& text) {
    Registry& registry = Folders();
    if (!registry.Any.load(std::memory_order_relaxed)) return text;
    qsizetype at = text.indexOf(kHandles);
    if (at < 0) return text;
    const std::lock_guard<std::mutex> guard(registry.Lock);
    QString shown;
    qsizetype copied = 0;
    for (; at >= 0; at = text.indexOf(kHandles, at + 1)) {
        qsizetype length = 0;
        const StandIn* folder = StandInAt(registry.Folders, text, at, length);
        if (!folder) continue;
        shown += QStringView(text).mid(copied, at - copied);
        shown += folder->RealShown;
        copied = at + length;
    }
    if (copied == 0) return text;
    shown += QStringView(text).mid(copied);
    return shown;
}

QString WithFolderStandIns(const QString& path) {
    Registry& registry = Folders();
    if (!registry.Any.load(std::memory_order_relaxed)) return path;
    const std::lock_guard<std::mutex> guard(registry.Lock);
    const StandIn* best = nullptr;
    for (const StandIn& folder : registry.Folders) {
        const qsizetype length = folder.RealShown.size();
        if (!path.startsWith(folder.RealShown) || (path.size() > length && path[length] != '/')) continue;
        if (!best || length > best->RealShown.size()) best = &folder;
    }
    if (!best) return path;
    return best->Name + path.mid(best->RealShown.size());
}
