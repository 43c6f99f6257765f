#pragma once
// The whole map's alignment run away from the window thread, the windows
// kept drawn: a run that lasts shows its progress in a small modal window,
// and Esc or «Отмена» there stops it. A stopped run moves nothing, and a run
// the person stopped is given back as stopped even when it had just ended.

#include "align/alignment.h"

#include <vector>

class QWidget;

AlignResult AlignMapShowingProgress(const std::vector<AlignPiece>& pieces, AlignOptions options, QWidget* parent);

// How long a run goes before its progress window shows (milliseconds; a
// short run shows none; the same for every run with progress). Tests set 0
// to reach the window at once.
void SetAlignProgressDelay(int milliseconds);
