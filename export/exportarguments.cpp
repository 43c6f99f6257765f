/*
 * Sorts the command line by its first argument: help, align, tiles and export each have their own
 * branch, and anything else is read as options for opening the windows. Align and tiles pass the
 * remaining words to their own readers, while export is parsed here. Errors are not printed but
 * returned as a CommandLine of kind Wrong carrying the text, and the first error found ends the
 * reading.
 */
#include "export/exportarguments.h"

#include "export/wholenumber.h"

#include <optional>

namespace {

// A whole number of percent, "50" or "50%", within the limits.
std::optional<int> PercentOf(std::string text) {
    // Only one sign is dropped. The empty check comes first because back() on an empty string is
    // undefined.
    if (!text.empty() && text.back() == '%') text.pop_back();
    return WholeNumberIn(text, 6, kMinPercent, kMaxPercent);
}

CommandLine Wrong(std::string error) {
    // Starts from a fresh CommandLine, so nothing read before the error is passed on with it.
    CommandLine line;
    line.What = CommandLine::Kind::Wrong;
    line.Error = std::move(error);
    return line;
}

// Qt's own options (it takes them with one dash or two), and whether each
// takes a value: "-style fusion" or "-style=fusion".
std::optional<bool> QtOptionTakesValue(std::string option) {
    // Reduces two dashes to one, so that "--style" matches "-style" in the tables.
    if (option.rfind("--", 0) == 0) option.erase(0, 1);
    static const char* const withValue[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                            "-qwindowgeometry", "-geometry", "-qwindowtitle", "-title",
                                            "-qwindowicon", "-icon", "-display", "-style", "-stylesheet",
                                            "-session", "-name"};
    static const char* const alone[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    for (const char* known : withValue)
        if (option == known) return true;
    for (const char* known : alone)
        if (option == known) return false;
    // Not a Qt option at all, which the caller must tell apart from false, a known option without
    // a value.
    return std::nullopt;
}

// Recognises the words that are valid only in first place, so that a misplaced one gets an error
// saying so.
bool IsCommand(const std::string& argument) {
    return argument == "--export" || argument == "--align" || argument == "--tiles" || argument == "--help" ||
           argument == "-h";
}

// What opens the windows: Qt's options only.
CommandLine ReadWindowsOptions(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i], value;
        bool valued = false;
        // Splits "-style=fusion" at the first equals sign into "-style" and "fusion". A word
        // without a leading dash stays whole even if it contains one. valued records that a sign
        // was there, so "-style=" counts as given an empty value and does not take the next
        // argument.
        if (const size_t equals = option.find('='); option.rfind("-", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1), option.resize(equals), valued = true;
        }
        // Tested after the split, so "--tiles=x" is caught too, and before the option lookup,
        // which would call it merely unknown.
        if (IsCommand(option))
            return Wrong(option + " пишется первым, до всех других параметров: zemlevid " + option + " …");
        if (option.empty() || option[0] != '-') {
            // A stray word may be the map of a command typed in the wrong order. For "map
            // --export" the error names --export, which helps more than complaining about "map".
            for (size_t j = i + 1; j < arguments.size(); ++j)
                if (IsCommand(arguments[j]))
                    return Wrong(arguments[j] + " пишется первым, до всех других параметров: zemlevid " +
                                 arguments[j] + " …");
            return Wrong("лишний параметр " + option);
        }
        const std::optional<bool> takesValue = QtOptionTakesValue(option);
        // Refuses unknown options and also a value given to an option that takes none, such as
        // "-sync=1".
        if (!takesValue || (valued && !*takesValue)) return Wrong("неизвестный параметр " + arguments[i]);
        if (!*takesValue) continue;
        if (!valued) {
            if (i + 1 >= arguments.size()) return Wrong("после " + option + " нужно значение");
            // Stepping i past the value keeps the loop from reading it as an option or stray word,
            // whatever it looks like.
            value = arguments[++i];
        }
        // Both spellings are compared in the one-dash form. Other values are checked for presence
        // only; if an option is repeated, the last value stays.
        const std::string bare = option.rfind("--", 0) == 0 ? option.substr(1) : option;
        if (bare == "-platform") line.Platform = value;
        if (bare == "-display") line.Display = value;
    }
    return line;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // No arguments leave the default kind, Windows.
    if (arguments.empty()) return line;
    // Words after the help option are not looked at.
    if (arguments[0] == "--help" || arguments[0] == "-h") {
        line.What = CommandLine::Kind::Help;
        return line;
    }
    if (arguments[0] == "--align") {
        line.What = CommandLine::Kind::Align;
        const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
        // The reader fills line.Align and returns a text only on error, so an empty result means
        // success.
        if (std::optional<std::string> error = ReadAlignArguments(words, line.Align)) return Wrong(std::move(*error));
        return line;
    }
    if (arguments[0] == "--tiles") {
        line.What = CommandLine::Kind::Tiles;
        const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
        if (std::optional<std::string> error = ReadTilesArguments(words, line.Tiles)) return Wrong(std::move(*error));
        return line;
    }
    // From here on the first word is known to be --export, which is why the loop below starts at
    // 1.
    if (arguments[0] != "--export") return ReadWindowsOptions(arguments);
    line.What = CommandLine::Kind::Export;
    std::vector<std::string> names;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Set only when this argument was a zoom, in either spelling, so both go through the same
        // check below. A zoom may stand before, between or after the names, and a later one
        // replaces an earlier one.
        std::optional<std::string> zoom;
        if (argument == "--zoom") {
            if (i + 1 >= arguments.size()) return Wrong("после --zoom нужен масштаб в процентах");
            zoom = arguments[++i];
        } else if (argument.rfind("--zoom=", 0) == 0) {
            // 7 is the length of "--zoom=".
            zoom = argument.substr(7);
        } else if (argument.rfind("--", 0) == 0) {
            // Only two dashes mark an option here; a word with a single dash is taken as a name,
            // so files may begin with one.
            return Wrong("неизвестный параметр " + argument);
        } else {
            names.push_back(argument);
        }
        if (zoom) {
            const std::optional<int> percent = PercentOf(*zoom);
            if (!percent)
                return Wrong("масштаб «" + *zoom + "» не подходит: нужно целое число процентов от " +
                             std::to_string(kMinPercent) + " до " + std::to_string(kMaxPercent));
            line.Export.Percent = *percent;
        }
    }
    // Names are counted after the loop, so a bad option or zoom is reported ahead of a missing or
    // extra name.
    if (names.size() < 2) return Wrong("нужны карта и файл картинки");
    if (names.size() > 2) return Wrong("лишний параметр " + names[2]);
    line.Export.Map = names[0];
    line.Export.Output = names[1];
    // An empty argument still counts as a name above, so it needs a test of its own.
    if (line.Export.Map.empty()) return Wrong("имя карты пусто");
    return line;
}

