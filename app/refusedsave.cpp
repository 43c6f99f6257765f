#include "app/refusedsave.h"

#include "lib/messagebox.h"
#include "platform/text1251.h"

namespace {
constexpr uint8_t kWarning = 1;
}  // namespace

void TellMapNotSaved(const std::string& mapPath, bool stoppedAtBadLine) {
    const char* why = stoppedAtBadLine
                          ? "\rКарта открыта не полностью: открытие остановила строка с ошибкой. Запись стёрла бы "
                            "строки после неё, и изменение пропадёт при следующем открытии.\rИсправьте строку "
                            "и откройте карту снова."
                          : "\rКарту не удалось прочитать: её держала другая программа. Запись стёрла бы её, и "
                            "изменение пропадёт при следующем открытии.\rЗакройте другую программу и откройте "
                            "карту снова.";
    ShowMessageBox("", Text1251("Изменение не записано в карту:\r") + mapPath + Text1251(why), "OK", "", "",
                   kWarning);
}

void TellCatalogueNotSaved(const std::string& cataloguePath) {
    ShowMessageBox("",
                   Text1251("Изменение не записано в список карт:\r") + cataloguePath +
                       Text1251("\rСписок не удалось прочитать при запуске: его держала другая программа. Запись "
                                "стёрла бы его, и изменение пропадёт при следующем запуске.\rЗакройте другую "
                                "программу и запустите Землевид снова."),
                   "OK", "", "", kWarning);
}
