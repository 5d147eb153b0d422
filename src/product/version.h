// The program's version. Plain defines, because the resource script's
// version block is built from them too; the two spellings must agree
// (checked where the report uses the text).
#pragma once

// clang-format off
#define PROGRAM_VERSION_NUMBERS 1,0,0,1
#define PROGRAM_VERSION_TEXT "1.0.0.1"
// clang-format on
