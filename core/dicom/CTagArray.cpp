/*
 * Holds a DICOM data set as a vector of owned tag pointers, in ascending group and element order
 * unless a caller appends unsorted, and answers questions about it. The named attributes and the
 * syntax, photometric and modality queries look their element up on each call; some fall back on
 * the cached pixel description. RemoveTag refreshes the group length itself, while AddTag and
 * InsertTag leave that to the caller. Group and sequence lengths all rest on CalculateTagSize,
 * which depends on the encoding flags, so UpdateTransferSyntax has to run after the transfer
 * syntax changes and before anything is measured.
 */
#include "CTagArray.h"

#include "CDicomTag7FE0.h"
#include "PlatformShims.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Sequence items and delimiters carry this group. It has no group length element, so the length
// code passes over it.
constexpr unsigned short kItemGroup = 0xFFFE;

// The value types that ChangeCodePage and ChangeSQCodePage re-encode; a value of another type,
// such as a UID or a date, keeps its bytes.
bool IsTextVR(const CStringA& vr)
{
    return vr == "SH" || vr == "LO" || vr == "ST" || vr == "LT" || vr == "PN" || vr == "UT";
}

// The groups of a list in order of appearance, one entry at each change of group number.
std::vector<unsigned short> GroupsOf(const std::vector<CDicomTag*>& list)
{
    std::vector<unsigned short> groups;
    // The result is a separate vector, so callers may insert or remove tags while they walk it. In
    // an unsorted list a group that comes back is listed again: 0008, 0010, 0008 gives three
    // entries.
    for (CDicomTag* e : list)
        if (e && (groups.empty() || groups.back() != e->GetGroup())) groups.push_back(e->GetGroup());
    return groups;
}

// Returns a malloc'ed 4-byte value in the host's byte order, or null when memory runs out. Only
// the low 32 bits of the sum are kept; UpdateGroupLengthField turns larger sums away before it
// calls this.
unsigned char* NewLengthValue(uint64_t sum)
{
    auto* value = static_cast<unsigned char*>(malloc(4));
    if (value)
    {
        uint32_t v = (uint32_t)sum;
        memcpy(value, &v, 4);
    }
    return value;
}
} // namespace

CTagArray::CTagArray() = default;

// The list owns its tags, so pointers obtained from GetTag end with the array, while the results
// of GetTagCopy belong to whoever asked for them.
CTagArray::~CTagArray()
{
    for (CDicomTag* e : *this)
        delete e;
    clear();
}

// ---- the list ----

CDicomTag* CTagArray::GetTag(unsigned long index) const
{
    return index < size() ? (*this)[index] : nullptr;
}

CDicomTag* CTagArray::GetTag(unsigned short group, unsigned short element) const
{
    return CPixelModule::GetTag(*this, group, element);
}

// Fills a tag the caller owns. When the index is past the end, or out is null, it returns false
// and changes nothing.
bool CTagArray::GetTag(unsigned long index, CDicomTag* out) const
{
    CDicomTag* e = GetTag(index);
    if (!e || !out) return false;
    out->Modify(e, false);
    return true;
}

bool CTagArray::GetTag(unsigned short group, unsigned short element, CDicomTag* out) const
{
    CDicomTag* e = GetTag(group, element);
    if (!e || !out) return false;
    *out = *e;
    return true;
}

// The new tag is not entered in the list, so the caller has to delete it. Null means that there is
// no tag at the index.
CDicomTag* CTagArray::GetTagCopy(unsigned long index) const
{
    CDicomTag* e = GetTag(index);
    return e ? new CDicomTag(e, false) : nullptr;
}

CDicomTag* CTagArray::GetTagCopy(unsigned short group, unsigned short element) const
{
    CDicomTag* e = GetTag(group, element);
    return e ? new CDicomTag(e, false) : nullptr;
}

// Takes over the pointer. After a call that returns true, element names the tag in the list, which
// may be another object than the one passed in, because the passed one is deleted when its number
// is already listed or when a copy was stored instead. A caller must go on with the updated
// reference and drop other pointers to the old object. With bSorted false the tag is appended with
// no check of order or duplicates.
bool CTagArray::InsertTag(CDicomTag*& element, bool bSorted)
{
    if (!element) return false;
    if (!bSorted)
    {
        push_back(element);
        return true;
    }
    // Size calculation and text conversion choose their path by the value representation, so an
    // empty one is filled in before the tag is placed.
    if (!element->GetVRText()[0]) element->SetVR(element->GetPossibleVR());
    // With (0010,0020) last in the list, (0010,0030) or (0018,0010) is appended with no search,
    // while (0010,0010) or a second (0010,0020) goes on to the duplicate check.
    CDicomTag* last = empty() ? nullptr : back();
    // Appending keeps the order when the new tag sorts after the last one.
    if (!last || last->GetGroup() < element->GetGroup() ||
        (last->GetGroup() == element->GetGroup() && last->GetElement() < element->GetElement()))
    {
        push_back(element);
        return true;
    }
    // A tag a data set already holds keeps its first value: a second element of the same tag
    // would be written twice, and a late repeat of a pixel description would no longer match
    // the frames cut from the pixel data before it.
    if (CDicomTag* listed = GetTag(element->GetGroup(), element->GetElement()))
    {
        delete element;
        element = listed;
        return true;
    }
    // AddTag stores a copy, not the object itself, so the original is deleted below and the
    // caller's reference is moved to the listed copy.
    AddTag(element);
    CDicomTag* listed = GetTag(element->GetGroup(), element->GetElement());
    if (listed != element)
    {
        delete element;
        element = listed;
    }
    return true;
}

