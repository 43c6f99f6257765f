#pragma once
// The editor's sixteen step buttons: a cross of up, left, right and down,
// the largest step outermost. Where each stands and how far it moves; the
// buttons, their handler, their tooltips and the runs of presses that undo
// as one step are all made from this table, by the button's index (undo
// merges presses of one index).

#include <QString>
#include <array>

struct StepButton {
    int Left;
    int Top;
    int Dx;
    int Dy;
};

constexpr std::array<StepButton, 16> kStepButtons = {{
    {136, 96, 0, -1000}, {136, 120, 0, -100}, {136, 144, 0, -10}, {136, 168, 0, -1},
    {8, 192, -1000, 0}, {40, 192, -100, 0}, {72, 192, -10, 0}, {104, 192, -1, 0},
    {168, 192, 1, 0}, {200, 192, 10, 0}, {232, 192, 100, 0}, {264, 192, 1000, 0},
    {136, 216, 0, 1}, {136, 240, 0, 10}, {136, 264, 0, 100}, {136, 288, 0, 1000},
}};

// The caption: how many points it moves, "1000".
QString StepButtonCaption(const StepButton& button);
// "Сдвинуть выбранную картинку вправо на 10 точек", or the whole map's
// words when the field moves.
QString StepButtonToolTip(const StepButton& button, bool field);
