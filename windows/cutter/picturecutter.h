#pragma once
// The picture cutter window: cuts a rectangle out of a larger BMP by moving
// its four edges and saves it into the picture folder.

#include "picture/croprect.h"

#include <QWidget>
#include <array>
#include <string>

class CutterImage;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class PictureCutter : public QWidget {
    Q_OBJECT
public:
    explicit PictureCutter(QWidget* parent = nullptr);

    // Controls. The crop picture lies in a
    // scrolling area under the controls, so they stay where they are while a
    // large picture scrolls.
    QScrollArea* ScrollBox;
    CutterImage* CutOut;  // the crop picture
    CutterImage* Loaded;  // hidden: the loaded picture
    QLabel* LeftLabel;
    QLabel* TopLabel;
    QLabel* RightLabel;
    QLabel* BottomLabel;
    QPushButton* Load;
    std::array<QPushButton*, 16> EdgeButtons;  // in the order of kEdgeButtons
    QPushButton* Save;
    QCheckBox* AutoCutOnLoad;
    QLineEdit* LeftMargin;
    QLineEdit* TopMargin;
    QLineEdit* RightMargin;
    QLineEdit* BottomMargin;

    // The cut-out, in pixels of the loaded picture; never clamped.
    CropRectangle CropRect;

    // Makes CutOut show that rectangle of the loaded picture.
    void ShowCrop(int32_t left, int32_t top, int32_t width, int32_t height);

    // "Загрузить...": asks for a file, then LoadPicture.
    void ChooseAndLoadPicture();
    // Loads the file into both images, resets the cut-out and, when the check
    // box is ticked, cuts automatically. Throws, changing nothing, when the
    // file cannot be read as a picture.
    void LoadPicture(const std::string& path);
    // The automatic cut: presses the edge buttons for the margins in LeftMargin to
    // BottomMargin, as a load does.
    void AutoCut();
    // What edge button index does (kEdgeButtons, edgebuttons.h): moves its
    // edge by its step.
    void MoveEdge(int index);
    // "Сохранить...": asks for a name, then SavePicture.
    void AskNameAndSavePicture();
    // Saves the crop picture under a picture name, as the map view finds
    // pictures, and shows the path as the caption.
    void SavePicture(const std::string& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The first showing places the window by its outer frame.
    void showEvent(QShowEvent* event) override;

private:
    bool placedByFrame_ = false;
    void CreateControls();
    void SetTabOrder();
    void ConnectHandlers();
};