// Stores a copy and leaves the argument with the caller, which is why temporary objects can be
// passed. A tag already listed is overwritten in place, so pointers to it stay valid and the
// newest value wins; in sorted InsertTag the first value wins instead. Group lengths are not
// refreshed here.
bool CTagArray::AddTag(const CDicomTag* element)
{
    if (!element) return false;
    if (CDicomTag* listed = GetTag(element->GetGroup(), element->GetElement()))
    {
        listed->Modify(element, false);
        listed->SetParentTag(nullptr); // top-level elements have no parent
        return true;
    }
    // The position is the first tag that sorts after the new one, which needs a sorted list.
    // Adding (0010,0020) to (0008,0005), (0010,0010), (0010,0030) skips one lower group, then one
    // lower element, and inserts at index 2.
    size_t pos = 0;
    while (pos < size() && (*this)[pos]->GetGroup() < element->GetGroup())
        ++pos;
    while (pos < size() && (*this)[pos]->GetGroup() == element->GetGroup() &&
           (*this)[pos]->GetElement() < element->GetElement())
        ++pos;
    CDicomTag* copy;
    // Top-level pixel data gets the derived type, because CalculateTagSize reaches the frames by a
    // dynamic_cast to it. Video is one stream over all frames and stays a plain tag. IsMPEG reads
    // the transfer syntax from this same list, so (0002,0010) has to be in place before the pixel
    // data is added.
    if (element->GetGroup() == 0x7FE0 && element->GetElement() == 0x0010 && !IsMPEG())
    {
        auto* pixels = new CDicomTag7FE0(element->GetGroup(), element->GetElement());
        pixels->Modify(element);
        copy = pixels;
    }
    else
        copy = new CDicomTag(*element);
    // UpdateSQSize climbs by the parent link until there is none, and CalculateTagSize counts
    // split frames only for a tag without a parent, so a copy taken from inside a sequence must
    // lose its link here.
    copy->SetParentTag(nullptr);
    insert(begin() + (std::ptrdiff_t)pos, copy);
    return true;
}

// Deletes the tag, so pointers to it end here. The refresh that follows may also insert or remove
// the length element of the group: taking out the last other tag of a group removes its length
// too. A loop that removes by index must therefore not count on the list shrinking by exactly one.
bool CTagArray::RemoveTag(unsigned long index)
{
    if (index >= size()) return false;
    CDicomTag* e = (*this)[index];
    // Read before the delete, as the refresh below still needs the numbers.
    unsigned short group = e->GetGroup(), element = e->GetElement();
    delete e;
    erase(begin() + (std::ptrdiff_t)index);
    // Removing a length element must not start a refresh: with group lengths switched on, it would
    // put the element straight back.
    if (element != 0x0000) UpdateGroupLengthField(group);
    return true;
}

bool CTagArray::RemoveTag(unsigned short group, unsigned short element)
{
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] && (*this)[i]->GetGroup() == group && (*this)[i]->GetElement() == element)
            return RemoveTag((unsigned long)i);
    return false;
}

// ---- settings ----

void CTagArray::SetHasGroupLength(bool on)
{
    bool wasOn = m_bHasGroupLength;
    m_bHasGroupLength = on;
    // Only the change from off to on does any work here. After switching off, existing lengths
    // stay in the list until UpdateGroupLengthField next runs for their group; it then removes
    // them, except in group 0002.
    if (!on || wasOn) return;
    // Collected before anything is added, since AddTag can move the vector's storage and would
    // break a loop over the list itself.
    std::vector<unsigned short> groups = GroupsOf(*this);
    // Lengths inside sequences go in first, because each one adds bytes that the enclosing group
    // has to count.
    for (CDicomTag* e : *this)
        if (e && e->GetVR() == "SQ") InsertSQGroupLengthField(e);
    for (unsigned short group : groups)
    {
        if (group == kItemGroup) continue;
        if (!GetTag(group, (unsigned short)0x0000))
        {
            // An empty placeholder is enough at this point; UpdateGroupLengthField, called next,
            // works out the value and replaces it.
            CDicomTag length(group, (unsigned short)0x0000);
            AddTag(&length);
        }
        // Also the groups that had a length: lengths inside their sequences may just have been added.
        UpdateGroupLengthField(group);
    }
}

// Sets the encoding flags from (0002,0010). Without that element both flags keep their values.
// With it the byte order is reset to little endian first, and a UID that fits no case leaves
// m_bExplicitVRFile as it was. Nothing in AddTag calls this, so whoever changes the element has
// to.
void CTagArray::UpdateTransferSyntax()
{
    for (CDicomTag* e : *this)
    {
        if (!e) continue;
        // In a sorted list a group above 0002 means that the element is missing, so the search can
        // stop.
        if (e->GetGroup() > 0x0002) return;
        if (e->GetGroup() != 0x0002 || e->GetElement() != 0x0010) continue;
        m_bLittleEndian = true;
        // DataToChar hands out malloc'ed text, which is freed as soon as it is copied; a null
        // result counts as an empty UID.
        char* text = e->DataToChar(false);
        CStringA uid(text ? text : "");
        free(text);
        // The exact matches must come before the broad test at the end: 1.2.840.10008.1.2 also
        // contains 1.2.840.10008 and would be taken for explicit VR. Compressed syntaxes such as
        // 1.2.840.10008.1.2.4.50 get as far as that last test and become explicit VR, little
        // endian.
        if (uid.CompareNoCase("1.2.840.10008.1.2.1") == 0)
            m_bExplicitVRFile = true;
        else if (uid.CompareNoCase("1.2.840.10008.1.2.2") == 0)
        {
            m_bExplicitVRFile = true;
            m_bLittleEndian = false;
        }
        else if (uid.CompareNoCase("1.2.840.10008.1.2") == 0 || uid.CompareNoCase("1.2.840.10008.1.20") == 0)
            m_bExplicitVRFile = false;
        else if (uid.Find("1.2.840.10008") >= 0)
            m_bExplicitVRFile = true;
        return;
    }
}

// ---- group lengths and sizes ----

void CTagArray::UpdateGroupLengthField(unsigned short group)
{
    if (group == kItemGroup) return;
    // The length is worked out afresh each time and counts the bytes after the length element, so
    // that element itself is left out. Two tags that take 18 and 22 bytes give 40.
    uint64_t sum = 0;
    for (CDicomTag* e : *this)
    {
        if (!e) continue;
        // Sequences of any group are visited, since their items may hold lengths of this one. This
        // comes before the tag is measured, because an inner length that was still empty grows to
        // 4 bytes here.
        if (e->GetVR() == "SQ") UpdateSQGroupLengthField(e, group);
        if (e->GetGroup() == group && e->GetElement() != 0x0000) sum += CalculateTagSize(e);
    }
    CDicomTag* listed = GetTag(group, (unsigned short)0x0000);
    // The meta group length of a file with a preamble stays even over an empty group: after "DICM" a
    // reader expects the meta group, and the data set's first element need not look like one.
    const bool keepEmptyMeta = group == 0x0002 && listed && m_bHasPreamble;
    // A group of 4 GiB or more cannot state its length; it is written without one.
    if ((sum == 0 && !keepEmptyMeta) || sum > 0xFFFFFFFFull)
    {
        RemoveTag(group, (unsigned short)0x0000);
        return;
    }
    // An existing length in group 0002 is kept up to date even when group lengths are switched
    // off; in other groups it falls through to the removal below.
    if (m_bHasGroupLength || (group == 0x0002 && listed))
    {
        CDicomTag length;
        length.Create(group, 0x0000);
        unsigned char* value = NewLengthValue(sum);
        // The 4 bytes are passed as the first size for explicit VR and as the second for implicit
        // VR. With a preamble the meta group counts as explicit, even in front of an implicit data
        // set.
        bool shortForm = m_bExplicitVRFile || (group == 0x0002 && m_bHasPreamble);
        if (value) length.SetData(shortForm ? 4 : 0, shortForm ? 0 : 4, value);
        length.ValidateTag(nullptr);
        // The offset of the listed element is carried to its replacement before AddTag overwrites
        // it.
        if (listed) length.SetOffset(listed->GetOffset());
        AddTag(&length);
        return;
    }
    if (group != 0x0002) RemoveTag(group, (unsigned short)0x0000);
}

