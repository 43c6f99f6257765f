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
    bool Open;     // a handle stands behind the name
};

// The folder's name as the system knows it now: a held folder may have been
// renamed since. Its old name when it is gone.
QString CurrentName(const StandIn& folder) {
    if (!folder.Open) return folder.RealShown;
    char buffer[4096];
    const std::string handle = folder.Name.toStdString();
    const ssize_t length = ::readlink(handle.c_str(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer || buffer[0] != '/') return folder.RealShown;
    const std::string_view name(buffer, size_t(length));
    if (name.size() > 10 && name.substr(name.size() - 10) == " (deleted)") return folder.RealShown;
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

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

// A new stand-in for the folder; called with the registry locked.
std::string NewStandIn(Registry& registry, const std::string& folderUtf8) {
    // O_PATH: reaching the folder needs no right to read it.
    const int handle = ::open(folderUtf8.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // No handle has a negative number, so nothing lies under such a name.
    const QString name =
        kHandles + (handle >= 0 ? QString::number(handle) : "-" + QString::number(++registry.Unreachable));
    const QString shown = QString::fromUtf8(folderUtf8.data(), qsizetype(folderUtf8.size()));
    registry.Folders.push_back({folderUtf8, shown, name, handle >= 0});
    registry.Any.store(true);
    return name.toStdString();
}

}  // namespace

std::string HeldFolderName1251(const std::string& folderUtf8) {
    Registry& registry = Folders();
    const std::lock_guard<std::mutex> guard(registry.Lock);
    for (const StandIn& folder : registry.Folders)
        if (folder.RealUtf8 == folderUtf8 && folder.Open) return folder.Name.toStdString();
    return NewStandIn(registry, folderUtf8);
}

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
    if (within)
        return within->Name.toStdString() + FromUtf8(std::string_view(folderUtf8).substr(within->RealUtf8.size()));
    return NewStandIn(registry, folderUtf8);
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
        shown += CurrentName(*folder);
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
    // A held folder may be known by a newer name than the one it was held by.
    const StandIn* best = nullptr;
    qsizetype bestLength = 0;
    for (const StandIn& folder : registry.Folders) {
        for (const QString& real : {folder.RealShown, CurrentName(folder)}) {
            const qsizetype length = real.size();
            if (!path.startsWith(real) || (path.size() > length && path[length] != '/')) continue;
            if (!best || length > bestLength) {
                best = &folder;
                bestLength = length;
            }
        }
    }
    if (!best) return path;
    return best->Name + path.mid(bestLength);
}
