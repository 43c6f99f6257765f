#include "app/refusedsave.h"

#include "lib/messagebox.h"
#include "platform/text1251.h"

namespace {

constexpr uint8_t kWarning = 1;

// What a save would have done to a file read in part, or to one not read at all.
const char* Loss(ReadProblem problem) {
    if (problem == ReadProblem::BadLine) return "Запись стёрла бы строки после неё";
    return ReadInPart(problem) ? "Запись стёрла бы непрочитанную часть" : "Запись стёрла бы файл";
}

}  // namespace

void TellMapNotSaved(const std::string& mapPath, ReadProblem problem) {
    const std::string state = ReadInPart(problem) ? "Карта открыта не полностью: " : "Карту не удалось прочитать: ";
    const std::string why = "\r" + state + CauseText(problem) + ". " + Loss(problem) +
                            ", и изменение пропадёт при следующем открытии.\r" + RemedyText(problem) +
                            " и откройте карту снова.";
    ShowMessageBox("", Text1251("Изменение не записано в карту:\r") + mapPath + Text1251(why.c_str()), "OK", "",
                   "", kWarning);
}

void TellCatalogueNotSaved(const std::string& cataloguePath, ReadProblem problem) {
    const std::string state = ReadInPart(problem) ? "Список прочитан при запуске не полностью: "
                                                  : "Список не удалось прочитать при запуске: ";
    const std::string why = "\r" + state + CauseText(problem) + ". " + Loss(problem) +
                            ", и изменение пропадёт при следующем запуске.\r" + RemedyText(problem) +
                            " и запустите Землевид снова.";
    ShowMessageBox("", Text1251("Изменение не записано в список карт:\r") + cataloguePath + Text1251(why.c_str()),
                   "OK", "", "", kWarning);
}