// The percent limits and the default zoom are written out in this text by hand; a change to
// kMinPercent, kMaxPercent or ExportRequest's default must be repeated here. The error for a bad
// zoom, by contrast, takes the limits from the constants.
std::string UsageText() {
    return "Использование:\n"
           "  zemlevid                      открыть программу\n"
           "  zemlevid --export КАРТА ФАЙЛ [--zoom ПРОЦЕНТ]\n"
           "                                сохранить собранную карту одной картинкой,\n"
           "                                не открывая окон\n"
           "  zemlevid --align КАРТА [--fixed КАРТИНКА] [--radius ТОЧКИ] [--dry-run]\n"
           "                                подогнать картинки карты друг к другу по\n"
           "                                тому, как сходятся их края, и записать\n"
           "                                их места в карту, не открывая окон\n"
           "  zemlevid --tiles КАРТА ПАПКА [--format png|jpeg] [--quality КАЧЕСТВО]\n"
           "                                сохранить карту пирамидой плиток 256 × 256\n"
           "                                (ПАПКА/z/x/y.png) со страницей просмотра\n"
           "                                ПАПКА/index.html, не открывая окон\n"
           "  zemlevid --help (или -h)      эта справка\n"
           "\n"
           "КАРТА   имя карты из папки программы, как в «Перейти (открыть)» (регистр\n"
           "        букв не важен), или путь к файлу карты (с «/» в нём)\n"
           "ФАЙЛ    картинка .png (где нет картинок карты, прозрачно) или .bmp (там\n"
           "        бело); файл появляется, только когда записан целиком\n"
           "ПРОЦЕНТ масштаб, целое число от 1 до 10000, по умолчанию 100: меньше 100\n"
           "        уменьшает плавно (усреднением), больше увеличивает без\n"
           "        сглаживания (по ближайшей точке)\n"
           "КАРТИНКА картинка, которая остаётся на месте (имя из строки карты,\n"
           "        регистр букв не важен); по умолчанию картинка первой строки\n"
           "ТОЧКИ   как далеко от нынешнего места искать картинке её место, целое\n"
           "        число от 1 до 1024, по умолчанию 64\n"
           "--dry-run  только показать, какие картинки сдвинулись бы; карта не\n"
           "        записывается\n"
           "ПАПКА   новая папка для плиток (или пустая, или прежние плитки этой\n"
           "        программы, которые заменяются); появляется, только когда\n"
           "        записана целиком. Уровень z наибольший — карта в 100 %, каждый\n"
           "        ниже вдвое меньше, уровень 0 — вся карта в одной плитке\n"
           "--format png (по умолчанию; где нет картинок, прозрачно) или jpeg (там\n"
           "        бело)\n"
           "КАЧЕСТВО качество JPEG, целое число от 1 до 100, по умолчанию 85\n"
           "\n"
           "Код выхода --export: 0 — нарисованы все картинки карты; 1 — часть\n"
           "картинок не прочитана (каждая названа, их места пусты, файл записан);\n"
           "2 — файл не записан (нет такой карты, неверные параметры, ошибка записи).\n"
           "Код выхода --tiles такой же, как у --export; при 2 папка не записана.\n"
           "Код выхода --align: 0 — каждая картинка нашла своё место; 1 — часть\n"
           "картинок осталась, где была (каждая названа, с причиной); 2 — карта не\n"
           "записана (нет такой карты, она только для чтения или изменена другой\n"
           "копией программы, неверные параметры, ошибка записи).\n";
}
