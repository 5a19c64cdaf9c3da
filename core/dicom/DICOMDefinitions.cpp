/*
 * Builds the presentation context strings from a table of UIDs and derives each context ID from a
 * string's position in that array. The counts come from the array sizes, so they follow the
 * tables.
 */
#include "DICOMDefinitions.h"

#include <cstring>

#include "DICOMDefinitionsTables.inc"

// Order matters: moving an entry changes its context ID. A new entry also needs the array size
// raised here and in the header.
CStringA g_vPresentationContexts[69] = {
#define QM_PC(i) CStringA(kPresentationContextUIDs[i])
    QM_PC(0),  QM_PC(1),  QM_PC(2),  QM_PC(3),  QM_PC(4),  QM_PC(5),  QM_PC(6),  QM_PC(7),  QM_PC(8),
    QM_PC(9),  QM_PC(10), QM_PC(11), QM_PC(12), QM_PC(13), QM_PC(14), QM_PC(15), QM_PC(16), QM_PC(17),
    QM_PC(18), QM_PC(19), QM_PC(20), QM_PC(21), QM_PC(22), QM_PC(23), QM_PC(24), QM_PC(25), QM_PC(26),
    QM_PC(27), QM_PC(28), QM_PC(29), QM_PC(30), QM_PC(31), QM_PC(32), QM_PC(33), QM_PC(34), QM_PC(35),
    QM_PC(36), QM_PC(37), QM_PC(38), QM_PC(39), QM_PC(40), QM_PC(41), QM_PC(42), QM_PC(43), QM_PC(44),
    QM_PC(45), QM_PC(46), QM_PC(47), QM_PC(48), QM_PC(49), QM_PC(50), QM_PC(51), QM_PC(52), QM_PC(53),
    QM_PC(54), QM_PC(55), QM_PC(56), QM_PC(57), QM_PC(58), QM_PC(59), QM_PC(60), QM_PC(61), QM_PC(62),
    QM_PC(63), QM_PC(64), QM_PC(65), QM_PC(66), QM_PC(67), QM_PC(68),
#undef QM_PC
};

int GetSyntaxTagsCount()
{
    return static_cast<int>(sizeof syntax / sizeof syntax[0]);
}
int GetUIDTagsCount()
{
    return static_cast<int>(sizeof uidtags / sizeof uidtags[0]);
}
int GetPresentationContextCount()
{
    return static_cast<int>(sizeof g_vPresentationContexts / sizeof g_vPresentationContexts[0]);
}

unsigned char GetContextID(CStringA uid)
{
    // Positions 0 to 68 give the odd IDs 1 to 137. Zero is never produced by a match, so it can
    // mean not found. Position 128 would give 257, which no longer fits the byte.
    for (int p = 0; p < GetPresentationContextCount(); ++p)
        if (strcmp(g_vPresentationContexts[p], uid) == 0) return static_cast<unsigned char>(2 * p + 1);
    return 0;
}