// Recomputes the lengths of one group inside the items of a sequence, going down into nested
// sequences. It only updates values: an item that has no length element for the group does not get
// one here.
void CTagArray::UpdateSQGroupLengthField(CDicomTag* sequence, unsigned short group)
{
    if (!sequence) return;
    for (CDicomTag* item : sequence->GetSQSubTag())
    {
        if (!item || !item->GetSQTagCount()) continue;
        // Nested sequences of any group may hold items with lengths of this group.
        for (CDicomTag* child : item->GetSQSubTag())
            if (child && child->GetVR() == "SQ" && child->GetGroup() != group)
                UpdateSQGroupLengthField(child, group);
        CDicomTag* first = item->GetSQTag(0UL);
        if (first && first->GetGroup() == group && first->GetElement() != 0x0000) continue;
        CDicomTag* length = nullptr;
        uint64_t sum = 0;
        for (CDicomTag* child : item->GetSQSubTag())
        {
            if (!child || child->GetGroup() != group) continue;
            // The nested sequence is brought up to date before it is measured a few lines down, so
            // its size already includes its refreshed lengths.
            if (child->GetVR() == "SQ") UpdateSQGroupLengthField(child, group);
            if (child->GetElement() == 0x0000)
                length = child;
            else
                sum += CalculateTagSize(child);
        }
        if (length)
        {
            unsigned char* value = NewLengthValue(sum);
            length->SetData(value ? 4 : 0, 0, value);
        }
    }
}

// Gives each group in each item a length element, or refreshes the one it has. Nested sequences
// are completed before they are measured, so an outer length counts the 12 bytes (8 of header, 4
// of value) that each inner length element adds.
void CTagArray::InsertSQGroupLengthField(CDicomTag* sequence)
{
    if (!sequence) return;
    for (CDicomTag* item : sequence->GetSQSubTag())
    {
        if (!item || !item->GetSQTagCount()) continue;
        // The group numbers are gathered once, before the loop body runs, so adding length
        // elements to the item does not disturb the loop.
        for (unsigned short group : GroupsOf(item->GetSQSubTag()))
        {
            if (group == kItemGroup) continue;
            CDicomTag* length = nullptr;
            uint64_t sum = 0;
            for (CDicomTag* child : item->GetSQSubTag())
            {
                if (!child || child->GetGroup() != group) continue;
                if (child->GetVR() == "SQ") InsertSQGroupLengthField(child);
                if (child->GetElement() == 0x0000)
                    length = child;
                else
                    sum += CalculateTagSize(child);
            }
            uint32_t value = (uint32_t)sum;
            if (length)
            {
                unsigned char* bytes = NewLengthValue(sum);
                length->SetData(bytes ? 4 : 0, 0, bytes);
            }
            else
            {
                CDicomTag newLength(group, (unsigned short)0x0000, 4u,
                                    reinterpret_cast<unsigned char*>(&value));
                item->AddTag(&newLength);
            }
        }
    }
}

// Call this after changing anything inside a sequence. It climbs from the element through its
// parents, stores a new length in each container on the way, and refreshes the group length once
// it reaches the top-level element.
void CTagArray::UpdateSQSize(CDicomTag* element)
{
    for (CDicomTag* e = element; e; e = e->GetParentTag())
    {
        // Only containers take their length from their children; a plain value keeps its own.
        bool container = e->GetSQTagCount() || e->IsItem() || e->GetVR() == "SQ";
        // A container of undefined length is closed by a delimiter and has no byte count to store.
        if (container && !e->IsUndefinedLength())
        {
            uint64_t sum = 0;
            for (CDicomTag* child : e->GetSQSubTag())
                sum += CalculateTagSize(child);
            // The sum has to stay below the value that marks an undefined length, or the container
            // would be read as one closed by a delimiter.
            if (sum < CDicomTag::UNDEFINED_LENGTH) e->UpdateDataSize((unsigned int)sum);
        }
        if (!e->GetParentTag())
        {
            UpdateGroupLengthField(e->GetGroup());
            return;
        }
    }
}

