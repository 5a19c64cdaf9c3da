// The network dictionary: the command elements of group 0000 and the data
// elements, each with its VR and name, as the DIMSE field lists look them up.
#pragma once

#include <cstddef>

// One dictionary row; only the first VR slot is read, the others are kept
// for the elements the standard lets take either of two VRs.
struct MCNetDictElem
{
    unsigned short m_nGroup;
    unsigned short m_nElement;
    char m_szDescription[256];
    char m_szVR1[3];
    char m_szVR2[3];
    char m_szVR3[3];
};

// The 46 command rows, in table order.
extern const MCNetDictElem _NetDictElems[46];

// The data rows, taken from the core's data dictionary table (group 0000
// left out, a last (FFFF,FFFF) row added); built on first use.
const MCNetDictElem* GetDictElems();
unsigned long GetDictElemCount();
unsigned long GetNetDictElemCount();

// The row a field's tag finds: data rows first, then command rows, the
// repeating overlay and waveform groups folded onto their base group.
// Null when neither table lists the element.
const MCNetDictElem* FindNetDictElem(unsigned short group, unsigned short element);
