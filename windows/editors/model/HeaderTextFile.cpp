/*
 * Names and writes the text export of a data set. Write first finds the character set in the
 * top-level elements, then hands WriteFileReplacing a callback that writes the mark and each
 * element in order.
 */
#include "HeaderTextFile.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HeaderTextExport.h"
#include "Utility.h"

CString HeaderTextFile::ProposedName(const CString& fileName)
{
    // "a.b.dcm" gives "a.b-Header.txt"; a dot in first place does not count, so ".dcm" gives
    // ".dcm-Header.txt".
    const int dot = fileName.ReverseFind(u'.');
    CString stem = dot > 0 ? fileName.Left(dot) : fileName;
    if (stem.IsEmpty()) stem = fileName;
    return stem + u"-Header.txt";
}

bool HeaderTextFile::Write(CDicomHeader& header, const std::string& path)
{
    CStringA charset;
    for (CDicomTag* tag : header)
        if (tag && tag->GetGroup() == 0x0008 && tag->GetElement() == 0x0005)
        {
            charset = tag->DataToCString("ISO_IR 100");
            charset.Trim();
            break;
        }
    return WriteFileReplacing(CStringA(path.c_str()),
                              [&](FILE* file)
                              {
                                  static const unsigned char bom[2] = {0xFF, 0xFE};
                                  bool ok = std::fwrite(bom, 1, 2, file) == 2;
                                  // The call stands before "&& ok", so later elements are still
                                  // written after a failure, yet one failure makes the whole
                                  // result false.
                                  for (CDicomTag* tag : header)
                                      if (tag)
                                          ok = WriteDicomTag(file, &header, tag, -1, charset, true) && ok;
                                  return ok;
                              });
}
