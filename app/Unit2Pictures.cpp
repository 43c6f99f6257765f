// Picture commands.
#include "app/Unit2.h"

void TForm2::Button1Click() {}
void TForm2::Button2Click() {}
void TForm2::Button20Click() {}
void TForm2::Button21Click() {}
void TForm2::Button22Click() {}
void TForm2::Button23Click() {}
void TForm2::CheckBox1Click() {}
void TForm2::OutlineTile(int) {}
