#pragma once
#include <string>

// State shaped like the core's: a plain global and a function-local static of
// an inline function, both defined in a static library every module links.
extern int isolation_global;

inline int& isolation_inline_counter() {
    static int counter = 0;
    return counter;
}

// A struct handed from the program to a plug-in, as the request object is.
struct shared_record {
    std::string text;
};
