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
#include <map>
#include <string>

namespace
{
bool IsTag(const CDicomTag* e, unsigned short group, unsigned short element)
{
    return e && e->GetGroup() == group && e->GetElement() == element;
}

// These are text VRs whose bytes depend on Specific Character Set. CS is absent, so (0008,0005)
// itself is not converted when ReencodeList walks a list that contains it.
bool IsCharsetText(const CStringA& vr)
{
    return vr == "SH" || vr == "LO" || vr == "ST" || vr == "LT" || vr == "PN" || vr == "UT";
}

CStringA Trimmed(CStringA text)
{
    text.Trim();
    return text;
}

// A null element gives an empty string, so callers can pass the result of a lookup directly and
// take "empty" to mean that no character set is declared.
CStringA CharsetOf(const CDicomTag* e)
{
    return e ? Trimmed(e->DataToCString("ISO_IR 100")) : CStringA();
}

// Sorted position of a tag in a list: after every lower group, and after lower element numbers.
size_t SortedPosition(const std::vector<CDicomTag*>& list, unsigned short group, unsigned short element)
{
    // The list must already be sorted. With (0008,0018), (0010,0010), (0028,0010) and a new
    // (0010,0020), the first loop stops at 1 and the second at 2, so the new element goes in
    // before (0028,0010). An equal tag gives the position of the existing one, and a null entry
    // ends the search.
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
    // The block is not freed here: SetData is handed the pointer, so it has to come from malloc
    // like the copy made in Create. If the allocation fails, the element keeps its old value.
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
    // Explicit and implicit VR use element headers of different sizes, so stored lengths go stale
    // when the encoding flips between them. A new syntax with the same kind of VR leaves the
    // lengths alone.
    if (m_bExplicitVRFile != wasExplicit) NormaliseLengths(*this, m_bExplicitVRFile);
}

// The element stays the caller's: CreateTag and Create pass a local object, so the list must not
// end up holding this pointer. Follow-up work therefore looks the listed element up again.
bool CDicomHeader::AddTag(CDicomTag* element)
{
    if (!element) return false;
    // The character set and the VR flag have to be read before the list changes. Afterwards
    // GetCodePageString already reports the new set, and ReencodeList would not know how to decode
    // the existing text.
    const CStringA oldCharset = Trimmed(GetCodePageString());
    const bool wasExplicit = m_bExplicitVRFile;
    const unsigned short group = element->GetGroup(), number = element->GetElement();
    if (!CTagArray::AddTag(element)) return false;
    CDicomTag* listed = GetTag(group, number);
    UpdatePixelModule(listed);
    // A group length is itself a derived value, so adding one does not start another recalculation
    // of its group.
    if (number != 0x0000)
    {
        if (group == 0x0008 && number == 0x0005)
        {
            const CStringA newCharset = Trimmed(GetCodePageString());
            // Runs after the new (0008,0005) is listed and converts the text already present.
            // Adding ISO_IR 192 to a data set in ISO_IR 100 rewrites its names and descriptions as
            // UTF-8; adding the same set again changes nothing.
            if (newCharset.Compare(oldCharset) != 0) ChangeCodePage(oldCharset, newCharset);
        }
        UpdateGroupLengthField(group);
        // The ultrasound regions are held apart from the list in m_clUSRegions, so they are built
        // again when their sequence (0018,6011) is added.
        if (group == 0x0018 && number == 0x6011) m_clUSRegions.Create(this);
        UpdateWindowModule(*this);
    }
    if (group == 0x0002 && number == 0x0010) AfterTransferSyntaxChange(wasExplicit);
    return true;
}

// Takes the pointer itself into the list, unlike AddTag, so the element must be on the heap and
// belongs to the header after a true result. UpdatePixelModule, the ultrasound regions and
// UpdateWindowModule are not run from here.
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
        // The caller may pass the very element that is already listed, for instance after editing
        // it in place. Deleting it then would leave a dangling pointer in the list.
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

// Leaves the argument with the caller: an element already listed is modified in place, otherwise a
// copy is inserted at its sorted position. Either way the listed element has no parent, as it sits
// at the top level even if the source came out of a sequence item.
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

// Corrects the declared character set without touching any text, for data whose bytes are right
// but whose label is wrong. It calls the base class directly because CDicomHeader::AddTag would
// convert the text from the old set to the new one.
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
    // The short length wins when it is not zero; otherwise the long one counts, with undefined
    // length taken as 0. So shortSize 0 and longSize 10 copy 10 bytes, while an undefined length
    // copies nothing and only passes the length on to SetData.
    const unsigned int length =
        shortSize ? shortSize : (longSize != CDicomTag::UNDEFINED_LENGTH ? longSize : 0);
    unsigned char* copy = nullptr;
    if (data && length)
    {
        // The caller keeps its buffer; the element gets a block of its own. A failed allocation
        // returns before the list is touched.
        copy = static_cast<unsigned char*>(std::malloc(length));
        if (!copy) return false;
        std::memcpy(copy, data, length);
    }
    CDicomTag tag(group, element);
    tag.SetData(shortSize, longSize, copy);
    AddTag(&tag);
    // The offset is set on the listed element after adding, since the local tag is gone when this
    // method returns.
    if (CDicomTag* listed = GetTag(group, element)) listed->SetOffset(offset);
    return true;
}

