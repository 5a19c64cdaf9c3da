/*
 * Lower-cases the text from the last dot on and passes the path to the loader for that extension.
 */
#include "LoadImageFile.h"

#include "LoadJpeg2000File.h"
#include "LoadTiffFile.h"

MCImage* LoadImageFile(const CString& strPath)
{
    // Without a dot the whole path is compared and matches nothing.
    const int dot = strPath.ReverseFind(u'.');
    CString ext = dot < 0 ? strPath : strPath.Mid(dot);
    ext.MakeLower();
    if (ext == CString(u".tif") || ext == CString(u".tiff")) return LoadTiffFile(strPath);
    if (ext == CString(u".jp2") || ext == CString(u".j2k")) return LoadJpeg2000File(strPath);
    return nullptr;
}
