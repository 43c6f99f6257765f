/*
 * Loads a map for a command-line run and closes the run with its messages and exit status.
 * ReadCommandMap collects unread pictures in Troubles without saying them; the run may append its
 * own, and EndCommandRun then sorts and reports them together.
 */
#include "export/commandmap.h"

#include "export/commandtexts.h"
#include "export/exportcommand.h"
#include "export/exportmap.h"
#include "map/readproblem.h"

#include <algorithm>

std::optional<CommandMap> ReadCommandMap(const std::string& typedUtf8, const SayLine& say,
                                         const std::string& madeFromWhatWasRead, const std::string& nothingWritten) {
    CommandMap map{ReadMapToExport(typedUtf8), {}, {}, false};
    const MapFile& file = map.File;
    // Handled before the other problems because it has its own message, with the name as typed.
    if (file.How() == TextListRead::Missing) {
        say("нет такой карты: " + typedUtf8 + " (" + Shown(file.Path()) + ")");
        return std::nullopt;
    }
    if (const std::optional<ReadProblem> problem = ProblemOf(file.How())) {
        if (!ReadInPart(*problem)) {
            say("не удалось прочитать карту " + Shown(file.Path()) + ": " + CauseText(*problem));
            return std::nullopt;
        }
        say("карта " + Shown(file.Path()) + " прочитана не полностью: " + CauseText(*problem) + "; " +
            madeFromWhatWasRead);
        map.ReadInPart = true;
    }
    map.Pictures = PlaceMapPictures(file.Lines());
    if (map.Pictures.Bad) {
        say("строка " + std::to_string(map.Pictures.Bad->Line + 1) + " карты " + Shown(file.Path()) +
            ": число не умещается в 64 бита (" + map.Pictures.Bad->Reason + "); " + nothingWritten);
        return std::nullopt;
    }
    // Reached only when all numbers fit; an unread picture is a trouble to report later, not a
    // reason to stop.
    for (const UnreadPicture& unread : map.Pictures.Unread)
        map.Troubles.push_back({unread.Line, UnreadText(file.Lines()[unread.Line], unread)});
    return map;
}

int EndCommandRun(int result, CommandMap& map, const std::vector<std::string>& lastMessages, const SayLine& say) {
    std::vector<PictureTrouble>& troubles = map.Troubles;
    // Stable, so troubles of the same line keep the order in which they were added.
    std::stable_sort(troubles.begin(), troubles.end(),
                     [](const PictureTrouble& a, const PictureTrouble& b) { return a.Line < b.Line; });
    for (const PictureTrouble& trouble : troubles) say("строка " + std::to_string(trouble.Line + 1) + ": " + trouble.Text);
    for (const std::string& message : lastMessages) say(message);
    // A result other than done outranks the troubles; a done run is lowered to in part by one
    // trouble or a partly read map.
    if (result != kExportDone) return result;
    return troubles.empty() && !map.ReadInPart ? kExportDone : kExportInPart;
}