bool CDicomHeader::ModifyValue(unsigned short group, unsigned short element, short value)
{
    // The numeric overloads change an existing element and do not create one: a tag that is not
    // listed gives false.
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
    // Read before the value changes, because editing (0008,0005) changes what GetCodePageString
    // returns. Text edits can also change the size of the value, hence the new group length below.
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

// Leaves value untouched when it returns false, which happens when the element is missing or
// empty, or when its length does not fit one of the cases below.
bool CDicomHeader::GetPaddingValue(int& value)
{
    CDicomTag* tag = GetTag(0x0028, 0x0120);
    if (!tag || !tag->GetData() || !tag->GetDataSize()) return false;
    const unsigned char* data = tag->GetData();
    const CStringA vr = tag->GetVR();
    const unsigned int length = tag->GetDataSize();
    // Guards the two-byte copies below against a one-byte value. Longer values are accepted, and
    // their first two bytes are used.
    if ((vr == "US" || vr == "SS") && length < 2) return false;
    if (vr == "US")
    {
        uint16_t u = 0;
        std::memcpy(&u, data, 2);
        // CT images with signed pixels can carry a negative padding value under VR US. The stored
        // number 63536 (hex F830) is then read as -2000, the value the signed pixels hold; for
        // other images it stays 63536.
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
    // Here the VR is neither US nor SS, so the length decides: two bytes are read as unsigned,
    // four as signed, and other lengths are refused.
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
            // A value made up of padding alone is empty after trimming and keeps its bytes.
            if (text.IsEmpty()) continue;
            const CStringA encoded = NSDicomString::getCString_ofCodepage(text, newCharset, vr);
            if (encoded.IsEmpty()) continue;
            // The parent link is saved and put back around ModifyData, so the element stays
            // attached to its item whatever that call does to the link.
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
    // The groups are gathered first so that the list is not being iterated while length elements
    // are updated. Groups without a length element are left out.
    std::vector<unsigned short> groups;
    for (CDicomTag* e : *this)
        if (e && e->GetElement() == 0x0000) groups.push_back(e->GetGroup());
    for (unsigned short group : groups)
        UpdateGroupLengthField(group);
}

void CDicomHeader::ChangeSQCodePage(CDicomTag* sequence, CStringA oldCharset, CStringA newCharset)
{
    // An item is not a sequence, so it is left as it is; its children are reached through the
    // sequence that holds it.
    if (!sequence || sequence->IsItem()) return;
    for (CDicomTag* item : sequence->GetSQSubTag())
    {
        if (!item) continue;
        // An item with a character set of its own is not affected by the data set's.
        if (!CharsetOf(item->GetSQTag((unsigned short)0x0008, (unsigned short)0x0005)).IsEmpty()) continue;
        ReencodeList(item->GetSQSubTag(), oldCharset, newCharset, sequence);
    }
    // Sizes are computed from the inside out: nested sequences were converted and measured during
    // the loop, so the sum taken here sees their new lengths.
    CalculateSQSize(sequence);
}

// ---------------------------------------------------------------- sequence items

CDicomTag* CDicomHeader::GetSQTag(CDicomTag* sequence, unsigned long item, unsigned short group,
                                  unsigned short element)
{
    if (!sequence) return nullptr;
    CDicomTag* entry = sequence->GetSQTag(item);
    if (!entry) return nullptr;
    // A sequence's list can hold an element directly instead of an item with children. Such an
    // entry is compared itself; an empty item has no children either and gives null unless its own
    // tag is the one asked for.
    if (!entry->GetSQTagCount()) return IsTag(entry, group, element) ? entry : nullptr;
    return entry->GetSQTag(group, element);
}

// Owns the element from the call on: it ends up in the item or is deleted, so the caller must not
// use it again unless it knows the item exists. AddSQTag is the variant that leaves the argument
// with the caller. The charset argument is the set the item inherits from outside.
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
        // Until now the item's text was encoded in its own set or, lacking one, in the inherited
        // set. For an item without (0008,0005) in an ISO_IR 100 data set, inserting ISO_IR 192
        // converts its children from ISO_IR 100 to ISO_IR 192. This must be read before the old
        // element is deleted below.
        oldCharset = own ? CharsetOf(own) : Trimmed(charset);
    }
    std::vector<CDicomTag*>& children = entry->GetSQSubTag();
    auto same =
        std::find_if(children.begin(), children.end(), [&](CDicomTag* e) { return IsTag(e, group, number); });
    if (same != children.end())
    {
        // Protects an element that is already in this item and is handed in again.
        if (*same != element) delete *same;
        *same = element;
    }
    else
        children.insert(children.begin() + (std::ptrdiff_t)SortedPosition(children, group, number), element);
    element->SetParentTag(entry);
    if (isCharset && oldCharset.Compare(newCharset) != 0)
        ReencodeList(children, oldCharset, newCharset, sequence);
    // The new element changes the length of its item and so of the whole sequence, and any
    // conversion above may have changed it further, so sizes are taken last.
    CalculateSQSize(sequence);
    UpdateSQGroupLengthField(sequence, group);
}

