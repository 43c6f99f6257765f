/*
 * Sorts the program's arguments into the CommandLine kinds and, for an export, fills in the
 * request. The first argument picks the mode; the rest are walked once, options handled as they
 * come and everything else collected as names, so --zoom may stand before, between or after them.
 * Any error returns at once through Wrong.
 */
#include "app/export/exportarguments.h"

#include <optional>

namespace {

// A whole number of percent, "50" or "50%", within the limits.
std::optional<int> PercentOf(std::string text) {
    if (!text.empty() && text.back() == '%') text.pop_back();
    // At most six characters keep value under 1000000, so the int cannot overflow; a lone "%" is
    // empty by now and refused.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (char c : text) {
        // This also refuses signs, spaces, fractions and a second '%', since only one was
        // stripped.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < kMinPercent || value > kMaxPercent) return std::nullopt;
    return value;
}

// Starts from a fresh CommandLine, so nothing read before the error reaches the caller.
CommandLine Wrong(std::string error) {
    CommandLine line;
    line.What = CommandLine::Kind::Wrong;
    line.Error = std::move(error);
    return line;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (arguments.empty()) return line;
    if (arguments[0] == "--help") {
        line.What = CommandLine::Kind::Help;
        return line;
    }
    if (arguments[0] != "--export") return line;  // Qt's own options, as before
    line.What = CommandLine::Kind::Export;
    std::vector<std::string> names;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> zoom;
        if (argument == "--zoom") {
            if (i + 1 >= arguments.size()) return Wrong("после --zoom нужен масштаб в процентах");
            // Steps past the value, so the next turn does not take it for a name.
            zoom = arguments[++i];
        } else if (argument.rfind("--zoom=", 0) == 0) {
            // 7 is the length of "--zoom="; with nothing after it the text is empty, which
            // PercentOf refuses.
            zoom = argument.substr(7);
        } else if (argument.rfind("--", 0) == 0) {
            return Wrong("неизвестный параметр " + argument);
        } else {
            names.push_back(argument);
        }
        if (zoom) {
            const std::optional<int> percent = PercentOf(*zoom);
            if (!percent)
                return Wrong("масштаб «" + *zoom + "» не подходит: нужно целое число процентов от " +
                             std::to_string(kMinPercent) + " до " + std::to_string(kMaxPercent));
            // With several zooms the last one wins, though each has to be valid.
            line.Export.Percent = *percent;
        }
    }
    // Counted after the loop, so a bad option is reported before missing or extra names.
    if (names.size() < 2) return Wrong("нужны карта и файл картинки");
    if (names.size() > 2) return Wrong("лишний параметр " + names[2]);
    line.Export.Map = names[0];
    line.Export.Output = names[1];
    if (line.Export.Map.empty()) return Wrong("имя карты пусто");
    return line;
}

// The limits and the default are written out in the text, so it must change together with
// kMinPercent, kMaxPercent and ExportRequest::Percent.
std::string UsageText() {
    return "Использование:\n"
           "  zemlevid                      открыть программу\n"
           "  zemlevid --export КАРТА ФАЙЛ [--zoom ПРОЦЕНТ]\n"
           "                                сохранить собранную карту одной картинкой,\n"
           "                                не открывая окон\n"
           "  zemlevid --help               эта справка\n"
           "\n"
           "КАРТА   имя карты из папки программы, как в «Перейти (открыть)» (регистр\n"
           "        букв не важен), или путь к файлу карты (с «/» в нём)\n"
           "ФАЙЛ    картинка .png (где нет картинок карты, прозрачно) или .bmp (там\n"
           "        бело); файл появляется, только когда записан целиком\n"
           "ПРОЦЕНТ масштаб, целое число от 1 до 10000, по умолчанию 100: меньше 100\n"
           "        уменьшает плавно (усреднением), больше увеличивает без\n"
           "        сглаживания (по ближайшей точке)\n"
           "\n"
           "Код выхода: 0 — нарисованы все картинки карты; 1 — часть картинок не\n"
           "прочитана (каждая названа, их места пусты, файл записан); 2 — файл не\n"
           "записан (нет такой карты, неверные параметры, ошибка записи).\n";
}
