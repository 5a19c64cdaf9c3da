// Editing side of CDicomHeader: elements in and out of the list and of sequence items, with group
// lengths, sequence lengths, the pixel module and the character set of text values kept in step.
#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "DicomLib.h"
#include "NSDicomString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
bool IsTag(const CDicomTag* e, unsigned short group, unsigned short element)
{
    return e && e->GetGroup() == group && e->GetElement() == element;
}

bool IsCharsetText(const CStringA& vr)
{
    return vr == "SH" || vr == "LO" || vr == "ST" || vr == "LT" || vr == "PN" || vr == "UT";
}

CStringA Trimmed(CStringA text)
{
    text.Trim();
    return text;
}

CStringA CharsetOf(const CDicomTag* e)
{
    return e ? Trimmed(e->DataToCString("ISO_IR 100")) : CStringA();
}

// Sorted position of a tag in a list: after every lower group, and after lower element numbers.
size_t SortedPosition(const std::vector<CDicomTag*>& list, unsigned short group, unsigned short element)
{
    size_t pos = 0;
    while (pos < list.size() && list[pos] && list[pos]->GetGroup() < group)
        ++pos;
    while (pos < list.size() && list[pos] && list[pos]->GetGroup() == group &&
           list[pos]->GetElement() < element)
        ++pos;
    return pos;
}

void StoreUL(CDicomTag* e, uint32_t value)
{
    auto* bytes = static_cast<unsigned char*>(std::malloc(4));
    if (!bytes) return;
    std::memcpy(bytes, &value, 4);
    e->SetData(4, 0, bytes);
}
} // namespace

// ---------------------------------------------------------------- top-level elements

void CDicomHeader::AfterTransferSyntaxChange(bool wasExplicit)
{
    // The flags follow (0002,0010) at once: a network send has no later point to catch up.
    UpdateTransferSyntax();
    if (m_bExplicitVRFile != wasExplicit) NormaliseLengths(*this, m_bExplicitVRFile);
}

bool CDicomHeader::AddTag(CDicomTag* element)
{
    if (!element) return false;
    const CStringA oldCharset = Trimmed(GetCodePageString());
    const bool wasExplicit = m_bExplicitVRFile;
    const unsigned short group = element->GetGroup(), number = element->GetElement();
    if (!CTagArray::AddTag(element)) return false;
    CDicomTag* listed = GetTag(group, number);
    UpdatePixelModule(listed);
    if (number != 0x0000)
    {
        if (group == 0x0008 && number == 0x0005)
        {
            const CStringA newCharset = Trimmed(GetCodePageString());
            if (newCharset.Compare(oldCharset) != 0) ChangeCodePage(oldCharset, newCharset);
        }
        UpdateGroupLengthField(group);
        if (group == 0x0018 && number == 0x6011) m_clUSRegions.Create(this);
        UpdateWindowModule(*this);
    }
    if (group == 0x0002 && number == 0x0010) AfterTransferSyntaxChange(wasExplicit);
    return true;
}

bool CDicomHeader::ReplaceTag(CDicomTag* element)
{
    if (!element) return false;
    const CStringA oldCharset = Trimmed(GetCodePageString());
    const bool wasExplicit = m_bExplicitVRFile;
    const unsigned short group = element->GetGroup(), number = element->GetElement();
    element->SetParentTag(nullptr);
    auto same = std::find_if(begin(), end(), [&](CDicomTag* e) { return IsTag(e, group, number); });
    if (same != end())
    {
        if (*same != element) delete *same;
        *same = element;
    }
    else
        insert(begin() + (std::ptrdiff_t)SortedPosition(*this, group, number), element);
    if (number != 0x0000)
    {
        if (group == 0x0008 && number == 0x0005)
        {
            const CStringA newCharset = Trimmed(GetCodePageString());
            if (newCharset.Compare(oldCharset) != 0) ChangeCodePage(oldCharset, newCharset);
        }
        UpdateGroupLengthField(group);
    }
    if (group == 0x0002 && number == 0x0010) AfterTransferSyntaxChange(wasExplicit);
    return true;
}