// Gives the bytes an element takes when written: header, value and, for undefined length, the
// closing delimiter. Containers are measured from their children, not from their stored length.
// The order of the tests matters, as encapsulated OB pixel data and sequences must be caught
// before the plain-value sum at the end. Measuring is not free of side effects: pixel data split
// into frames gets its stored size updated.
uint64_t CTagArray::CalculateTagSize(CDicomTag* element)
{
    if (!element) return 0;
    CStringA vr = element->GetVR();
    bool undefined = element->IsUndefinedLength();
    // Implicit VR does not write the representation, so there an undefined length alone marks a
    // container. In explicit VR, UN and OB of undefined length are containers too, OB holding the
    // fragments of encapsulated pixel data.
    bool sequenceLike =
        vr == "SQ" || (!m_bExplicitVRFile && undefined) || ((vr == "UN" || vr == "OB") && undefined);
    // The content of an undefined-length UN sequence is written as implicit VR whatever the data set's
    // encoding; the element's own sizing knows that.
    if (vr == "UN" && undefined) return CDicomTag::CalculateTagSize(element, m_bExplicitVRFile);
    if (sequenceLike)
    {
        uint64_t size = 8;
        // An explicit VR sequence header takes 12 bytes: tag 4, representation 2, reserved 2,
        // length 4. Items carry no representation and stay at 8, as everything does in implicit
        // VR.
        if (m_bExplicitVRFile && element->GetGroup() != kItemGroup) size = 12;
        if (m_bExplicitVRFile && element->GetElement() == 0xE000) size = 8;
        for (CDicomTag* child : element->GetSQSubTag())
        {
            if (!child) continue;
            // Fragments count as an 8-byte item header plus their bytes. In explicit VR an empty
            // offset table and one fragment of 100 bytes come to 12 + 8 + 108 + 8 = 136, with the
            // delimiter.
            if (vr == "OB")
                size += 8 + (child->IsUndefinedLength() ? 0 : child->GetLongSize());
            else if (child->IsItem() && child->IsUndefinedLength())
                size += CalculateSequenceItemSize(child);
            else
                size += CalculateTagSize(child);
        }
        // The sequence delimiter takes 8 bytes: its tag and a zero length.
        if (undefined) size += 8;
        return size;
    }
    if (element->GetGroup() == 0x7FE0 && element->GetElement() == 0x0010)
    {
        uint64_t header = m_bExplicitVRFile ? 12 : 8;
        // Reached when encapsulated pixel data is not marked OB, for example OW in explicit VR;
        // the sum follows the same pattern as for OB above.
        if (undefined)
        {
            uint64_t size = header;
            for (CDicomTag* child : element->GetSQSubTag())
                if (child) size += (child->IsUndefinedLength() ? 0 : child->GetLongSize()) + 8;
            return size + 8;
        }
        auto* pixels = dynamic_cast<CDicomTag7FE0*>(element);
        // When the value has been split into frames, the total comes from GetValueSize and is
        // written back to the element if it fits. Three frames of 5 bytes in explicit VR give 12 +
        // 15 + 1 = 28. The stored size is 15, without the pad byte.
        if (pixels && pixels->GetFrameCount() && !element->GetParentTag() && IsUncompressed())
        {
            uint64_t frames = pixels->GetValueSize();
            if (frames < CDicomTag::UNDEFINED_LENGTH)
            {
                element->SetShortSize(0);
                element->SetLongSize((unsigned int)frames);
            }
            return header + frames + (frames & 1); // odd frame data is written with a pad byte
        }
        return header + CDicomTag::CalculateTagDataSize(element);
    }
    if (element->IsItem()) return CalculateSequenceItemSize(element);
    uint64_t length = CDicomTag::CalculateTagDataSize(element);
    // Group 0002 is measured as explicit VR whatever the data set uses. Ten bytes of LO take 18 in
    // explicit VR, ten bytes of UT take 22 because of the longer length field, and in implicit VR
    // both take 18.
    if (m_bExplicitVRFile || element->GetGroup() == 0x0002)
        return length + 8 + (CDicomTag::IsTagWithLongSizeData(vr) ? 4 : 0);
    return length + 8;
}

// Elements of 18 and 12 bytes make an item of 8 + 30 = 38 bytes, or 46 with undefined length,
// where the item delimiter adds 8. It recurses through CalculateTagSize for nested sequences.
uint64_t CTagArray::CalculateSequenceItemSize(CDicomTag* item)
{
    if (!item) return 0;
    assert(item->IsItem());
    uint64_t size = 8;
    for (CDicomTag* child : item->GetSQSubTag())
        size += CalculateTagSize(child);
    if (item->IsUndefinedLength()) size += 8;
    return size;
}

// Adds up the items alone, without the header or delimiter of the sequence, so it matches the
// length field of a defined-length sequence and not the bytes the whole element takes.
uint64_t CTagArray::CalculateSequenceDataSize(CDicomTag* sequence)
{
    if (!sequence) return 0;
    assert(sequence->GetVR() == "SQ");
    uint64_t size = 0;
    for (CDicomTag* item : sequence->GetSQSubTag())
        size += CalculateSequenceItemSize(item);
    return size;
}

// ---- character set ----

CStringA CTagArray::GetCodePageString() const
{
    CDicomTag* e = GetTag((unsigned short)0x0008, (unsigned short)0x0005);
    return e ? e->GetAsciiString() : CStringA();
}

unsigned int CTagArray::GetCodePage() const
{
    CDicomTag* e = GetTag((unsigned short)0x0008, (unsigned short)0x0005);
    if (!e) return 0;
    // The name of the character set is itself read as ISO_IR 100, since it cannot be used to
    // decode itself. A return of 0 above means that the data set names none.
    return CDicomTag::CStringCodePageToUINTCodePage(e->DataToCString("ISO_IR 100"));
}

// Decodes each text value with the old character set and stores it encoded in the new one.
// (0008,0005) is a code string, not one of the converted types, so the caller has to set it.
// Running the conversion twice with the same arguments would decode text that is already converted
// with the wrong set.
void CTagArray::ChangeCodePage(CStringA oldCharset, CStringA newCharset)
{
    for (CDicomTag* e : *this)
    {
        if (!e) continue;
        CStringA vr = e->GetVR();
        if (IsTextVR(vr) && e->GetDataSize() && e->GetData())
        {
            CStringA text = e->DataToCStringFullSize(oldCharset);
            CDicomTag converted(e->GetGroup(), e->GetElement(), text, newCharset);
            // A conversion that yields nothing leaves the original value in place.
            if (converted.GetDataSize()) e->Modify(converted, false);
        }
        else if (vr == "SQ")
            ChangeSQCodePage(e, oldCharset, newCharset);
    }
    // Encoding changes lengths: an accented letter of 1 byte in ISO_IR 100 takes 2 in UTF-8.
    // Groups that state a length are therefore recomputed, once all values are converted; groups
    // without one are left alone.
    for (unsigned short group : GroupsOf(*this))
        if (GetTag(group, (unsigned short)0x0000)) UpdateGroupLengthField(group);
}

void CTagArray::ChangeSQCodePage(CDicomTag* sequence, CStringA oldCharset, CStringA newCharset)
{
    if (!sequence || sequence->GetVR() != "SQ") return;
    for (CDicomTag* item : sequence->GetSQSubTag())
    {
        if (!item) continue;
        CDicomTag* own = item->GetSQTag((unsigned short)0x0008, (unsigned short)0x0005);
        // An item that names its own character set is encoded by that one and not by the data
        // set's, so its text, and everything nested in it, is left as it is.
        if (own && !own->DataToCString("ISO_IR 100").IsEmpty()) continue;
        for (CDicomTag* child : item->GetSQSubTag())
        {
            if (!child) continue;
            CStringA vr = child->GetVR();
            bool undefined = child->IsUndefinedLength();
            if (IsTextVR(vr) && child->GetDataSize() && child->GetData())
            {
                CStringA text = child->DataToCStringFullSize(oldCharset);
                CDicomTag converted(child->GetGroup(), child->GetElement(), text, newCharset);
                if (converted.GetDataSize())
                {
                    // The parent link is saved across Modify and put back, because UpdateSQSize
                    // needs it to climb.
                    CDicomTag* parent = child->GetParentTag();
                    child->Modify(converted, false);
                    child->SetParentTag(parent);
                }
                UpdateSQGroupLengthField(sequence, child->GetGroup());
            }
            else if (vr == "SQ" || (!m_bExplicitVRFile && undefined) ||
                     ((vr == "UN" || vr == "OB") && undefined))
                ChangeSQCodePage(child, oldCharset, newCharset);
        }
    }
    UpdateSQSize(sequence);
}

