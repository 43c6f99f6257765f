#include "app/refusedsave.h"

#include "lib/messagebox.h"
#include "platform/text1251.h"

namespace {
constexpr uint8_t kWarning = 1;
}  // namespace

void TellMapNotSaved(const std::string& mapPath) {
    ShowMessageBox("",
                   Text1251("Изменение не записано в карту:\r") + mapPath +
                       Text1251("\rКарта открыта не полностью: в файле есть строка с ошибкой, или его держала "
                                "другая программа. Запись стёрла бы то, что не было прочитано, и изменение "
                                "пропадёт при следующем открытии.\rИсправьте строку (или закройте другую "
                                "программу) и откройте карту снова."),
                   "OK", "", "", kWarning);
}

void TellCatalogueNotSaved(const std::string& cataloguePath) {
    ShowMessageBox("",
                   Text1251("Изменение не записано в список карт:\r") + cataloguePath +
                       Text1251("\rСписок не удалось прочитать при запуске: его держала другая программа. Запись "
                                "стёрла бы его, и изменение пропадёт при следующем запуске.\rЗакройте другую "
                                "программу и запустите Землевид снова."),
                   "OK", "", "", kWarning);
}
