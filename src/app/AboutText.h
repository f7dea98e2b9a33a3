// The text of Help > About: the program, its version, and what this build
// is made of, each component with its licence, and where the full notices are.
#pragma once

extern const char* const kAboutText;