bool CDicomHeader::AddDICOMDIRTag(CDicomTag* element)
{
    if (!element) return false;
    const CStringA oldCharset = Trimmed(GetCodePageString());
    const unsigned short group = element->GetGroup(), number = element->GetElement();
    if (CDicomTag* listed = GetTag(group, number))
    {
        listed->Modify(element, false);
        listed->SetParentTag(nullptr);
    }
    else
    {
        auto* copy = new CDicomTag(*element);
        copy->SetParentTag(nullptr);
        insert(begin() + (std::ptrdiff_t)SortedPosition(*this, group, number), copy);
    }
    if (number != 0x0000)
    {
        if (group == 0x0008 && number == 0x0005)
        {
            const CStringA newCharset = Trimmed(GetCodePageString());
            if (newCharset.Compare(oldCharset) != 0) ChangeCodePage(oldCharset, newCharset);
        }
        UpdateGroupLengthField(group);
    }
    return true;
}

bool CDicomHeader::ModifyWrongCodePageTag(CDicomTag* element)
{
    if (!IsTag(element, 0x0008, 0x0005)) return false;
    CTagArray::AddTag(element);
    UpdateGroupLengthField(0x0008);
    return true;
}

bool CDicomHeader::CreateTag(unsigned short group, unsigned short element)
{
    CDicomTag tag(group, element);
    AddTag(&tag);
    return true;
}

bool CDicomHeader::Create(unsigned short group, unsigned short element, unsigned int offset,
                          unsigned short shortSize, unsigned int longSize, unsigned char* data)
{
    const unsigned int length =
        shortSize ? shortSize : (longSize != CDicomTag::UNDEFINED_LENGTH ? longSize : 0);
    unsigned char* copy = nullptr;
    if (data && length)
    {
        copy = static_cast<unsigned char*>(std::malloc(length));
        if (!copy) return false;
        std::memcpy(copy, data, length);
    }
    CDicomTag tag(group, element);
    tag.SetData(shortSize, longSize, copy);
    AddTag(&tag);
    if (CDicomTag* listed = GetTag(group, element)) listed->SetOffset(offset);
    return true;
}

bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, short value)
{
    CDicomTag* tag = GetTag(group, element);
    return tag && tag->ModifyValue(value);
}
bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, int value)
{
    CDicomTag* tag = GetTag(group, element);
    return tag && tag->ModifyValue(value);
}
bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, unsigned short value)
{
    CDicomTag* tag = GetTag(group, element);
    return tag && tag->ModifyValue(value);
}
bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, unsigned int value)
{
    if (element == 0x0002) return false;
    CDicomTag* tag = GetTag(group, element);
    return tag && tag->ModifyValue(value);
}
bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, float value)
{
    CDicomTag* tag = GetTag(group, element);
    return tag && tag->ModifyValue(value);
}
bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, double value)
{
    CDicomTag* tag = GetTag(group, element);
    return tag && tag->ModifyValue(value);
}

bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, const char* text,
                               unsigned int length)
{
    CDicomTag* tag = GetTag(group, element);
    if (!tag) return false;
    const CStringA oldCharset = Trimmed(GetCodePageString());
    const bool ok = tag->ModifyValue(text, length);
    if (ok && group == 0x0008 && element == 0x0005)
    {
        const CStringA newCharset = Trimmed(GetCodePageString());
        if (newCharset.Compare(oldCharset) != 0) ChangeCodePage(oldCharset, newCharset);
    }
    UpdateGroupLengthField(group);
    return ok;
}

