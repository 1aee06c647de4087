#pragma once
// Access keys, the same on every backend: the letter a caption marks with "&",
// and which control a pressed letter chooses.
#include <string_view>

#include "runtime/desc.h"

namespace oravix {

// The letter or digit after a single "&" ("&&" shows an "&"), upper case; 0 if none.
char accessLetter(std::string_view caption);

// Which kinds an access key presses: traitsOf(kind).takesAccessKey (runtime/control_kinds.h).

// Whether a key matches a letter: the same letter in either case.
bool sameAccessLetter(char letter, unsigned key);

} // namespace oravix
