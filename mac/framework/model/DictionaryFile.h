// The entries of an external dictionary file as the dictionary file editor holds them, read and written.
// An entry is an element of a CTagArray without value: its group, element, VR and own description.
// The list stays in ascending tag order, holds one entry per tag and none for element 0000 (group
// lengths are not dictionary entries).
#pragma once

#include "CStringA.h"

#include <cstdio>
#include <string>
#include <string_view>

class CDicomTag;
class CTagArray;

struct DictionaryFileReading
{
    bool opened = false;
    // Lines whose first two fields are not hexadecimal numbers; they are not written back.
    unsigned long unreadLines = 0;
};

// The longest VR word and description kept; the description fits the dictionary's own field.
constexpr size_t kDictionaryVRLength = 8;
constexpr size_t kDictionaryDescriptionLength = 127;

// Adds the lines of the file to the list (a later line replaces an earlier one of the same tag). Blank
// lines are skipped, so entries after them are kept. A description longer than the dictionary keeps
// becomes its first word.
DictionaryFileReading ReadDictionaryFile(FILE* file, CTagArray& entries);
// False in opened when the path is empty or the file cannot be opened; the list is then unchanged.
DictionaryFileReading ReadDictionaryFile(const std::string& path, CTagArray& entries);

// Adds an entry or replaces the VR and description of the entry of the same tag; element 0000 is not
// added. CR and LF are taken out of the description, which is cut to its longest kept length.
void AddDictionaryEntry(CTagArray& entries, unsigned short group, unsigned short element, std::string_view vr,
                        std::string_view description);
// Removes the entry at a list position; false when there is none.
bool RemoveDictionaryEntry(CTagArray& entries, unsigned long index);

// The entry's own description: empty when the file gave none (the element's dictionary name is not used).
CStringA DictionaryEntryDescription(const CDicomTag& entry);

// The file's content: "%X %X %s %s" and CR LF for every entry in list order.
std::string DictionaryFileText(const CTagArray& entries);

// Replaces the existing file at path whole with the entries: written to a temporary file beside it,
// which then takes the old file's place, so a failed write leaves the old file as it was. The new file
// is made under the umask. False with a message in error when the file is missing or cannot be replaced.
bool WriteDictionaryFile(const std::string& path, const CTagArray& entries, std::string& error);