// ---- transfer syntax ----

CStringA CTagArray::GetTransferSyntax() const
{
    // A data set that does not state its transfer syntax counts as implicit VR little endian, the
    // DICOM default.
    CDicomTag* e = GetTag((unsigned short)0x0002, (unsigned short)0x0010);
    return e ? e->GetAsciiString() : CStringA("1.2.840.10008.1.2");
}

bool CTagArray::TransferSyntaxIs(std::initializer_list<const char*> uids) const
{
    // Asked many times per read: the value is looked at where it lies, with no string made. It ends
    // at its first NUL and loses the blanks around it; the UIDs asked for are digits and dots, which
    // match only themselves whatever the case.
    CDicomTag* e = GetTag((unsigned short)0x0002, (unsigned short)0x0010);
    // A missing or empty value matches no UID, so the queries built on this then answer false.
    if (!e || !e->GetData() || e->IsUndefinedLength()) return false;
    const char* text = reinterpret_cast<const char*>(e->GetData());
    // A UID of even length has no NUL behind it, so the search must stop at the size of the value.
    // 1.2.840.10008.1.2.4.50 fills its 22 bytes, while 1.2.840.10008.1.2.5 has 19 characters and
    // one pad byte.
    size_t length = strnlen(text, e->GetDataSize());
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (length && blank(text[length - 1]))
        --length;
    while (length && blank(*text))
        ++text, --length;
    if (!length) return false;
    // The lengths must agree as well as the characters, or 1.2.840.10008.1.2.4.10 would match the
    // start of 1.2.840.10008.1.2.4.100.
    for (const char* candidate : uids)
        if (strlen(candidate) == length && memcmp(text, candidate, length) == 0) return true;
    return false;
}

bool CTagArray::IsRLE() const
{
    return TransferSyntaxIs({"1.2.840.10008.1.2.5"});
}

// Covers the lossy JPEG processes only. A lossless JPEG answers false here, so a caller that
// accepts either has to ask IsJPEGLossless too; the JPEG-LS and JPEG 2000 pairs are split in the
// same way.
bool CTagArray::IsJPEG() const
{
    return TransferSyntaxIs({"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.52",
                             "1.2.840.10008.1.2.4.53", "1.2.840.10008.1.2.4.54", "1.2.840.10008.1.2.4.55",
                             "1.2.840.10008.1.2.4.56", "1.2.840.10008.1.2.4.60", "1.2.840.10008.1.2.4.61",
                             "1.2.840.10008.1.2.4.62", "1.2.840.10008.1.2.4.63", "1.2.840.10008.1.2.4.64"});
}

bool CTagArray::IsJPEGLossless() const
{
    return TransferSyntaxIs({"1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.58", "1.2.840.10008.1.2.4.59",
                             "1.2.840.10008.1.2.4.65", "1.2.840.10008.1.2.4.66", "1.2.840.10008.1.2.4.70"});
}

bool CTagArray::IsJPEG_LS() const
{
    return TransferSyntaxIs({"1.2.840.10008.1.2.4.81"});
}

bool CTagArray::IsJPEG_LS_Lossless() const
{
    return TransferSyntaxIs({"1.2.840.10008.1.2.4.80"});
}

bool CTagArray::IsJPEG2000() const
{
    return TransferSyntaxIs({"1.2.840.10008.1.2.4.91"});
}

bool CTagArray::IsJPEG2000_Lossless() const
{
    return TransferSyntaxIs({"1.2.840.10008.1.2.4.90"});
}

bool CTagArray::IsMPEG() const
{
    // MPEG-2, H.264 (with its stereo profiles) and HEVC video: one stream over all frames.
    return TransferSyntaxIs({"1.2.840.10008.1.2.4.100", "1.2.840.10008.1.2.4.101", "1.2.840.10008.1.2.4.102",
                             "1.2.840.10008.1.2.4.103", "1.2.840.10008.1.2.4.104", "1.2.840.10008.1.2.4.105",
                             "1.2.840.10008.1.2.4.106", "1.2.840.10008.1.2.4.107",
                             "1.2.840.10008.1.2.4.108"});
}

bool CTagArray::IsUncompressed() const
{
    // No stated syntax means the uncompressed default, and the big endian syntax is defined for
    // native pixel data only, so neither needs the comparison.
    if (!GetTag((unsigned short)0x0002, (unsigned short)0x0010) || !m_bLittleEndian) return true;
    // One look at the value for all the compressed syntaxes.
    return !TransferSyntaxIs({"1.2.840.10008.1.2.5",    "1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51",
                              "1.2.840.10008.1.2.4.52", "1.2.840.10008.1.2.4.53", "1.2.840.10008.1.2.4.54",
                              "1.2.840.10008.1.2.4.55", "1.2.840.10008.1.2.4.56", "1.2.840.10008.1.2.4.60",
                              "1.2.840.10008.1.2.4.61", "1.2.840.10008.1.2.4.62", "1.2.840.10008.1.2.4.63",
                              "1.2.840.10008.1.2.4.64", "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.58",
                              "1.2.840.10008.1.2.4.59", "1.2.840.10008.1.2.4.65", "1.2.840.10008.1.2.4.66",
                              "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.4.80",
                              "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.90"});
}

// ---- photometric interpretation ----

bool CTagArray::PhotometricIs(const char* name, bool& present) const
{
    // The present flag separates a different name from a missing element, so callers can fall back
    // on the cached pixel description only when nothing is stated. Trimming matters because DICOM
    // pads to even length, so RGB is stored with a blank behind it. Case has to match.
    CDicomTag* e = GetTag((unsigned short)0x0028, (unsigned short)0x0004);
    present = e != nullptr;
    if (!e) return false;
    CStringA text = e->GetAsciiString();
    text.Trim();
    return text == name;
}

