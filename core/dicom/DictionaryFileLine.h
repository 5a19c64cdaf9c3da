// The lines of an external dictionary file: "group element VR description", the numbers hexadecimal.
// The dictionary's loader and the dictionary file editor read lines with these, so both take the same
// entries from the same file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

enum class DictionaryLineKind
{
    Blank,     // nothing but white space
    Malformed, // the first two fields are not hexadecimal numbers
    Entry
};

struct DictionaryLine
{
    unsigned short group = 0; // low 16 bits of the number written
    unsigned short element = 0;
    std::string_view vr;          // the third field, one word (empty when missing)
    std::string_view description; // from the fourth field to the end of the line, CR and LF excluded
};

// The views of an Entry point into line, which must outlive them.
DictionaryLineKind ParseDictionaryLine(const char* line, DictionaryLine& parsed);

// Reads one line without its line feed, keeping at most 1022 characters of it (the rest of a longer
// line is dropped); false at the end of the file.
bool ReadDictionaryLine(FILE* file, std::string& line);