bool CDicomHeader::GetPaddingValue(int& value)
{
    CDicomTag* tag = GetTag(0x0028, 0x0120);
    if (!tag || !tag->GetData() || !tag->GetDataSize()) return false;
    const unsigned char* data = tag->GetData();
    const CStringA vr = tag->GetVR();
    const unsigned int length = tag->GetDataSize();
    if ((vr == "US" || vr == "SS") && length < 2) return false;
    if (vr == "US")
    {
        uint16_t u = 0;
        std::memcpy(&u, data, 2);
        value = (IsCTModality() && m_nPixelRepresentation > 0) ? int(int16_t(u)) : int(u);
        return true;
    }
    if (vr == "SS")
    {
        int16_t s = 0;
        std::memcpy(&s, data, 2);
        value = s;
        return true;
    }
    if (length == 2)
    {
        uint16_t u = 0;
        std::memcpy(&u, data, 2);
        value = u;
        return true;
    }
    if (length == 4)
    {
        int32_t i = 0;
        std::memcpy(&i, data, 4);
        value = i;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- character sets

void CDicomHeader::ReencodeList(std::vector<CDicomTag*>& list, const CStringA& oldCharset,
                                const CStringA& newCharset, CDicomTag* sequence)
{
    for (CDicomTag* e : list)
    {
        if (!e) continue;
        const CStringA vr = e->GetVR();
        if (IsCharsetText(vr) && e->GetDataSize() && e->GetData())
        {
            // Through UTF-8: decoded with the old set, encoded with the new one. A value that
            // cannot be decoded or has no form in the new set keeps its bytes.
            const std::string bytes(reinterpret_cast<const char*>(e->GetData()), e->GetDataSize());
            CStringA text = NSDicomString::getString_ofCodepage(bytes.c_str(), oldCharset, vr);
            // Padding is not part of the value; the new bytes get their own.
            text.TrimRight();
            if (text.IsEmpty()) continue;
            const CStringA encoded = NSDicomString::getCString_ofCodepage(text, newCharset, vr);
            if (encoded.IsEmpty()) continue;
            CDicomTag* parent = e->GetParentTag();
            e->ModifyData((unsigned long)encoded.GetLength(),
                          reinterpret_cast<const unsigned char*>(encoded.GetString()));
            e->SetParentTag(parent);
            if (sequence) UpdateSQGroupLengthField(sequence, e->GetGroup());
        }
        else if (vr == "SQ" || (e->IsUndefinedLength() && (vr == "UN" || !m_bExplicitVRFile)))
            ChangeSQCodePage(e, oldCharset, newCharset);
    }
}

void CDicomHeader::ChangeCodePage(CStringA oldCharset, CStringA newCharset)
{
    ReencodeList(*this, oldCharset, newCharset, nullptr);
    std::vector<unsigned short> groups;
    for (CDicomTag* e : *this)
        if (e && e->GetElement() == 0x0000) groups.push_back(e->GetGroup());
    for (unsigned short group : groups)
        UpdateGroupLengthField(group);
}

void CDicomHeader::ChangeSQCodePage(CDicomTag* sequence, CStringA oldCharset, CStringA newCharset)
{
    if (!sequence || sequence->IsItem()) return;
    for (CDicomTag* item : sequence->GetSQSubTag())
    {
        if (!item) continue;
        // An item with a character set of its own is not affected by the data set's.
        if (!CharsetOf(item->GetSQTag((unsigned short)0x0008, (unsigned short)0x0005)).IsEmpty()) continue;
        ReencodeList(item->GetSQSubTag(), oldCharset, newCharset, sequence);
    }
    CalculateSQSize(sequence);
}

// ---------------------------------------------------------------- sequence items

CDicomTag* CDicomHeader::GetSQTag(CDicomTag* sequence, unsigned long item, unsigned short group,
                                  unsigned short element)
{
    if (!sequence) return nullptr;
    CDicomTag* entry = sequence->GetSQTag(item);
    if (!entry) return nullptr;
    if (!entry->GetSQTagCount()) return IsTag(entry, group, element) ? entry : nullptr;
    return entry->GetSQTag(group, element);
}

void CDicomHeader::InsertSQTag(CDicomTag* sequence, unsigned long item, CDicomTag* element, CStringA charset)
{
    if (!element) return;
    CDicomTag* entry = sequence ? sequence->GetSQTag(item) : nullptr;
    if (!entry)
    {
        delete element; // handed over: not wanted, so not kept
        return;
    }
    if (element->GetVR().IsEmpty()) element->SetVR(element->GetPossibleVR());
    const unsigned short group = element->GetGroup(), number = element->GetElement();
    const bool isCharset = group == 0x0008 && number == 0x0005;
    CStringA oldCharset, newCharset;
    if (isCharset)
    {
        newCharset = CharsetOf(element);
        CDicomTag* own = entry->GetSQTag(group, number);
        oldCharset = own ? CharsetOf(own) : Trimmed(charset);
    }
    std::vector<CDicomTag*>& children = entry->GetSQSubTag();
    auto same =
        std::find_if(children.begin(), children.end(), [&](CDicomTag* e) { return IsTag(e, group, number); });
    if (same != children.end())
    {
        if (*same != element) delete *same;
        *same = element;
    }
    else
        children.insert(children.begin() + (std::ptrdiff_t)SortedPosition(children, group, number), element);
    element->SetParentTag(entry);
    if (isCharset && oldCharset.Compare(newCharset) != 0)
        ReencodeList(children, oldCharset, newCharset, sequence);
    CalculateSQSize(sequence);
    UpdateSQGroupLengthField(sequence, group);
}

void CDicomHeader::AddSQTag(CDicomTag* sequence, unsigned long item, CDicomTag* element, CStringA charset)
{
    if (!element) return;
    InsertSQTag(sequence, item, new CDicomTag(*element), charset);
}

void CDicomHeader::RemoveSQTag(CDicomTag* sequence, unsigned long item, unsigned short group,
                               unsigned short element, CStringA charset)
{
    if (!sequence) return;
    CDicomTag* entry = sequence->GetSQTag(item);
    if (!entry) return;
    CDicomTag* removed = nullptr;
    CDicomTag* container = nullptr;
    if (!entry->GetSQTagCount())
    {
        if (IsTag(entry, group, element))
        {
            auto& items = sequence->GetSQSubTag();
            items.erase(items.begin() + (std::ptrdiff_t)item);
            removed = entry;
            container = sequence;
        }
    }
    else
    {
        auto& children = entry->GetSQSubTag();
        auto it = std::find_if(children.begin(), children.end(),
                               [&](CDicomTag* e) { return IsTag(e, group, element); });
        if (it != children.end())
        {
            removed = *it;
            children.erase(it);
            container = entry;
        }
    }
    if (removed && IsTag(removed, 0x0008, 0x0005))
    {
        const CStringA was = CharsetOf(removed), now = Trimmed(charset);
        if (was.Compare(now) != 0)
        {
            if (container == sequence)
                ChangeSQCodePage(sequence, was, now);
            else
                ReencodeList(container->GetSQSubTag(), was, now, sequence);
        }
    }
    delete removed;
    CalculateSQSize(sequence);
    UpdateSQGroupLengthField(sequence, group);
}

// ---------------------------------------------------------------- batch modification

namespace
{
bool ModeAllows(const CDicomTag* listed, const CDicomTag* match, int mode)
{
    if (mode == 2) return CDicomTag::IsEqualDataTags(listed, match);
    if (mode == 0) return listed->GetDataSize() == 0;
    return true;
}
} // namespace

long CDicomHeader::ModifyTagValue(CDicomTag* match, CDicomTag* replacement, int mode)
{
    if (!match || !replacement) return 0;
    long count = 0;
    const CStringA charset = Trimmed(GetCodePageString());
    for (size_t i = 0; i < size(); ++i)
    {
        CDicomTag* e = (*this)[i];
        if (!e) continue;
        if (e->GetSQTagCount())
        {
            const long below = ModifySQTagValue(e, match, replacement, mode, charset);
            if (below)
            {
                CalculateSQSize(e);
                UpdateSQGroupLengthField(e, e->GetGroup());
                count += below;
            }
        }
        if (IsTag(e, match->GetGroup(), match->GetElement()) && ModeAllows(e, match, mode))
        {
            replacement->SetVR(e->GetVR());
            AddTag(replacement);
            ++count;
        }
    }
    return count;
}

long CDicomHeader::ModifySQTagValue(CDicomTag* sequence, CDicomTag* match, CDicomTag* replacement, int mode,
                                    CStringA charset)
{
    if (!sequence || !match || !replacement) return 0;
    long count = 0;
    for (CDicomTag* child : sequence->GetSQSubTag())
    {
        if (!child) continue;
        if (child->GetSQTagCount())
        {
            const long below = ModifySQTagValue(child, match, replacement, mode, charset);
            if (below)
            {
                CalculateSQSize(sequence);
                UpdateSQGroupLengthField(sequence, sequence->GetGroup());
                count += below;
            }
        }
        if (IsTag(child, match->GetGroup(), match->GetElement()) && ModeAllows(child, match, mode))
        {
            replacement->SetVR(child->GetVR());
            sequence->AddTag(replacement);
            CalculateSQSize(sequence);
            UpdateSQGroupLengthField(sequence, child->GetGroup());
            ++count;
        }
    }
    return count;
}

// ---------------------------------------------------------------- DICOMDIR offsets

void CDicomHeader::ValidateDICOMDIROffsets()
{
    CDicomTag* records = GetTag(0x0004, 0x1220);
    if (!records) return;
    std::vector<CDicomTag*> items;
    for (CDicomTag* item : records->GetSQSubTag())
        if (item) items.push_back(item);
    std::vector<CDicomTag*> next, lower;
    std::vector<CStringA> types;
    for (CDicomTag* item : items)
    {
        CDicomTag* n = item->GetSQTag((unsigned short)0x0004, (unsigned short)0x1400);
        CDicomTag* l = item->GetSQTag((unsigned short)0x0004, (unsigned short)0x1420);
        CDicomTag* t = item->GetSQTag((unsigned short)0x0004, (unsigned short)0x1430);
        if (!n || !l || !t) break;
        next.push_back(n);
        lower.push_back(l);
        types.push_back(Trimmed(t->DataToCString("ISO_IR 100")));
    }
    const bool links = !items.empty() && next.size() == items.size();
    // Every offset field holds four bytes before positions are measured, so filling them in
    // later moves nothing.
    if (links)
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (next[i]->GetDataSize() != 4) StoreUL(next[i], 0);
            if (lower[i]->GetDataSize() != 4) StoreUL(lower[i], 0);
        }
    for (unsigned short element : {0x1200, 0x1202})
        if (CDicomTag* root = GetTag((unsigned short)0x0004, element))
            if (root->GetDataSize() != 4) StoreUL(root, 0);

    // Positions as the writer lays the file out: preamble, groups below 0002, meta group, the rest.
    PrepareWrite();
    Sink counter;
    counter.owner = this;
    if (GetHasPreable()) counter.Put(nullptr, 132);
    auto wanted = [this](CDicomTag* e) { return e && (e->GetElement() != 0x0000 || HasGroupLength()); };
    if (!GetHasPreable())
        for (CDicomTag* e : *this)
            if (wanted(e) && e->GetGroup() < 0x0002) EmitTagItem(counter, e);
    EmitMeta(counter);
    for (CDicomTag* e : *this)
    {
        if (e == records) break;
        if (wanted(e) && e->GetGroup() != 0x0002 && (GetHasPreable() || e->GetGroup() > 0x0002))
            EmitTagItem(counter, e);
    }
    uint64_t position = counter.count + (m_bExplicitVRFile ? 12 : 8);
    std::vector<uint32_t> offsets;
    for (CDicomTag* item : items)
    {
        offsets.push_back((uint32_t)position);
        Sink itemCounter;
        itemCounter.owner = this;
        EmitTagItem(itemCounter, item);
        position += itemCounter.count;
    }
    const uint32_t first = offsets.empty() ? (uint32_t)position : offsets.front();
    uint32_t lastPatient = first;
    for (size_t i = 0; i < items.size(); ++i)
    {
        CDicomTag* t = items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1430);
        if (t && Trimmed(t->DataToCString("ISO_IR 100")).CompareNoCase("PATIENT") == 0)
            lastPatient = offsets[i];
    }
    if (CDicomTag* root = GetTag((unsigned short)0x0004, (unsigned short)0x1200)) StoreUL(root, first);
    if (CDicomTag* root = GetTag((unsigned short)0x0004, (unsigned short)0x1202)) StoreUL(root, lastPatient);
    if (!links) return;

    // Level of a record type: everything below a series (images, reports, ...) is one level, so
    // an image and a report of the same series are siblings.
    auto level = [](const CStringA& type)
    {
        if (type.CompareNoCase("PATIENT") == 0) return 0;
        if (type.CompareNoCase("STUDY") == 0) return 1;
        if (type.CompareNoCase("SERIES") == 0) return 2;
        return 3;
    };
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i)
    {
        const CStringA& type = types[i];
        uint32_t nextOffset = 0;
        for (size_t j = i + 1; j < count; ++j)
        {
            if (level(types[j]) == level(type))
            {
                nextOffset = offsets[j];
                break;
            }
            // A record of a higher level ends the search for a sibling.
            if (level(types[j]) < level(type)) break;
        }
        uint32_t lowerOffset = 0;
        for (size_t j = i + 1; j < count; ++j)
        {
            if (types[j].Compare(type) == 0) continue;
            const bool child = (type.CompareNoCase("PATIENT") == 0 && types[j].CompareNoCase("STUDY") == 0) ||
                               (type.CompareNoCase("STUDY") == 0 && types[j].CompareNoCase("SERIES") == 0) ||
                               (type.CompareNoCase("SERIES") == 0 && types[j].CompareNoCase("PATIENT") != 0 &&
                                types[j].CompareNoCase("STUDY") != 0);
            if (child) lowerOffset = offsets[j];
            break;
        }
        StoreUL(next[i], nextOffset);
        StoreUL(lower[i], lowerOffset);
    }
}