// The stated name and the cached sample count have to agree: RGB with one sample per pixel is
// refused. Without the element, three samples are enough. The count comes from the pixel cache,
// which has to be filled before this is asked.
bool CTagArray::IsRGBColor() const
{
    bool present;
    bool is = PhotometricIs("RGB", present);
    return present ? is && m_nSamplesPerPixel == 3 : m_nSamplesPerPixel == 3;
}

bool CTagArray::IsARGBColor() const
{
    bool present;
    bool is = PhotometricIs("ARGB", present);
    return present ? is && m_nSamplesPerPixel == 4 : m_nSamplesPerPixel == 4;
}

// Unlike RGB and ARGB, these are never guessed from the sample count: without the photometric
// element the answer is false.
#define QM_PHOTOMETRIC(function, name, samples)                                                              \
    bool CTagArray::function() const                                                                         \
    {                                                                                                        \
        bool present;                                                                                        \
        return PhotometricIs(name, present) && m_nSamplesPerPixel == (samples);                              \
    }
QM_PHOTOMETRIC(IsRGBAColor, "RGBA", 4)
QM_PHOTOMETRIC(IsCMYKColor, "CMYK", 4)
QM_PHOTOMETRIC(IsHSVColor, "HSV", 3)
QM_PHOTOMETRIC(IsYBRFullColor, "YBR_FULL", 3)
QM_PHOTOMETRIC(IsYBRFull422Color, "YBR_FULL_422", 3)
QM_PHOTOMETRIC(IsYBRPartial422Color, "YBR_PARTIAL_422", 3)
QM_PHOTOMETRIC(IsYBR_ICT, "YBR_ICT", 3)
QM_PHOTOMETRIC(IsYBR_RCT, "YBR_RCT", 3)
#undef QM_PHOTOMETRIC

bool CTagArray::IsPaletteColor() const
{
    bool present;
    bool is = PhotometricIs("PALETTE COLOR", present);
    // When nothing is stated, a cached blue table together with at most one sample per pixel
    // stands for a palette image.
    return present ? is : (m_nSamplesPerPixel <= 1 && m_pBlueData);
}

bool CTagArray::IsMonochrome1() const
{
    bool present;
    return PhotometricIs("MONOCHROME1", present);
}

bool CTagArray::IsMonochrome2() const
{
    bool present;
    bool is = PhotometricIs("MONOCHROME2", present);
    if (present) return is;
    // From here on the element is missing and the bit layout decides. Zero bits means no
    // description, hence no claim; more than 8 bits is taken for gray. At 8 bits or fewer a
    // palette table or several samples rule it out, so IsPaletteColor and this do not both claim
    // such an image.
    if (m_nBitsAllocated == 0) return false;
    if (m_nBitsAllocated > 8) return true;
    return m_nSamplesPerPixel <= 1 && !m_pBlueData;
}

// ---- modality ----

bool CTagArray::IsCTModality() const
{
    // The modality is trimmed and compared without regard to case. A data set without one gives an
    // empty text and so matches none of these queries.
    return GetModality().CompareNoCase("CT") == 0;
}
bool CTagArray::IsMRModality() const
{
    return GetModality().CompareNoCase("MR") == 0;
}
bool CTagArray::IsMGModality() const
{
    return GetModality().CompareNoCase("MG") == 0;
}
bool CTagArray::IsUSModality() const
{
    return GetModality().CompareNoCase("US") == 0;
}
bool CTagArray::IsPTModality() const
{
    return GetModality().CompareNoCase("PT") == 0;
}
bool CTagArray::IsOTModality() const
{
    return GetModality().CompareNoCase("OT") == 0;
}
bool CTagArray::IsRTDOSEModality() const
{
    return GetModality().CompareNoCase("RTDOSE") == 0;
}

namespace
{
// The first child with the tag and a value inside the items of a macro sequence held by item.
CDicomTag* FindInItemMacro(CDicomTag* item, unsigned short macroGroup, unsigned short macroElement,
                           unsigned short group, unsigned short element)
{
    if (!item) return nullptr;
    for (CDicomTag* sequence : item->GetSQSubTag())
    {
        if (!sequence || sequence->GetGroup() != macroGroup || sequence->GetElement() != macroElement ||
            !sequence->GetSQTagCount())
            continue;
        for (CDicomTag* macroItem : sequence->GetSQSubTag())
        {
            if (!macroItem) continue;
            // An element that is present but empty is passed over, so the caller can go on to its
            // next source.
            for (CDicomTag* child : macroItem->GetSQSubTag())
                if (child && child->GetGroup() == group && child->GetElement() == element &&
                    child->GetDataSize() && child->GetData())
                    return child;
        }
    }
    return nullptr;
}
} // namespace

// Asks for three things at once: ultrasound modality, a usable pixel spacing, and a position
// (0020,9301) in the (0020,930E) macro of the first per-frame item. Only the first frame is
// examined.
bool CTagArray::IsEnhancedUSModality()
{
    if (!IsUSModality()) return false;
    double h, v;
    if (!GetPixelSpacing(0UL, h, v)) return false;
    CDicomTag* perFrame = GetTag((unsigned short)0x5200, (unsigned short)0x9230);
    return perFrame && FindInItemMacro(perFrame->GetSQTag(0UL), 0x0020, 0x930E, 0x0020, 0x9301);
}

// ---- named attributes ----

CStringA CTagArray::TextOf(unsigned short group, unsigned short element) const
{
    CDicomTag* e = GetTag(group, element);
    if (!e) return CStringA();
    // Decoded with the character set the data set names, which suits names and free text. A
    // missing element and an empty one both come back as empty text.
    CStringA text = e->DataToCString(GetCodePageString());
    text.Trim();
    return text;
}

// Serves dates, UIDs, numbers and codes, whose characters do not depend on the character set, so
// it does without the lookup of (0008,0005) that TextOf makes.
CStringA CTagArray::AsciiOf(unsigned short group, unsigned short element) const
{
    CDicomTag* e = GetTag(group, element);
    if (!e) return CStringA();
    CStringA text = e->GetAsciiString();
    text.Trim();
    return text;
}

