// Reads arbitrary bytes as a data set and runs everything the header viewers do with one: the rows of
// every tab with both filters, the items of every sequence at any depth, the viewer choice, the number
// lists, the value copies with the inspector over them, and the UTF-16 export.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "HeaderRowEngine.h"
#include "HeaderTextExport.h"
#include "HexInspector.h"
#include "NumberList.h"
#include "TagValueCopy.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void Visit(CDicomTag& tag, const CStringA& charset, bool implicitVR, int depth)
{
    HeaderRowEngine::MakeRow(tag, charset, HeaderRowColours::Editability);
    HeaderRowEngine::ViewerFor(tag, implicitVR, true);
    CString title;
    std::vector<CString> items;
    NumberList::Items(tag, title, items);
    uint64_t size = 0;
    unsigned char* copy = TagValueCopy::Copy(tag, size);
    for (uint64_t at : {uint64_t(0), size / 2, size ? size - 1 : 0, size, HexInspector::kNone})
        HexInspector::Values(copy, size, at);
    HexInspector::SelectionText(copy, size, 0, size ? size - 1 : 0);
    std::free(copy);
    if (depth > 8) return;
    for (unsigned long i = 0; i < tag.GetSQTagCount(); ++i)
    {
        CStringA used;
        HeaderRowEngine::ItemRows(&tag, int(i), charset, {0, true, true}, HeaderRowColours::GroupLengths,
                                  &used);
        if (CDicomTag* item = tag.GetSQTag(i))
            for (CDicomTag* child : item->GetSQSubTag())
                if (child) Visit(*child, used, implicitVR, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    CDicomHeader header;
    if (!header.ReadFile(bytes.data(), (unsigned long)bytes.size())) return 0;
    const CStringA charset = header.GetCodePageString();
    for (int tab = 0; tab < 5; ++tab)
        for (int hide = 0; hide < 4; ++hide)
            HeaderRowEngine::ListRows(header, charset, {tab, (hide & 1) != 0, (hide & 2) != 0},
                                      HeaderRowColours::GroupLengths);
    for (CDicomTag* tag : header)
        if (tag) Visit(*tag, charset, header.IsImplicitVR(), 0);
    static FILE* sink = std::fopen("/dev/null", "wb");
    for (CDicomTag* tag : header)
        WriteDicomTag(sink, &header, tag, -1, charset, true);
    return 0;
}