// ---------------------------------------------------------------- predicates and text

bool CDicomHeader::IsEditableTag(unsigned short group, unsigned short element)
{
    return element != 0x0000 && !(group == 0x0028 && element == 0x0008);
}

bool CDicomHeader::IsAlphaNumeric(unsigned short group, unsigned short element)
{
    const CStringA vr = g_clDicomDictionary.GetVR(group, element);
    return !(vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN");
}

bool CDicomHeader::TagCanDeleted(unsigned short group, unsigned short element)
{
    if (element == 0x0000) return false;
    if (group == 0x0002)
        return !(element == 0x0001 || element == 0x0010 || element == 0x0012 || element == 0x0013);
    if (group == 0x0028)
    {
        static const unsigned short kKept[] = {0x0002, 0x0004, 0x0008, 0x0010, 0x0011,
                                               0x0100, 0x0101, 0x0102, 0x0103};
        return std::find(std::begin(kKept), std::end(kKept), element) == std::end(kKept);
    }
    return !(group == 0x7FE0 && element == 0x0010);
}

char* CDicomHeader::CStringToChar(const CStringA& text)
{
    return CStringToChar(text, GetCodePageString());
}
char* CDicomHeader::CStringToChar(const CStringA& text, CStringA)
{
    return strdup(text.GetString());
}
char* CDicomHeader::CStringToCharSimple(const CStringA& text)
{
    return strdup(text.GetString());
}
char* CDicomHeader::CStringToCharSimple(const CStringA& text, const CStringA&)
{
    return strdup(text.GetString());
}
CStringA CDicomHeader::CharToCString(const char* text)
{
    return CStringA(text ? text : "");
}
CStringA CDicomHeader::CharToCString(const char* text, CStringA)
{
    return CStringA(text ? text : "");
}
CStringA CDicomHeader::CharToCStringSimple(const char* text)
{
    return text ? CStringA(text) : CStringA();
}
CStringA CDicomHeader::CharToCStringSimple(const char* text, const CStringA&)
{
    return text ? CStringA(text) : CStringA();
}
