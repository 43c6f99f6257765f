/*
 * Runs the whole-map alignment as the work of the shared progress window: the state object carries
 * the stop request in and the counts out, and a stopped run comes back with no picture moved.
 */
#include "windows/editor/alignprogress.h"

#include "windows/editor/runwithprogress.h"

void SetAlignProgressDelay(int milliseconds) { SetProgressWindowDelay(milliseconds); }

AlignResult AlignMapShowingProgress(const std::vector<AlignPiece>& pieces, AlignOptions options, QWidget* parent) {
    AlignResult result;
    const ProgressTexts texts{QStringLiteral("Подогнать всю карту"), QStringLiteral("Подгонка карты..."),
                              QStringLiteral("Подгонка прерывается...")};
    const bool stopped = RunWithProgress(texts, parent, [&](ProgressState& state) {
        // The options came by value, so these hooks into state, which exists only for the run,
        // never reach the caller's copy.
        options.Cancel = &state.Stop;
        options.Progress = [&state](int done, int total) {
            state.Done = done;
            state.Total = total;
        };
        result = AlignMap(pieces, options);
    });
    if (stopped) {
        // Stopped late, once the run had ended: still as it was.
        result.Cancelled = true;
        // Clearing each piece keeps the result consistent for code that reads Moved without
        // looking at Cancelled.
        for (AlignedPiece& piece : result.Pieces) {
            piece.Moved = false;
            piece.Reason = AlignReason::Cancelled;
        }
    }
    return result;
}
