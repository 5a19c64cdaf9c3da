#include "NetDictionary.h"

#include "CDicomDictionary.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

const MCNetDictElem _NetDictElems[46] = {
    {0x0000, 0x0000, "Group Length", "UL", "", ""},
    {0x0000, 0x0002, "Affected SOP Class UID", "UI", "", ""},
    {0x0000, 0x0003, "Requested SOP Class UID", "UI", "", ""},
    {0x0000, 0x0100, "Command Field", "US", "", ""},
    {0x0000, 0x0110, "Message ID", "US", "", ""},
    {0x0000, 0x0120, "Message ID Being Responded To", "US", "", ""},
    {0x0000, 0x0600, "Move Destination", "AE", "", ""},
    {0x0000, 0x0700, "Priority", "US", "", ""},
    {0x0000, 0x0800, "Data Set Type", "US", "", ""},
    {0x0000, 0x0900, "Status", "US", "", ""},
    {0x0000, 0x0901, "Offending Element", "AT", "", ""},
    {0x0000, 0x0902, "Error Comment", "LO", "", ""},
    {0x0000, 0x0903, "Error ID", "US", "", ""},
    {0x0000, 0x1000, "Affected SOP Instance UID", "UI", "", ""},
    {0x0000, 0x1001, "Requested SOP Instance UID", "UI", "", ""},
    {0x0000, 0x1002, "Event Type ID", "US", "", ""},
    {0x0000, 0x1005, "Attribute Identifier List", "AT", "", ""},
    {0x0000, 0x1008, "Action Type ID", "US", "", ""},
    {0x0000, 0x1020, "Number of Remaining Sub-operations", "US", "", ""},
    {0x0000, 0x1021, "Number of Completed Sub-operations", "US", "", ""},
    {0x0000, 0x1022, "Number of Failed Sub-operations", "US", "", ""},
    {0x0000, 0x1023, "Number of Warning Sub-operations", "US", "", ""},
    {0x0000, 0x1030, "Move Originator Application Entity Title", "AE", "", ""},
    {0x0000, 0x1031, "Move Originator Message ID", "US", "", ""},
    {0x0000, 0x0001, "Length to End", "UL", "", ""},
    {0x0000, 0x0010, "Recognition Code", "CS", "", ""},
    {0x0000, 0x0200, "Initiator", "AE", "", ""},
    {0x0000, 0x0300, "Receiver", "AE", "", ""},
    {0x0000, 0x0400, "Find Location", "AE", "", ""},
    {0x0000, 0x0850, "Number of Matches", "US", "", ""},
    {0x0000, 0x0860, "Response Sequence Number", "US", "", ""},
    {0x0000, 0x4000, "DIALOG Receiver", "AT", "", ""},
    {0x0000, 0x4010, "Terminal Type", "AT", "", ""},
    {0x0000, 0x5010, "Message Set ID", "SH", "", ""},
    {0x0000, 0x5020, "End Message ID", "SH", "", ""},
    {0x0000, 0x5110, "Display Format", "AT", "", ""},
    {0x0000, 0x5120, "Page Position ID", "AT", "", ""},
    {0x0000, 0x5130, "Text Format ID", "CS", "", ""},
    {0x0000, 0x5140, "Nor/Rev", "CS", "", ""},
    {0x0000, 0x5150, "Add Gray Scale", "CS", "", ""},
    {0x0000, 0x5160, "Borders", "CS", "", ""},
    {0x0000, 0x5170, "Copies", "IS", "", ""},
    {0x0000, 0x5180, "Magnification Type", "CS", "", ""},
    {0x0000, 0x5190, "Erase", "CS", "", ""},
    {0x0000, 0x51A0, "Print", "CS", "", ""},
    {0x0000, 0x51B0, "Overlays", "US", "", ""},
};

