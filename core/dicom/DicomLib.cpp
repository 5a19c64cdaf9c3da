#include "DicomLib.h"

// One translation unit, so that these are built in this order and destroyed in reverse order.
CDicomDictionary g_clDicomDictionary;
CDicomModality g_clDicomModalities;
CDicomLib g_clDicomLib;

bool g_bUseExtDictionary = false;
CStringA g_strExtDictionaryFile;

// Deleting the element clipboard (CDicomTag::g_vpTagCopy) comes with the element class.
CDicomLib::~CDicomLib() {}