CStringA CTagArray::GetPatientName() const
{
    return TextOf(0x0010, 0x0010);
}
CStringA CTagArray::GetPatientID() const
{
    return TextOf(0x0010, 0x0020);
}
CStringA CTagArray::GetPatientSex() const
{
    CStringA sex = TextOf(0x0010, 0x0040);
    // The DICOM codes are one letter; text of three or more characters, such as Unknown, is
    // reported as O.
    return sex.GetLength() > 2 ? CStringA("O") : sex;
}
CStringA CTagArray::GetPatientBirthDate() const
{
    return AsciiOf(0x0010, 0x0030);
}
CStringA CTagArray::GetPatientAge() const
{
    return TextOf(0x0010, 0x1010);
}
CStringA CTagArray::GetPatientWeight() const
{
    return TextOf(0x0010, 0x1030);
}
CStringA CTagArray::GetPatientPosition() const
{
    return AsciiOf(0x0018, 0x5100);
}
CStringA CTagArray::GetReferPhysician() const
{
    return TextOf(0x0008, 0x0090);
}
CStringA CTagArray::GetReferringPhysician() const
{
    return TextOf(0x0008, 0x0090);
}
CStringA CTagArray::GetInstitutionalDepartmentName() const
{
    return TextOf(0x0008, 0x1040);
}
CStringA CTagArray::GetInstitutionName() const
{
    return TextOf(0x0008, 0x0080);
}
CStringA CTagArray::GetAccessionNumber() const
{
    return TextOf(0x0008, 0x0050);
}
CStringA CTagArray::GetProtocolName() const
{
    return TextOf(0x0018, 0x1030);
}
CStringA CTagArray::GetContrastBolusAgent() const
{
    return TextOf(0x0018, 0x0010);
}
CStringA CTagArray::GetBodyPartExamined() const
{
    return TextOf(0x0018, 0x0015);
}
CStringA CTagArray::GetModality() const
{
    return AsciiOf(0x0008, 0x0060);
}
CStringA CTagArray::GetModalitiesInStudy() const
{
    return AsciiOf(0x0008, 0x0061);
}
CStringA CTagArray::GetManufacturer() const
{
    return TextOf(0x0008, 0x0070);
}
CStringA CTagArray::GetModelName() const
{
    return TextOf(0x0008, 0x1090);
}
CStringA CTagArray::GetStationName() const
{
    return TextOf(0x0008, 0x1010);
}
CStringA CTagArray::GetStudyDate() const
{
    return AsciiOf(0x0008, 0x0020);
}
CStringA CTagArray::GetStudyTime() const
{
    return AsciiOf(0x0008, 0x0030);
}
CStringA CTagArray::GetStudyID() const
{
    return TextOf(0x0020, 0x0010);
}
CStringA CTagArray::GetStudyInstanceUID() const
{
    return AsciiOf(0x0020, 0x000D);
}
CStringA CTagArray::GetStudyDescription() const
{
    return TextOf(0x0008, 0x1030);
}
CStringA CTagArray::GetStudyComments() const
{
    return TextOf(0x0032, 0x4000);
}
CStringA CTagArray::GetSeriesInstanceUID() const
{
    return AsciiOf(0x0020, 0x000E);
}
CStringA CTagArray::GetSeriesDescription() const
{
    return TextOf(0x0008, 0x103E);
}
CStringA CTagArray::GetSeriesDate() const
{
    return AsciiOf(0x0008, 0x0021);
}
CStringA CTagArray::GetSeriesTime() const
{
    return AsciiOf(0x0008, 0x0031);
}
CStringA CTagArray::GetSeriesNumber() const
{
    return AsciiOf(0x0020, 0x0011);
}
CStringA CTagArray::GetSOPClassUID() const
{
    // Falls back on the class stated in the file's meta group. Presence decides, not content: an
    // empty (0008,0016) gives empty text and no fallback.
    if (GetTag((unsigned short)0x0008, (unsigned short)0x0016)) return AsciiOf(0x0008, 0x0016);
    return AsciiOf(0x0002, 0x0002);
}
CStringA CTagArray::GetSOPInstanceUID() const
{
    return AsciiOf(0x0008, 0x0018);
}
CStringA CTagArray::GetFrameOfReferenceUID() const
{
    return AsciiOf(0x0020, 0x0052);
}
CStringA CTagArray::GetImageType() const
{
    return AsciiOf(0x0008, 0x0008);
}
CStringA CTagArray::GetImageDate() const
{
    return AsciiOf(0x0008, 0x0023);
}
CStringA CTagArray::GetImageTime() const
{
    return AsciiOf(0x0008, 0x0033);
}
CStringA CTagArray::GetAcquisitionDate() const
{
    // Without an acquisition date the series date (0008,0021) stands in; as above, an element that
    // is present but empty is still used.
    if (GetTag((unsigned short)0x0008, (unsigned short)0x0022)) return AsciiOf(0x0008, 0x0022);
    return AsciiOf(0x0008, 0x0021);
}
CStringA CTagArray::GetAcquisitionTime() const
{
    // The series time (0008,0031) stands in for a missing acquisition time, in step with the date.
    if (GetTag((unsigned short)0x0008, (unsigned short)0x0032)) return AsciiOf(0x0008, 0x0032);
    return AsciiOf(0x0008, 0x0031);
}
CStringA CTagArray::GetAcquisitionNumber() const
{
    return AsciiOf(0x0020, 0x0012);
}
CStringA CTagArray::GetPhotometricInterpretation() const
{
    return AsciiOf(0x0028, 0x0004);
}
CStringA CTagArray::GetCompletionFlag() const
{
    return AsciiOf(0x0040, 0xA491);
}
CStringA CTagArray::GetVerificationFlag() const
{
    return AsciiOf(0x0040, 0xA493);
}
CStringA CTagArray::GetStructuredReportTitle() const
{
    // The title is the code meaning (0008,0104) in the first item of the concept name sequence at
    // the top level. If any step on the way is missing, the result is empty.
    CDicomTag* sequence = GetTag((unsigned short)0x0040, (unsigned short)0xA043);
    CDicomTag* item = sequence ? sequence->GetSQTag(0UL) : nullptr;
    CDicomTag* meaning = item ? item->GetSQTag((unsigned short)0x0008, (unsigned short)0x0104) : nullptr;
    if (!meaning) return CStringA();
    CStringA text = meaning->DataToCString(GetCodePageString());
    text.Trim();
    return text;
}
CStringA CTagArray::GetInstanceCreationDate() const
{
    return AsciiOf(0x0008, 0x0012);
}
CStringA CTagArray::GetInstanceCreationTime() const
{
    return AsciiOf(0x0008, 0x0013);
}

int CTagArray::GetInstanceNumber() const
{
    CDicomTag* e = GetTag((unsigned short)0x0020, (unsigned short)0x0013);
    // A missing number and a stated 0 look the same to the caller.
    return e ? e->GetIntegerValue() : 0;
}

// ---- computed attributes ----

