// PLACEHOLDER until the balloon lands.
#include "lib/hint.h"

tHint::tHint(const std::string& Text, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t) : text_(Text) {}
tHint::~tHint() = default;
void tHint::SetText(const std::string& text) { text_ = text; }
