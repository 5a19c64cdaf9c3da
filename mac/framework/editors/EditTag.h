// The one entry through which every header editor changes an element's value: it picks the panel that
// suits the element (a dedicated panel for a few elements, else the panel of its VR), runs it modally
// and, when the user accepts, writes a new element built from the answer into the data set.
#pragma once

#include "CStringA.h"

class CDicomFile;
class CDicomTag;

// The element is only read; it may be the data set's own one or one the data set does not hold yet.
// The data set's Specific Character Set, when it has one, wins over codePage. skipSpecial 0 offers the
// element to EditSpecialTag first; any other value (the Control key held) goes straight to its VR's
// panel. True when the data set was given a value (always, without a panel, for a group length
// element, which is added when missing); false for cancel, for a VR without a panel (OD, OL, OV, SV,
// UV among others), for the pixel data viewer and for an answer that cannot be stored.
bool EditTag(CDicomFile* file, CDicomTag* tag, CStringA codePage, unsigned char skipSpecial);

// The dedicated panels of Transfer Syntax UID, Modality, Patient's Sex, Rows and Columns and the pixel
// description. True when the element is one of them, whether the user accepted or cancelled; false,
// showing nothing, for any other element or a null argument.
bool EditSpecialTag(CDicomFile* file, CDicomTag* tag, CStringA codePage);
