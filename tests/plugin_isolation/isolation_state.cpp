#include "isolation_state.h"

int isolation_global = 0;

// Touch the inline counter here so the static library holds an instance too.
int isolation_touch() { return ++isolation_inline_counter(); }
