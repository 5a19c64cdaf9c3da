// The header text export of NSDicomString: the macOS panels' way of saving a header as text.
#include "CDicomHeader.h"
#include "HeaderTextExport.h"
#include "NSDicomString.h"
#include "Utility.h"

#include <cstdio>
#include <cstdlib>

bool NSDicomString::saveAsText_withName(CDicomHeader* header, const CStringA& path)
{
    if (!header || path.IsEmpty()) return false;
    char* data = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&data, &size);
    if (!stream) return false;
    const bool text = writeText_toFile(header, stream);
    // Written in one step beside the target and renamed over it: a failed export keeps an older file.
    const bool written = std::fclose(stream) == 0 && text && WriteBinaryFile(path, data, (unsigned long)size);
    std::free(data);
    return written;
}

bool NSDicomString::writeText_toFile(CDicomHeader* header, FILE* file)
{
    if (!header || !file) return false;
    static const unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
    std::fwrite(kBom, 1, sizeof kBom, file);
    CStringA charset = header->GetCodePageString();
    charset.Trim();
    for (CDicomTag* element : *header)
        writeTagInTextFile_ofCodePage_ofFile_inTextFile_withTab(element, charset, header, file, -1);
    return !std::ferror(file);
}

void NSDicomString::writeTagInTextFile_ofCodePage_ofFile_inTextFile_withTab(CDicomTag* element,
                                                                            const CStringA& charset,
                                                                            CDicomHeader*, FILE* file,
                                                                            int level)
{
    WriteHeaderExportLines(file, element, level, charset, HeaderExportForm::Utf8);
}
