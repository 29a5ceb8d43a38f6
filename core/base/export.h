#pragma once
// Everything is built with hidden visibility so that each plug-in keeps its own
// copy of the core. The few types that cross module boundaries by identity
// (exceptions caught in another module) are marked with this.
#define QS_EXPORT __attribute__((visibility("default")))
