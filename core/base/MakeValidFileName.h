// A text made usable as a file name: characters that file systems refuse become blanks, outer white space
// goes, and "." or ".." (which name folders, not files) become empty.
#pragma once

#include <string>
#include <string_view>

std::string MakeValidFileName(std::string_view strText);