void CTagArray::GetSliceLocation(unsigned long frame, double& x, double& y, double& z) const
{
    // Cleared first, so every early return leaves the origin. The caller cannot tell that from a
    // real position at 0, 0, 0.
    x = y = z = 0;
    CDicomTag* position = nullptr;
    // Multi-frame data keeps a position for each frame in the item of (5200,9230) with the frame's
    // zero-based index. Ultrasound uses another macro and element than CT, MR and MG do. The frame
    // count is the cached one, so the pixel description has to be set first.
    if (m_nFrames > 1)
    {
        CDicomTag* perFrame = GetTag((unsigned short)0x5200, (unsigned short)0x9230);
        CDicomTag* item = perFrame ? perFrame->GetSQTag(frame) : nullptr;
        if (IsCTModality() || IsMRModality() || IsMGModality())
            position = FindInItemMacro(item, 0x0020, 0x9113, 0x0020, 0x0032);
        else if (IsUSModality())
            position = FindInItemMacro(item, 0x0020, 0x930E, 0x0020, 0x9301);
    }
    if (!position)
    {
        // Single-frame data, and frames with no position of their own, use the position of the
        // whole data set.
        position = GetTag((unsigned short)0x0020, (unsigned short)0x0032);
        if (position && !position->GetDataSize()) position = nullptr;
    }
    if (!position) return;
    CStringA text = position->DataToCString("ISO_IR 100");
    if (text.IsEmpty()) return;
    text.Remove(' ');
    // Blanks are removed before this because one in front of a backslash would stop the scan after
    // the first number. The text -120.5\30\7 gives x -120.5, y 30 and z 7; a shorter value leaves
    // the remaining coordinates at 0.
    sscanf(text, "%lf\\%lf\\%lf", &x, &y, &z);
}

bool CTagArray::GetPixelSpacing(unsigned long frame, double& horizontal, double& vertical) const
{
    CStringA modality = GetModality();
    bool projection = modality.CompareNoCase("CR") == 0 || modality.CompareNoCase("DX") == 0 ||
                      modality.CompareNoCase("XA") == 0 || modality.CompareNoCase("MG") == 0;
    // For projection images the spacing at the detector (0018,1164) goes before the general one.
    // The first element found settles the matter: if its value is unusable the method returns
    // false and tries no other source.
    if (projection)
        if (CDicomTag* imager = GetTag((unsigned short)0x0018, (unsigned short)0x1164))
            return GetPixelSpacing(imager, horizontal, vertical);
    if (CDicomTag* spacing = GetTag((unsigned short)0x0028, (unsigned short)0x0030))
        return GetPixelSpacing(spacing, horizontal, vertical);
    // Enhanced CT and MR may keep the spacing in functional groups. The item of the frame is asked
    // first, then the shared item, which holds for all frames.
    if (IsCTModality() || IsMRModality())
    {
        CDicomTag* perFrame = GetTag((unsigned short)0x5200, (unsigned short)0x9230);
        CDicomTag* found =
            FindInItemMacro(perFrame ? perFrame->GetSQTag(frame) : nullptr, 0x0028, 0x9110, 0x0028, 0x0030);
        if (!found)
        {
            CDicomTag* shared = GetTag((unsigned short)0x5200, (unsigned short)0x9229);
            found = FindInItemMacro(shared ? shared->GetSQTag(0UL) : nullptr, 0x0028, 0x9110, 0x0028, 0x0030);
        }
        if (found) return GetPixelSpacing(found, horizontal, vertical);
    }
    return false;
}

bool CTagArray::GetPixelSpacing(CDicomTag* spacing, double& horizontal, double& vertical) const
{
    if (!spacing) return false;
    std::string text(spacing->GetAsciiString().GetString());
    // DICOM puts the distance between rows first, which is the vertical spacing: 0.5\0.25 gives
    // vertical 0.5 and horizontal 0.25. A single number is used for both directions.
    size_t slash = text.find('\\');
    std::string rows = slash == std::string::npos ? text : text.substr(0, slash);
    std::string columns = slash == std::string::npos ? text : text.substr(slash + 1);
    vertical = atof(rows.c_str());
    horizontal = atof(columns.c_str());
    auto usable = [](double& v)
    {
        // Values that cannot be a real spacing become 0, which makes the test at the end fail.
        // Text that is not a number ends here too, since atof gives 0 for it.
        if (v < 0.00001 || v > 10000) v = 0;
    };
    usable(vertical);
    usable(horizontal);
    // Magnification enlarges the object on the detector, so the spacing is divided by it: 0.2 with
    // a factor of 1.25 becomes 0.16. A factor of 0, also the result of unreadable text, is skipped
    // to avoid the division.
    if (CDicomTag* magnification = GetTag((unsigned short)0x0018, (unsigned short)0x1114))
    {
        double factor = atof(magnification->GetAsciiString());
        if (factor != 0)
        {
            horizontal /= factor;
            vertical /= factor;
        }
    }
    return horizontal > 0 && vertical > 0;
}

bool CTagArray::GetPalette(tagCUSTOMPALETTE& palette) const
{
    if (!IsPaletteColor()) return false;
    memset(palette.szName, 0, sizeof(palette.szName));
    if (CDicomTag* manufacturer = GetTag((unsigned short)0x0008, (unsigned short)0x0070))
    {
        // The padding of the value is not part of the name.
        CStringA name = manufacturer->GetAsciiString();
        name.TrimRight();
        snprintf(palette.szName, 128, "%s", name.GetString());
    }
    else
        snprintf(palette.szName, sizeof(palette.szName), "NewPalette");
    // Each table is the caller's to free, which happens at the end of each turn of the loop below;
    // a null table is allowed and gives a channel of zeros.
    unsigned char* tables[3] = {GetRedPalette(), GetGreenPalette(), GetBluePalette()};
    int32_t entries[3] = {m_nRedEntries, m_nGreenEntries, m_nBlueEntries};
    uint32_t* out[3] = {palette.nRed, palette.nGreen, palette.nBlue};
    for (int c = 0; c < 3; ++c)
    {
        // The output has 256 entries whatever the tables hold. With 16 entries, indexes 16 to 255
        // become 0; entries past 256 are dropped.
        for (int i = 0; i < 256; ++i)
            out[c][i] = tables[c] && i < entries[c] ? tables[c][i] : 0;
        free(tables[c]);
    }
    // Runs after the padding was trimmed, so trailing blanks do not turn into underscores: "Some
    // Maker " ends up as Some_Maker.
    for (char* p = palette.szName; *p; ++p)
        if (*p == ' ') *p = '_';
    return true;
}
