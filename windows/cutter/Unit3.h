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

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Controls, under the designer's names. The crop picture lies in a
    // scrolling area under the controls, so they stay where they are while a
    // large picture scrolls.
    QScrollArea* ScrollBox;
    CutterImage* Image1;  // the crop picture
    CutterImage* Image2;  // hidden: the loaded picture
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* Button1;
    std::array<QPushButton*, 16> EdgeButtons;  // Button2 .. Button17
    QPushButton* Button18;
    QCheckBox* CheckBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;

    // The cut-out, in pixels of the loaded picture; never clamped.
    CropRectangle CropRect;

    // Makes Image1 show that rectangle of the loaded picture.
    void ShowCrop(int32_t left, int32_t top, int32_t width, int32_t height);

    // "Загрузить...": asks for a file, then LoadPicture.
    void Button1Click();
    // Loads the file into both images, resets the cut-out and, when the check
    // box is ticked, cuts automatically. Throws, changing nothing, when the
    // file cannot be read as a picture.
    void LoadPicture(const std::string& path);
    // The automatic cut: presses the edge buttons for the margins in Edit1 to
    // Edit4, as a load does.
    void AutoCut();
    // The edge buttons, each moving one edge by its step.
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();
    void Button17Click();
    // What an edge button does: index 0 .. 15 for Button2 .. Button17.
    void EdgeButtonClick(int index);
    // "Сохранить...": asks for a name, then SavePicture.
    void Button18Click();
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

extern TForm3* Form3;
