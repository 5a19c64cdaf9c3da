// printf-style formatting into a std::string for the tables and texts of the panels' models; at most
// 255 bytes, which every number, date and short name they format fits into.
#pragma once

#include <string>

std::string PrintfText(const char* format, ...) __attribute__((format(printf, 1, 2)));