namespace
{
uint32_t Key(unsigned short group, unsigned short element)
{
    return (uint32_t(group) << 16) | element;
}

void CopyText(char* dst, size_t size, const char* src)
{
    const size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

// Elements that may be OB or OW are held as OB first, except pixel and curve data,
// which are OW first.
bool PrefersOB(const MCNetDictElem& row)
{
    if (strcmp(row.m_szVR1, "OW") != 0 || strcmp(row.m_szVR2, "OB") != 0) return false;
    const uint32_t key = Key(row.m_nGroup, row.m_nElement);
    return key != 0x50003000 && key != 0x7F000010 && key != 0x7FE00010;
}

struct DataTable
{
    std::vector<MCNetDictElem> rows;
    // First row per tag: the table holds a few tags twice and the first wins.
    std::unordered_map<uint32_t, const MCNetDictElem*> dataIndex;
    std::unordered_map<uint32_t, const MCNetDictElem*> commandIndex;

    DataTable()
    {
        const unsigned long n = g_clDicomDictionary.GetDictionaryDataCount();
        rows.reserve(n + 1);
        for (unsigned long i = 0; i < n; ++i)
        {
            const CDicomDictionary::CDictionaryData* d = g_clDicomDictionary.GetDictionaryData(i);
            if (!d || d->m_nGroup == 0x0000) continue; // command rows live in the command table
            MCNetDictElem row{};
            row.m_nGroup = d->m_nGroup;
            row.m_nElement = d->m_nElement;
            CopyText(row.m_szDescription, sizeof row.m_szDescription, d->m_szDescription);
            CopyText(row.m_szVR1, sizeof row.m_szVR1, d->m_szVR1);
            CopyText(row.m_szVR2, sizeof row.m_szVR2, d->m_szVR2);
            CopyText(row.m_szVR3, sizeof row.m_szVR3, d->m_szVR3);
            if (PrefersOB(row)) std::swap(row.m_szVR1, row.m_szVR2);
            rows.push_back(row);
        }
        if (rows.empty() || rows.back().m_nGroup != 0xFFFF || rows.back().m_nElement != 0xFFFF)
        {
            MCNetDictElem last{};
            last.m_nGroup = 0xFFFF;
            last.m_nElement = 0xFFFF;
            CopyText(last.m_szDescription, sizeof last.m_szDescription, "Unparsed Data");
            CopyText(last.m_szVR1, sizeof last.m_szVR1, "OB");
            rows.push_back(last);
        }
        for (const MCNetDictElem& r : rows)
            dataIndex.emplace(Key(r.m_nGroup, r.m_nElement), &r);
        for (const MCNetDictElem& r : _NetDictElems)
            commandIndex.emplace(Key(r.m_nGroup, r.m_nElement), &r);
    }
};

const DataTable& Table()
{
    static const DataTable table;
    return table;
}

// Overlays repeat in the even groups 6000-6FFF and waveforms in the even
// groups 54xx; odd groups are private and never take a standard row.
unsigned short LookupGroup(unsigned short group)
{
    if ((group & 1) == 0)
    {
        if ((group & 0xFF00) == 0x5400) return 0x5400;
        if (group >= 0x6000 && group <= 0x6FFF) return 0x6000;
    }
    return group;
}
} // namespace

const MCNetDictElem* GetDictElems()
{
    return Table().rows.data();
}

unsigned long GetDictElemCount()
{
    return (unsigned long)Table().rows.size();
}

unsigned long GetNetDictElemCount()
{
    return sizeof _NetDictElems / sizeof _NetDictElems[0];
}

const MCNetDictElem* FindNetDictElem(unsigned short group, unsigned short element)
{
    const DataTable& t = Table();
    const uint32_t key = Key(LookupGroup(group), element);
    if (auto it = t.dataIndex.find(key); it != t.dataIndex.end()) return it->second;
    if (auto it = t.commandIndex.find(key); it != t.commandIndex.end()) return it->second;
    return nullptr;
}