void CDicomHeader::AddSQTag(CDicomTag* sequence, unsigned long item, CDicomTag* element, CStringA charset)
{
    if (!element) return;
    // The copy is what InsertSQTag takes over or deletes.
    InsertSQTag(sequence, item, new CDicomTag(*element), charset);
}

// Removes one element from an item and frees it. The charset argument is the set that applies to
// the item once it has no (0008,0005) of its own.
void CDicomHeader::RemoveSQTag(CDicomTag* sequence, unsigned long item, unsigned short group,
                               unsigned short element, CStringA charset)
{
    if (!sequence) return;
    CDicomTag* entry = sequence->GetSQTag(item);
    if (!entry) return;
    CDicomTag* removed = nullptr;
    CDicomTag* container = nullptr;
    // The entry is either an element placed directly in the sequence or an empty item. In the
    // first case the entry itself leaves the sequence's list; an empty item does not match and
    // stays.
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
        // Without its own character set the item falls back to the inherited one, so its text must
        // be converted or it would be decoded wrongly. With ISO_IR 192 removed under an ISO_IR 100
        // data set, the text goes from UTF-8 to Latin-1.
        const CStringA was = CharsetOf(removed), now = Trimmed(charset);
        if (was.Compare(now) != 0)
        {
            if (container == sequence)
                ChangeSQCodePage(sequence, was, now);
            else
                ReencodeList(container->GetSQSubTag(), was, now, sequence);
        }
    }
    // Deleted this late because the character set is still read from it above. When nothing
    // matched, the pointer is null and the delete does nothing.
    delete removed;
    CalculateSQSize(sequence);
    UpdateSQGroupLengthField(sequence, group);
}

// ---------------------------------------------------------------- batch modification

namespace
{
// Mode 2 accepts an element whose data equals that of match, mode 0 accepts an element without a
// value, and any other mode accepts by tag alone.
bool ModeAllows(const CDicomTag* listed, const CDicomTag* match, int mode)
{
    if (mode == 2) return CDicomTag::IsEqualDataTags(listed, match);
    if (mode == 0) return listed->GetDataSize() == 0;
    return true;
}
} // namespace

