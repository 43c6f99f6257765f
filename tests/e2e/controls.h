#pragma once
// Where the controls stand in their windows (client pixels), to click them
// as a person does. The dialogs' buttons follow from the dialog's size.

#include <QPoint>
#include <QSize>

struct ControlPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QPoint Centre() const { return {Left + Width / 2, Top + Height / 2}; }
};

// The map editor window.
namespace Editor {
constexpr ControlPlace SelectorArrow{48 + 249 - 16, 8, 14, 21};  // the drop-down button at the selector's right end
constexpr ControlPlace AddMap{8, 32, 75, 25};
constexpr ControlPlace DeleteMap{88, 32, 75, 25};
constexpr ControlPlace OpenMap{192, 32, 107, 25};
// Rows of the picture list, 13 pixels each.
constexpr ControlPlace FirstPicture{10, 66, 100, 11};
constexpr ControlPlace SecondPicture{10, 79, 100, 11};
constexpr ControlPlace AddPicture{144, 64, 75, 25};
constexpr ControlPlace DeletePicture{224, 64, 75, 25};
// The two choices of "Перемещать" share the group's height below its caption.
constexpr ControlPlace MovePicture{186, 112, 100, 12};
constexpr ControlPlace MoveField{186, 129, 100, 12};
constexpr ControlPlace Up1000{136, 96, 33, 25}, Up100{136, 120, 33, 25}, Up10{136, 144, 33, 25}, Up1{136, 168, 33, 25};
constexpr ControlPlace Left1000{8, 192, 33, 25}, Left100{40, 192, 33, 25}, Left10{72, 192, 33, 25}, Left1{104, 192, 33, 25};
constexpr ControlPlace Right1{168, 192, 33, 25}, Right10{200, 192, 33, 25}, Right100{232, 192, 33, 25},
    Right1000{264, 192, 33, 25};
constexpr ControlPlace Down1{136, 216, 33, 25}, Down10{136, 240, 33, 25}, Down100{136, 264, 33, 25},
    Down1000{136, 288, 33, 25};
constexpr ControlPlace ReloadPicture{176, 160, 121, 25};
constexpr ControlPlace ShowCutter{8, 224, 121, 25};
constexpr ControlPlace Outline{8, 256, 97, 25};
constexpr ControlPlace OutlineAll{104, 256, 25, 25};
constexpr ControlPlace SaveCoordinates{8, 288, 121, 25};
}  // namespace Editor

// The picture cutter window.
namespace Cutter {
constexpr ControlPlace Load{704, 8, 75, 25};
constexpr ControlPlace LeftIn10{720, 56, 33, 25}, LeftIn1{752, 56, 33, 25}, LeftOut1{816, 56, 33, 25},
    LeftOut10{848, 56, 33, 25};
constexpr ControlPlace TopIn10{784, 8, 33, 25}, TopIn1{784, 32, 33, 25}, TopOut1{784, 80, 33, 25},
    TopOut10{784, 104, 33, 25};
constexpr ControlPlace RightIn10{720, 184, 33, 25}, RightIn1{752, 184, 33, 25}, RightOut1{784, 184, 33, 25},
    RightOut10{816, 184, 33, 25};
constexpr ControlPlace BottomIn10{848, 88, 33, 25}, BottomIn1{848, 112, 33, 25}, BottomOut1{848, 136, 33, 25},
    BottomOut10{848, 160, 33, 25};
constexpr ControlPlace Save{720, 216, 75, 25};
constexpr ControlPlace CutWholePage{720, 376, 129, 25};
}  // namespace Cutter

// The library's dialogs: 75 x 25 buttons whose tops stand 8 pixels above
// the client's bottom edge, centred as a group.
inline ControlPlace MessageBoxButton(QSize client, int buttons, int index) {
    int left = client.width() / 2 - 37;
    for (int i = 1; i < buttons; ++i) left -= 37 + 5;
    return {left + index * (75 + 8), client.height() - 8 - 25, 75, 25};
}
inline ControlPlace InputDialogOk(QSize client) { return {client.width() / 2 - 75 - 4, client.height() - 33, 75, 25}; }
inline ControlPlace InputDialogCancel(QSize client) { return {client.width() / 2 + 4, client.height() - 33, 75, 25}; }
