#pragma once
// The question before a map with changes the file lacks is left (its view
// closed, another map opened): save them, leave them, or stay.

#include <functional>
#include <string>

enum class LeaveAnswer { Save, DontSave, Stay };

// Asks with the library's message box, the application title as caption;
// Enter answers yes, Esc and the box's close button stay.
LeaveAnswer AskToSaveMapChanges(const std::string& mapName1251);
// Whether that question is on the screen now.
bool SaveQuestionUp();

class QObject;
class QWidget;
// Close requests for window that reach it (not those routed elsewhere while
// a box blocks it) first go to mayClose; false keeps the window open. Ends
// with owner.
void AskBeforeClosing(QWidget* window, QObject* owner, std::function<bool()> mayClose);
