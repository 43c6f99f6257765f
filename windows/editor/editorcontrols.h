#pragma once
// The map editor's controls, named by their job, made at their designed
// places on the window and put in their tab order.

#include <QtGlobal>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
class RadioGroup;

struct EditorControls {
    // The catalogue: the map's name, typed or chosen, and its commands.
    QLabel* MapLabel = nullptr;
    QComboBox* MapSelector = nullptr;
    QPushButton* AddMap = nullptr;
    QPushButton* DeleteMap = nullptr;
    QPushButton* OpenMap = nullptr;
    // The open map's pictures and their commands.
    QListWidget* PictureList = nullptr;
    QPushButton* AddPicture = nullptr;
    QPushButton* DeletePicture = nullptr;
    RadioGroup* MoveWhat = nullptr;  // 0: the selected picture, 1: the whole field
    std::array<QPushButton*, 16> StepButtons{};  // in the order of kStepButtons (stepbuttons.h)
    QPushButton* ReloadPicture = nullptr;
    QPushButton* ShowCutter = nullptr;
    QPushButton* Outline = nullptr;
    QPushButton* OutlineAll = nullptr;
    QPushButton* SaveCoordinates = nullptr;
    QCheckBox* NameHints = nullptr;

    // Makes every control on the window, then sets the tab order.
    void Create(QWidget* window);

private:
    void SetTabOrder();
};