// Applies the replacement wherever the tag of match occurs, in nested sequences as well, and
// returns how many places matched. Null arguments count as no match.
long CDicomHeader::ModifyTagValue(CDicomTag* match, CDicomTag* replacement, int mode)
{
    if (!match || !replacement) return 0;
    long count = 0;
    const CStringA charset = Trimmed(GetCodePageString());
    // AddTag can change the list while this loop runs, so the loop goes by index and asks for the
    // size again each round; an iterator could become invalid.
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
            // The replacement takes over the VR of the element found, which may differ from one
            // place to the next.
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
                // The nested call has already measured the child, so the lengths of this level are
                // brought up to date from it on the way back up.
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

namespace
{
// The value of a record's 4-byte offset element, 0 when it is missing or not 4 bytes.
uint32_t OffsetValue(const CDicomTag* e)
{
    uint32_t value = 0;
    if (e && e->GetData() && e->GetDataSize() == 4) std::memcpy(&value, e->GetData(), 4);
    return value;
}

// Record In-use Flag 0000 marks a record that is no longer part of the tree.
bool InUse(const CDicomTag* item)
{
    const CDicomTag* flag = item->GetSQTag((unsigned short)0x0004, (unsigned short)0x1410);
    // A missing or too short flag counts as in use. Of two-byte values only 0000 switches a record
    // off; FFFF leaves it on.
    return !flag || !flag->GetData() || flag->GetDataSize() < 2 || flag->GetData()[0] || flag->GetData()[1];
}

// Level of a record type: everything below a series (images, reports, ...) is one level, so an
// image and a report of the same series are siblings.
int Level(const CStringA& type)
{
    if (type.CompareNoCase("PATIENT") == 0) return 0;
    if (type.CompareNoCase("STUDY") == 0) return 1;
    if (type.CompareNoCase("SERIES") == 0) return 2;
    return 3;
}
} // namespace

// Turns the stored byte offsets into record indexes and checks that they form a proper tree. In
// next and lower, -1 means no link. False means a missing or empty record sequence, an offset that
// names no record, a record reached twice, or a record in use that was not reached; links may then
// be partly filled.
bool CDicomHeader::LinkDICOMDIRRecords(DirectoryLinks& links) const
{
    links = DirectoryLinks();
    const CDicomTag* records = GetTag(0x0004, 0x1220);
    if (!records) return false;
    const std::vector<CDicomTag*>& items = records->GetSQSubTag();
    links.next.assign(items.size(), -1);
    links.lower.assign(items.size(), -1);
    // A record's offset is where its item tag starts: 8 bytes before the value read.
    std::map<uint64_t, size_t> byOffset;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->GetOffset() >= 8) byOffset.emplace(items[i]->GetOffset() - 8, i);
    // Zero is the stored form of "no link" and gives -1. An offset at which no record starts gives
    // -2, which makes the whole check fail.
    auto indexOf = [&](uint32_t offset) -> long
    {
        if (offset == 0) return -1;
        const auto it = byOffset.find(offset);
        return it == byOffset.end() ? -2 : long(it->second);
    };
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (!items[i]) continue;
        links.next[i] =
            indexOf(OffsetValue(items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1400)));
        links.lower[i] =
            indexOf(OffsetValue(items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1420)));
        if (links.next[i] == -2 || links.lower[i] == -2) return false;
    }
    const long root = indexOf(OffsetValue(GetTag(0x0004, 0x1200)));
    if (root < 0) return false;
    // The chain has not been checked for loops yet, so its length is capped: at most one entry
    // more than there are records. A looping chain is then rejected by the seen test below.
    for (long at = root; at >= 0 && links.roots.size() <= items.size(); at = links.next[size_t(at)])
        links.roots.push_back(size_t(at));
    // Depth first without recursion: a hostile file's chains are as long as it has records.
    std::vector<char> seen(items.size(), 0);
    std::vector<long> pending{root};
    while (!pending.empty())
    {
        long at = pending.back();
        pending.pop_back();
        // A chain of siblings: each record goes out, its next waits below its lower-level records.
        for (; at >= 0; at = links.next[size_t(at)])
        {
            // A second visit means a loop or two links to one record. Since a record is expanded
            // once at most, this also bounds the running time.
            if (seen[size_t(at)]) return false;
            seen[size_t(at)] = 1;
            links.treeOrder.push_back(size_t(at));
            if (links.lower[size_t(at)] >= 0)
            {
                // The lower record is pushed last, so it is taken first. With patient 0, its study
                // 1 and patient 2, next[0] is 2 and lower[0] is 1, which gives the order 0, 1, 2.
                // A pushed -1 is dropped by the loop condition.
                pending.push_back(links.next[size_t(at)]);
                pending.push_back(links.lower[size_t(at)]);
                break;
            }
        }
    }
    // An unreached record is accepted if its flag says it is not in use.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && !seen[i] && InUse(items[i])) return false;
    return true;
}

