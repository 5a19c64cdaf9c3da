// The core library's process-wide objects and the dictionary options the front ends set.
#pragma once

#include "CDicomDictionary.h"
#include "CDicomModality.h"
#include "CStringA.h"

// Holder whose destruction at process exit releases what the library keeps for the whole process.
class CDicomLib
{
  public:
    virtual ~CDicomLib();
};

extern CDicomLib g_clDicomLib;

// Set by the front ends: read the external dictionary file as well (see
// CDicomDictionary::InitializeDictionary).
extern bool g_bUseExtDictionary;
extern CStringA g_strExtDictionaryFile;
