// Opening a map.
#include "app/Unit2.h"

void TForm2::Button26Click() {}
