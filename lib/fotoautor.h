#pragma once
// tFotoAutor: the hidden author window and the key watcher that calls it up.
// One class, two roles: the watcher (made once by CreateWatcher, polling the
// key state every 10 ms) and the window (made anew by ShowAuthorWindow for each
// showing). Each role fills only its own fields.

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <span>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class ImageControl;
class BuiltInPictures;

class tFotoAutor : public QObject {
public:
    static constexpr int KeyCount = 15;
    // Each key must follow the one before within this time, in days as
    // LastKeyTime counts.
    static constexpr double StepTimeOut = 5.0 / (24 * 60 * 60);

    // The time in days. Tests put their own clock here; an empty function
    // restores the real one.
    using Clock = std::function<double()>;
    static void SetClock(Clock clock);
    static double Now();

    // The watcher, already polling.
    static std::unique_ptr<tFotoAutor> CreateWatcher();
    // Builds the author window, shows it modally and returns once it closed;
    // the caller destroys the object, and with it the window.
    static std::unique_ptr<tFotoAutor> ShowAuthorWindow();
    // Destroy: the window with its controls, and CloseTimer. KeyTimer belongs
    // to the application.
    ~tFotoAutor() override;

    void PollKeys();
    void PollCloseKeys();
    void CloseAuthorWindow();

    // True when every flag from `from` to `to` is set; the range is clipped
    // to the flags, and an empty range gives true.
    static bool AllFlagsSet(std::span<const bool> flags, int from, int to);
    static void ClearFlags(std::span<bool> flags);

    // Window role.
    QDialog* AuthorForm = nullptr;
    ImageControl* Portrait = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* NoteText = nullptr;
    // Watcher role.
    QPointer<QTimer> KeyTimer;  // owned by the application; may outlive us
    // Window role.
    QTimer* CloseTimer = nullptr;
    // Watcher role.
    std::array<bool, KeyCount> KeyDone{};
    double LastKeyTime = 0;

private:
    tFotoAutor() = default;
    static bool SequenceKeyDown(int index);
    void BuildAuthorWindow(const BuiltInPictures& source);
};