// Works in three passes whose order matters: find the links as record indexes, give the offset
// fields their final size, then measure the layout and store the positions. Storing before
// measuring would write offsets that are still unknown.
void CDicomHeader::ValidateDICOMDIROffsets()
{
    CDicomTag* records = GetTag(0x0004, 0x1220);
    if (!records) return;
    const std::vector<CDicomTag*>& items = records->GetSQSubTag();
    const size_t count = items.size();
    std::vector<CStringA> types(count);
    for (size_t i = 0; i < count; ++i)
        if (items[i])
            if (CDicomTag* t = items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1430))
                types[i] = Trimmed(t->DataToCString("ISO_IR 100"));

    // Records read from a file know where they were: every stored offset that names a record's old
    // position is moved to where that record is written, so the links stay as they are, even in a
    // set stored out of order. Without positions (records made here) or with an offset that names
    // no record, the records' order gives the links: a record's next is the following record of
    // its level before one of a higher level, its lower-level record the one right after it when
    // that is a level below.
    std::vector<long> next(count, -1), lower(count, -1);
    long first = -1, last = -1;
    std::map<uint64_t, size_t> byOffset;
    bool translate = true, anyRecord = false;
    for (size_t i = 0; i < count; ++i)
        if (items[i])
        {
            anyRecord = true;
            // A position below 8 cannot have an item header before it, so it counts as unknown.
            // Two records at one position would make a link ambiguous. Either case drops the
            // stored offsets for the whole set.
            if (items[i]->GetOffset() < 8 || !byOffset.emplace(items[i]->GetOffset() - 8, i).second)
                translate = false;
        }
    // A missing element or a zero is a valid "no link" and leaves -1 in index. False is returned
    // when a nonzero offset names no record.
    auto target = [&](const CDicomTag* e, long& index)
    {
        const uint32_t value = OffsetValue(e);
        index = -1;
        if (value == 0) return true;
        const auto it = byOffset.find(value);
        if (it == byOffset.end()) return false;
        index = long(it->second);
        return true;
    };
    translate = translate && target(GetTag(0x0004, 0x1200), first) && target(GetTag(0x0004, 0x1202), last);
    for (size_t i = 0; translate && i < count; ++i)
        if (items[i])
            translate = target(items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1400), next[i]) &&
                        target(items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1420), lower[i]);
    // Records without a first root record are unreachable for every reader.
    if (translate && anyRecord && first < 0) translate = false;
    if (!translate)
    {
        // The attempt above may have stopped halfway, so its partial links are cleared before the
        // order of the records decides.
        next.assign(count, -1);
        lower.assign(count, -1);
        first = last = -1;
        for (size_t i = 0; i < count; ++i)
        {
            if (!items[i]) continue;
            const CStringA& type = types[i];
            // For PATIENT, STUDY, SERIES, IMAGE, IMAGE, SERIES, PATIENT (0 to 6), next[0] is 6,
            // next[2] is 5 and next[3] is 4. next[4] stays -1, because the series at 5 is of a
            // higher level and ends the search.
            for (size_t j = i + 1; j < count; ++j)
            {
                if (!items[j]) continue;
                if (Level(types[j]) == Level(type))
                {
                    next[i] = long(j);
                    break;
                }
                if (Level(types[j]) < Level(type)) break;
            }
            for (size_t j = i + 1; j < count; ++j)
            {
                if (!items[j] || types[j].Compare(type) == 0) continue;
                const bool child =
                    (type.CompareNoCase("PATIENT") == 0 && types[j].CompareNoCase("STUDY") == 0) ||
                    (type.CompareNoCase("STUDY") == 0 && types[j].CompareNoCase("SERIES") == 0) ||
                    (type.CompareNoCase("SERIES") == 0 && types[j].CompareNoCase("PATIENT") != 0 &&
                     types[j].CompareNoCase("STUDY") != 0);
                if (child) lower[i] = long(j);
                break;
            }
            if (first < 0) first = long(i);
            if (type.CompareNoCase("PATIENT") == 0) last = long(i);
        }
        if (last < 0) last = first;
    }

    // Every offset field holds four bytes before positions are measured, so filling them in later
    // moves nothing. A record without an offset element gets one only when it links somewhere.
    for (size_t i = 0; i < count; ++i)
    {
        if (!items[i]) continue;
        for (const auto& [element, linked] : {std::pair<unsigned short, long>{0x1400, next[i]},
                                              std::pair<unsigned short, long>{0x1420, lower[i]}})
        {
            CDicomTag* field = items[i]->GetSQTag((unsigned short)0x0004, element);
            if (!field && linked >= 0)
            {
                field = new CDicomTag((unsigned short)0x0004, element);
                field->SetVR(CStringA("UL"));
                // The sort that follows moves pointers and not elements, so field still refers to
                // the new element afterwards.
                items[i]->InsertTag(field);
                // Kept in element order, as the reader gives items.
                std::stable_sort(items[i]->GetSQSubTag().begin(), items[i]->GetSQSubTag().end(),
                                 [](const CDicomTag* x, const CDicomTag* y)
                                 {
                                     if (!x || !y) return false;
                                     return x->GetGroup() != y->GetGroup()
                                                ? x->GetGroup() < y->GetGroup()
                                                : x->GetElement() < y->GetElement();
                                 });
            }
            if (field && field->GetDataSize() != 4) StoreUL(field, 0);
        }
    }
    for (unsigned short element : {0x1200, 0x1202})
        if (CDicomTag* root = GetTag((unsigned short)0x0004, element))
            if (root->GetDataSize() != 4) StoreUL(root, 0);
    // Offset elements may have been added or resized, so the lengths are recalculated before
    // anything is measured.
    CalculateSQSize(records);

    // Positions as the writer lays the file out: preamble, groups below 0002, meta group, the rest.
    PrepareWrite();
    Sink counter;
    counter.owner = this;
    // 132 bytes are the 128-byte preamble and the four-byte DICM prefix.
    if (GetHasPreable()) counter.Put(nullptr, 132);
    auto wanted = [this](CDicomTag* e) { return e && (e->GetElement() != 0x0000 || HasGroupLength()); };
    // Without a preamble the groups below 0002 come before the meta group; with one they are
    // counted after it, in the loop below. The two conditions are complementary, so such an
    // element is counted once.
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
    // Skips the header of the record sequence itself: tag 4, VR 2, reserved 2 and length 4 bytes
    // in explicit VR, or tag 4 and length 4 in implicit. If 400 bytes precede an explicit
    // sequence, the first item starts at 412.
    uint64_t position = counter.count + (m_bExplicitVRFile ? 12 : 8);
    std::vector<uint32_t> offsets(count, 0);
    for (size_t i = 0; i < count; ++i)
    {
        if (!items[i]) continue;
        offsets[i] = (uint32_t)position;
        // The model says where the record now is, so a later pass finds the links it stored.
        items[i]->SetOffset(position + 8);
        Sink itemCounter;
        itemCounter.owner = this;
        EmitTagItem(itemCounter, items[i]);
        position += itemCounter.count;
    }
    auto at = [&](long index) { return index >= 0 ? offsets[size_t(index)] : 0u; };
    // The fields already hold four bytes, so these writes change values but no lengths, and the
    // positions just measured stay valid.
    if (CDicomTag* root = GetTag((unsigned short)0x0004, (unsigned short)0x1200)) StoreUL(root, at(first));
    if (CDicomTag* root = GetTag((unsigned short)0x0004, (unsigned short)0x1202)) StoreUL(root, at(last));
    for (size_t i = 0; i < count; ++i)
    {
        if (!items[i]) continue;
        if (CDicomTag* n = items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1400))
            StoreUL(n, at(next[i]));
        if (CDicomTag* l = items[i]->GetSQTag((unsigned short)0x0004, (unsigned short)0x1420))
            StoreUL(l, at(lower[i]));
    }
}

// ---------------------------------------------------------------- predicates and text

bool CDicomHeader::IsEditableTag(unsigned short group, unsigned short element)
{
    // Group lengths are derived from the other elements and would be overwritten by the next
    // update. Number of Frames (0028,0008) is also closed to editing.
    return element != 0x0000 && !(group == 0x0028 && element == 0x0008);
}

bool CDicomHeader::IsAlphaNumeric(unsigned short group, unsigned short element)
{
    // The VR comes from the dictionary and not from the element in the list. Numeric VRs such as
    // US or FD also give true; what is excluded is binary, sequence and unknown data.
    const CStringA vr = g_clDicomDictionary.GetVR(group, element);
    return !(vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN");
}

// Protects what a reader needs to interpret the file: group lengths, key elements of the meta
// group such as the transfer syntax, the elements describing the pixel layout, and the pixel data.
// Other tags give true, listed or not.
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
    // The result is allocated by strdup, so the caller must release it with free, not delete. This
    // holds for the four conversions to char*. The bytes are copied as they are, and the character
    // set argument has no influence.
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
    // Null becomes an empty string, as in the other conversions from char*.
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
