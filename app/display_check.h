#pragma once
// Whether Qt can show windows here. Qt ends the program when its display
// cannot be reached, so the program asks first and serves without windows
// when there is none (a server without a desktop).
namespace qs {

bool display_available();

}  // namespace qs
