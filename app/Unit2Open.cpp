// Opening a map.
#include "app/Unit2.h"

void TForm2::Button26Click() {}
void TForm2::CreateTile(int, const std::string&) {}
void TForm2::LoadTilePicture(int, const std::string&) {}
