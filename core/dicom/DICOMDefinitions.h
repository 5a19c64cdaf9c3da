// Fixed DICOM vocabulary: transfer syntaxes, named UIDs and the presentation contexts the network offers.
#pragma once

#include "CStringA.h"

struct _UIDTAGS
{
    char UID[256];
    char name[256];
};

extern const _UIDTAGS syntax[27];
extern const _UIDTAGS uidtags[140];
extern CStringA g_vPresentationContexts[69];

int GetSyntaxTagsCount();
int GetUIDTagsCount();
int GetPresentationContextCount();
// 2 × position + 1 of the abstract syntax in g_vPresentationContexts (exact match), or 0.
unsigned char GetContextID(CStringA uid);
