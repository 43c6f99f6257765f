/*
 * Carries out a planned page cut in front of the person: it asks about existing pictures, runs
 * CutPage under a progress window, reports a failure and hands the finished pieces to the map.
 * Cancelling or failing returns before the map is touched. The stages share positions in
 * plan.Pieces: the existing, written and kept pieces are lists of such indexes, so the plan must
 * stay unchanged throughout.
 */
#include "windows/cutter/pagecutrun.h"

#include "windows/common/countedword.h"
#include "windows/cutter/pagecutmap.h"
#include "picture/pagecut.h"
#include "picture/pageplan.h"
#include "picture/scanpage.h"
#include "picture/wrap32.h"
#include "lib/messagebox.h"
#include "platform/text1251.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace {

const char* kCaption = "Нарезка страницы";

// Asks once about every piece whose picture exists; false for «Отмена».
bool AskAboutExisting(const PagePlan& plan, ExistingPictures& choice) {
    const std::vector<size_t> existing = ExistingPieces(plan);
    // Also the value that stands when no picture exists and no question is asked.
    choice = ExistingPictures::Replace;
    if (existing.empty()) return true;
    std::string text = FromQString(QStringLiteral("Заменить %1?").arg(Counted(int64_t(existing.size()), "картинку", "картинки", "картинок")));
    // The first few names, so that the person sees which.
    const size_t shown = std::min<size_t>(existing.size(), 8);
    for (size_t i = 0; i < shown; ++i) text += "\n" + plan.Pieces[existing[i]].Name;
    if (shown < existing.size()) text += "\n...";
    switch (ShowMessageBox(Text1251(kCaption), text, Text1251("Да"), Text1251("Нет"), Text1251("Отмена"), 3)) {
    case 1: choice = ExistingPictures::Replace; return true;
    case 2: choice = ExistingPictures::Keep; return true;
    // Any answer but the first two cancels, and at this point nothing has been written.
    default: return false;
    }
}

}  // namespace

PageCutRunEnd RunPageCut(QWidget* parent, ScanPage& page, const PagePlan& plan, PageCutMap* map, QPoint firstPlace) {
    ExistingPictures existing = ExistingPictures::Replace;
    if (!AskAboutExisting(plan, existing)) return PageCutRunEnd::Cancelled;

    QProgressDialog progress(QStringLiteral("Нарезка страницы: %1").arg(Counted(int64_t(plan.Pieces.size()), "кусок", "куска", "кусков")),
                             QStringLiteral("Отмена"), 0, int(plan.Pieces.size()), parent);
    progress.setWindowTitle(QString::fromUtf8(kCaption));
    progress.setWindowModality(Qt::WindowModal);
    // Zero shows the window at once instead of after Qt's usual delay.
    progress.setMinimumDuration(0);
    // Otherwise the dialog would hide and reset itself when the last piece is counted; close()
    // below ends it instead.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Returning false asks CutPage to stop. Events are processed before the flag is read, so that
    // a press of «Отмена» during the last piece is already seen.
    const PageCutOutcome outcome = CutPage(page, plan, existing, [&progress](size_t done, size_t) {
        progress.setValue(int(done));
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();

    switch (outcome.Result) {
    case PageCutOutcome::End::Stopped: return PageCutRunEnd::Cancelled;
    case PageCutOutcome::End::ReadFailed:
        MessageOk(Text1251(kCaption), Text1251("Страница не нарезана: ") + ScanProblemText(outcome.Problem));
        return PageCutRunEnd::Failed;
    case PageCutOutcome::End::WriteFailed:
        MessageOk(Text1251(kCaption), Text1251("Страница не нарезана: не удалось записать картинку:\n") + outcome.Path);
        return PageCutRunEnd::Failed;
    case PageCutOutcome::End::Done: break;
    }
    if (!map) return PageCutRunEnd::Done;
    // Written and kept pieces alike, in the plan's order: row by row.
    std::vector<size_t> onMap = outcome.Written;
    // Sorting the joined indexes restores the plan's order: written 0, 2 and kept 1 become 0, 1,
    // 2.
    onMap.insert(onMap.end(), outcome.Kept.begin(), outcome.Kept.end());
    std::sort(onMap.begin(), onMap.end());
    // Offsets count from the first piece's place: with that at (100, 50), an offset of (900, 0)
    // puts a piece at (1000, 50).
    std::vector<PieceOnMap> pieces;
    for (size_t i : onMap)
        pieces.push_back({plan.Pieces[i].Name, QPoint(Add32(firstPlace.x(), plan.Pieces[i].Offset.x()),
                                                      Add32(firstPlace.y(), plan.Pieces[i].Offset.y()))});
    map->AddPieces(pieces);
    return PageCutRunEnd::Done;
}
