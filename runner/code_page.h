// UTF-8 to Shift_JIS (code page 932) for the runner's --sjis option.
#pragma once

#include <string>
#include <string_view>

// False, with *error naming the problem, when the text is not valid UTF-8 or
// holds a character that code page 932 lacks.
bool Utf8ToShiftJis(std::string_view utf8, std::string* sjis, std::string* error);
