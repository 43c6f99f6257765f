#pragma once
// The picture cutter window: cuts a rectangle out of a scanned page (BMP,
// PNG, JPEG or TIFF, of any size) by moving its four edges and saves it into
// the picture folder; or cuts the whole page into a grid of pieces at once
// and puts them on the open map where the page had them.
//
// At 100 % it shows the crop picture at its top-left corner; below 100 % the
// whole page reduced, the cut-out outlined, the rest dimmed. A line along the
// bottom tells the cut-out's edges and size and the pointer's place.

#include "picture/croprect.h"

#include <QWidget>
#include <array>
#include <memory>
#include <string>

class CutterImage;
class CutterPage;
class PageCutMap;
class PageView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class PictureCutter : public QWidget {
    Q_OBJECT
public:
    explicit PictureCutter(QWidget* parent = nullptr);
    ~PictureCutter() override;

    // Controls. The crop picture lies in a
    // scrolling area under the controls, so they stay where they are while a
    // large picture scrolls.
    QScrollArea* ScrollBox;
    CutterImage* CutOut;  // the crop picture, shown at 100 %
    CutterImage* Loaded;  // hidden: the loaded picture
    PageView* PageShown;  // the page reduced, shown below 100 %
    QLabel* Numbers;      // the cut-out's edges, its size, the pointer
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
    QPushButton* CutWholePage;  // «Нарезать страницу...»

    // The cut-out, in pixels of the loaded picture; never clamped.
    CropRectangle CropRect;

    // The open map a page cut puts its pieces on; none: they are only written.
    void SetPageCutMap(PageCutMap* map) { map_ = map; }
    // The most bytes of pixels a page is read whole with
    // (kCutterWholePageBytes); larger pages stay in their file.
    void SetWholePageBound(int64_t bytes) { wholeBound_ = bytes; }

    // Makes CutOut show that rectangle of the loaded picture.
    void ShowCrop(int32_t left, int32_t top, int32_t width, int32_t height);

    // "Загрузить...": asks for a file, then LoadPage.
    void ChooseAndLoadPicture();
    // LoadPicture, then the zoom at which the page is seen: 100 % when it
    // fits the picture pane, otherwise the whole page fitted to it.
    void LoadPage(const std::string& path);
    // Loads the file into both images, resets the cut-out and, when the check
    // box is ticked, cuts automatically; the title shows its path. Shown at
    // 100 % unless it is too large to hold, then fitted. Throws, changing
    // nothing, when the file cannot be read as a picture (saying why).
    void LoadPicture(const std::string& path);
    // The automatic cut: presses the edge buttons for the margins in LeftMargin to
    // BottomMargin, as a load does.
    void AutoCut();
    // What edge button index does (kEdgeButtons, edgebuttons.h): moves its
    // edge by its step.
    void MoveEdge(int index);
    // "Сохранить...": asks for a name (asking before a picture of that name
    // is replaced), then SavePicture.
    void AskNameAndSavePicture();
    // Saves the crop picture under a picture name, as the map view finds
    // pictures; once it is written the title shows its path.
    void SavePicture(const std::string& name);
    // «Нарезать страницу...»: the cut's dialog, then the cut.
    void CutPageIntoPieces();

    // Zoom: 1 is 100 % (the crop picture), below it the page reduced.
    double Zoom() const { return zoom_; }
    // The zoom at which the whole page fits the picture pane (at most 1).
    double FitZoom() const;
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    // The part of the window the picture is seen in, beside the controls.
    QRect PicturePane() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The first showing places the window by its outer frame.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // The picture's scrolling area above the numbers' strip.
    void PlaceNumbersStrip();
    void SetTabOrder();
    void ConnectHandlers();
    // The zoom, keeping the page point under viewport point `anchor`.
    void ZoomAbout(double zoom, QPoint anchor);
    // The page pixel under a point of the scrolling area's viewport.
    QPointF PageAt(QPoint viewportPoint) const;
    // The cut-out on the reduced page and in the numbers follows CropRect.
    void ShowCutOutOnPage();
    void ShowNumbers();

    bool placedByFrame_ = false;
    std::unique_ptr<CutterPage> page_;
    PageCutMap* map_ = nullptr;
    int64_t wholeBound_;
    double zoom_ = 1.0;
    bool pointerOnPage_ = false;
    QPoint pointer_;
    // What the last page cut asked for, offered again.
    int lastRows_ = 2;
    int lastColumns_ = 2;
    int lastPieceWidth_ = 0;
    int lastPieceHeight_ = 0;
    int lastOverlap_ = 0;
};
