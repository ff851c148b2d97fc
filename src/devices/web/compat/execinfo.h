#pragma once
// The browser gives a program no walk of its own stack frames; a stack trace in the log is then
// empty (the browser's console shows the script's own stack).
#include <stdlib.h>

static inline int backtrace(void** frames, int size) {
    (void)frames;
    (void)size;
    return 0;
}
static inline char** backtrace_symbols(void* const* frames, int size) {
    (void)frames;
    (void)size;
    return (char**)calloc(1, sizeof(char*));
}
