// PROVISIONAL: see ProvisionalNetwork.h.
#include "ProvisionalNetwork.h"

namespace
{
// Both stay empty until DNL_InitDBase runs. The connections opened here use the image folder, so
// it has to run before the first of them.
CStringA g_strDBFile, g_strImageFolder;
int g_nUSSingle = 0, g_nUSMulti = 0, g_nSingle = 0, g_nMulti = 0, g_nQuality = 95;
} // namespace

// Created unowned and without a name during static initialization; UpdateTransferredSeries holds
// it for its whole run.
HANDLE g_hSQLMutex = CreateMutex(nullptr, false, nullptr);

void DNL_InitDBase(CStringA dbFile, CStringA imageFolder)
{
    g_strDBFile = dbFile;
    // "/data/img" becomes "/data/img/" and an empty folder becomes "/". Testing for empty first
    // keeps the index from being -1.
    if (imageFolder.IsEmpty() || imageFolder[imageFolder.GetLength() - 1] != '/') imageFolder += "/";
    g_strImageFolder = imageFolder;
}
CStringA DNL_GetDBFile()
{
    return g_strDBFile;
}
CStringA DNL_GetImageFolder()
{
    return g_strImageFolder;
}
int DNL_GetUSSingleFrameCompression()
{
    return g_nUSSingle;
}
int DNL_GetUSMultiFrameCompression()
{
    return g_nUSMulti;
}
int DNL_GetSingleFrameCompression()
{
    return g_nSingle;
}
int DNL_GetMultiFrameCompression()
{
    return g_nMulti;
}
int DNL_GetCompressedUSFileQuality()
{
    return g_nQuality;
}
void DNL_SetUSSingleFrameCompression(int value)
{
    g_nUSSingle = value;
}
void DNL_SetUSMultiFrameCompression(int value)
{
    g_nUSMulti = value;
}
void DNL_SetSingleFrameCompression(int value)
{
    g_nSingle = value;
}
void DNL_SetMultiFrameCompression(int value)
{
    g_nMulti = value;
}
void DNL_SetCompressedUSFileQuality(int value)
{
    g_nQuality = value;
}
