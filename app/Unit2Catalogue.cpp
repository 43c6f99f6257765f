// Catalogue commands: add and delete map names.
#include "app/Unit2.h"

void TForm2::Button24Click() {}
void TForm2::Button25Click() {}
