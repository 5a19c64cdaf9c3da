#include "DicomLib.h"

#include "CDicomTag.h"

// One translation unit, so that these are built in this order and destroyed in reverse order.
CDicomDictionary g_clDicomDictionary;
CDicomModality g_clDicomModalities;
// The clipboard lives here, ahead of its holder, so that it still exists when the holder empties it.
std::vector<CDicomTag*> CDicomTag::g_vpTagCopy;
CDicomLib g_clDicomLib;

bool g_bUseExtDictionary = false;
CStringA g_strExtDictionaryFile;

CDicomLib::~CDicomLib()
{
    for (CDicomTag* tag : CDicomTag::g_vpTagCopy)
        delete tag;
    CDicomTag::g_vpTagCopy.clear();
}
