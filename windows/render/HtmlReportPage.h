// The HTML report of one DICOM file: the bytes of its page and the names of the page, its picture folder
// and its pictures. Writing the files is the exporter's; this part needs no drawing library.
#pragma once

#include "CString.h"

#include <string>

class CDicomHeader;

class HtmlReportPage
{
  public:
    // A base name the report may use: not empty, not "." or "..", and without '/', '\' or NUL, so that the
    // page and its picture folder stay inside the chosen folder.
    static bool IsValidBaseName(const CString& strBaseName);

    // N + ".html", N + "_files", and picture k (counted from 1) inside that folder: N_0001.jpg.
    static CString PageName(const CString& strBaseName);
    static CString PictureFolderName(const CString& strBaseName);
    static CString PictureName(const CString& strBaseName, int nPicture);

    // The page, every line ending CR LF: title and heading with the base name, the patient, study ID and
    // study date lines, a row per top-level element, then one picture reference per picture 1..nPictures
    // ("N_files/N_0001.jpg"). Texts of the file become numeric references; names, descriptions and VRs
    // are escaped; picture paths are percent-encoded where a URL needs it.
    static std::string Build(const CString& strBaseName, const CDicomHeader& header, int nPictures);

    // The value cell of an element: its display text (dates and times formatted) as numeric references
    // of at most its first 512 UTF-16 units, or "&nbsp" when empty.
    static std::string ValueCell(const CString& strValue);
};
