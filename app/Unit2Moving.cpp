// Moving pictures and the field; saving coordinates.
#include "app/Unit2.h"

void TForm2::StepButtonClick(int) {}
void TForm2::Button19Click() {}
void TForm2::MoveSelectedTile(int, int) {}
void TForm2::MoveField(int, int) {}
