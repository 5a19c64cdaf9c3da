/*
 * Builds, stores and finds annotations kept as nested private DICOM sequences. A creator element
 * in slot 0x10 to 0xFF reserves the block of elements whose high byte is that slot. Inside items
 * the builders use the first slot, while Store looks for a free one in the data set. The finders
 * therefore look up the creator first and derive the element number from its slot, and they also
 * accept an older form that has no creator. The Read functions then check an element's kind and
 * size before decoding it.
 */
#include "CStoredAnnotationBlock.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "CDicomHeader.h"
#include "CDicomTag.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint16_t kItemGroup = 0xFFFE, kItemElement = 0xE000;
// Creators sit in (gggg,0010) to (gggg,00FF); the first slot is the one we write.
constexpr uint16_t kFirstSlot = 0x10, kLastSlot = 0xFF;
constexpr size_t kMaxLongString = 64;

// Block 0x10 with low 0x05 gives 0x1005. A negative block, meaning no creator was found, gives the
// bare 0x0005 of the older form.
uint16_t InBlock(int block, uint8_t low)
{
    return uint16_t(block < 0 ? low : (block << 8) | low);
}

// The bytes of a value element; nothing for a sequence, an undefined length or a missing value.
std::span<const uint8_t> ValueBytes(const CDicomTag* e)
{
    if (!e || e->IsUndefinedLength() || !e->GetData()) return {};
    return std::span<const uint8_t>(e->GetData(), e->GetDataSize());
}

// Any one of the three signs is enough; an empty sequence of defined length shows only by its VR.
// The element must not be null.
bool IsSequenceElement(const CDicomTag* e)
{
    return e->GetSQTagCount() > 0 || e->GetVR() == "SQ" || e->IsUndefinedLength();
}

std::unique_ptr<CDicomTag> NewValue(uint16_t group, uint16_t element, const char* vr,
                                    const std::vector<uint8_t>& bytes)
{
    auto e = std::make_unique<CDicomTag>(group, element);
    e->SetVR(vr);
    if (!bytes.empty())
        e->SetData(bytes.data(), (unsigned int)bytes.size());
    else
    {
        // With no bytes SetData is skipped, so both length fields are set to zero here.
        e->SetShortSize(0);
        e->SetLongSize(0);
    }
    return e;
}
} // namespace

// ---------------------------------------------------------------- building

std::unique_ptr<CDicomTag> CStoredAnnotationBlock::NewSequence(uint16_t group, uint8_t low)
{
    // The fixed slot matches the creator that AddCreator writes into the same item.
    return SequenceAt(group, InBlock(kFirstSlot, low));
}

std::unique_ptr<CDicomTag> CStoredAnnotationBlock::SequenceAt(uint16_t group, uint16_t element)
{
    auto e = std::make_unique<CDicomTag>(group, element);
    e->SetVR("SQ");
    e->SetShortSize(0);
    // An undefined length lets items be inserted later without a byte count being worked out here.
    e->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    return e;
}

std::unique_ptr<CDicomTag> CStoredAnnotationBlock::NewItem()
{
    auto item = std::make_unique<CDicomTag>(kItemGroup, kItemElement);
    item->SetShortSize(0);
    item->SetLongSize(CDicomTag::UNDEFINED_LENGTH);
    return item;
}

void CStoredAnnotationBlock::Append(CDicomTag& item, std::unique_ptr<CDicomTag> element)
{
    // Ownership passes to the item with the released pointer.
    item.InsertTag(element.release());
}

// Each item holding private elements of a group needs this; without it Find would search for the
// bare element numbers.
void CStoredAnnotationBlock::AddCreator(CDicomTag& item, uint16_t group)
{
    AddString(item, group, kFirstSlot, "LO", kMaker);
}

// Keeps the low 16 bits of each value, and ReadSigned takes them back as signed: -5 is stored as
// 0xFFFB and read as -5. Only values from -32768 to 32767 survive the round trip.
void CStoredAnnotationBlock::AddNumbers(CDicomTag& item, uint16_t group, uint8_t low,
                                        std::span<const int32_t> values)
{
    ByteWriter writer(ByteOrder::Little);
    for (int32_t v : values)
        writer.WriteU16(uint16_t(uint32_t(v) & 0xFFFF));
    Append(item, NewValue(group, InBlock(kFirstSlot, low), "US", writer.Bytes()));
}

void CStoredAnnotationBlock::AddColour(CDicomTag& item, uint8_t low, uint32_t colour)
{
    ByteWriter writer(ByteOrder::Little);
    // The top byte is cleared: 0xFF102030 is stored as 0x00102030.
    writer.WriteU32(colour & 0x00FFFFFF);
    Append(item, NewValue(kObjectGroup, InBlock(kFirstSlot, low), "UL", writer.Bytes()));
}

void CStoredAnnotationBlock::AddText(CDicomTag& item, uint8_t low, const char* text)
{
    // Reads at most kMaxText characters, so longer text is cut; null becomes an empty value.
    const size_t length = text ? strnlen(text, kMaxText) : 0;
    // LT: the text may be longer than the 64 characters LO allows.
    AddString(item, kObjectGroup, InBlock(kFirstSlot, low), "LT", std::string(text ? text : "", length));
}

void CStoredAnnotationBlock::AddString(CDicomTag& item, uint16_t group, uint16_t element, const char* vr,
                                       const std::string& text)
{
    Append(item, StringAt(group, element, vr, text));
}

std::unique_ptr<CDicomTag> CStoredAnnotationBlock::StringAt(uint16_t group, uint16_t element, const char* vr,
                                                            const std::string& text)
{
    std::string value = text;
    // The cut counts bytes and applies to LO only; other VRs keep the full text.
    if (std::strcmp(vr, "LO") == 0 && value.size() > kMaxLongString) value.resize(kMaxLongString);
    ByteWriter writer(ByteOrder::Little);
    writer.WriteBytes(value.data(), value.size());
    // Setting the value validates it, which pads an odd length with a space.
    return NewValue(group, element, vr, writer.Bytes());
}

// Removes the earlier block first, so storing again replaces it. A null root item therefore only
// removes, and the result is false; it is also false when no slot is free, with the old block
// already gone.
bool CStoredAnnotationBlock::Store(CDicomHeader& dataSet, std::unique_ptr<CDicomTag> rootItem)
{
    Remove(dataSet);
    if (!rootItem) return false;
    uint16_t slot = kFirstSlot;
    // Takes the first slot without a creator: with 0x10 and 0x11 in use it is 0x12, and the root
    // sequence goes into 0x12xx.
    while (slot <= kLastSlot && dataSet.GetTag(kRootGroup, slot))
        ++slot;
    if (slot > kLastSlot) return false;
    const std::unique_ptr<CDicomTag> creator = StringAt(kRootGroup, slot, "LO", kMaker);
    const std::unique_ptr<CDicomTag> sequence = SequenceAt(kRootGroup, InBlock(slot, kRoot));
    sequence->InsertTag(rootItem.release());
    return dataSet.AddTag(creator.get()) && dataSet.AddTag(sequence.get());
}

void CStoredAnnotationBlock::Remove(CDicomHeader& dataSet)
{
    // Numbers are collected first and removed afterwards, because removing elements inside the
    // loops would disturb the iteration over the data set.
    std::vector<uint16_t> gone;
    for (const CDicomTag* e : dataSet)
    {
        if (!e || e->GetGroup() != kRootGroup) continue;
        const uint16_t element = e->GetElement();
        if (element >= kFirstSlot && element <= kLastSlot && IsOurCreator(e))
        {
            gone.push_back(element);
            // Everything in the reserved block goes: a creator at 0x11 takes 0x1100 to 0x11FF with
            // it.
            for (const CDicomTag* other : dataSet)
                if (other && other->GetGroup() == kRootGroup && (other->GetElement() >> 8) == element)
                    gone.push_back(other->GetElement());
        }
        // The older form: a root sequence where a creator would stand.
        else if (element == kRoot && IsSequenceElement(e))
            gone.push_back(element);
    }
    for (uint16_t element : gone)
        dataSet.RemoveTag(kRootGroup, element);
}

// ---------------------------------------------------------------- finding

bool CStoredAnnotationBlock::IsOurCreator(const CDicomTag* e)
{
    if (!e || IsSequenceElement(e)) return false;
    std::span<const uint8_t> bytes = ValueBytes(e);
    size_t length = bytes.size();
    // Trailing spaces and zero bytes are padding and do not count; the rest must match exactly,
    // including case.
    while (length && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0'))
        --length;
    return length == std::strlen(kMaker) && std::memcmp(bytes.data(), kMaker, length) == 0;
}

// Gives the slot of the first creator that is ours, or -1, which Find passes on to InBlock rather
// than treating it as a failure.
int CStoredAnnotationBlock::BlockOf(const std::vector<CDicomTag*>& elements, uint16_t group)
{
    for (const CDicomTag* e : elements)
        if (e && e->GetGroup() == group && e->GetElement() >= kFirstSlot && e->GetElement() <= kLastSlot &&
            IsOurCreator(e))
            return e->GetElement();
    return -1;
}

const CDicomTag* CStoredAnnotationBlock::Find(const std::vector<CDicomTag*>& elements, uint16_t group,
                                              uint8_t low)
{
    const uint16_t element = InBlock(BlockOf(elements, group), low);
    for (const CDicomTag* e : elements)
        if (e && e->GetGroup() == group && e->GetElement() == element) return e;
    return nullptr;
}

const CDicomTag* CStoredAnnotationBlock::Find(const CDicomTag& item, uint16_t group, uint8_t low)
{
    return Find(item.GetSQSubTag(), group, low);
}

std::vector<const CDicomTag*> CStoredAnnotationBlock::Items(const CDicomTag* sequence)
{
    std::vector<const CDicomTag*> items;
    if (!sequence) return items;
    // Children that are not items are skipped, so positions in the result count items only.
    for (const CDicomTag* child : sequence->GetSQSubTag())
        if (child && child->IsItem()) items.push_back(child);
    return items;
}

// The creator form is tried first; if it yields no item, the search falls through to the older
// form.
const CDicomTag* CStoredAnnotationBlock::FindRootItem(const std::vector<CDicomTag*>& dataSet)
{
    const int block = BlockOf(dataSet, kRootGroup);
    if (block >= 0)
    {
        const std::vector<const CDicomTag*> items = Items(Find(dataSet, kRootGroup, kRoot));
        if (!items.empty()) return items.front();
    }
    // The older form: no creator, the maker word inside the root item tells the block is ours.
    const CDicomTag* root = nullptr;
    for (const CDicomTag* e : dataSet)
        if (e && e->GetGroup() == kRootGroup && e->GetElement() == kRoot) root = e;
    const std::vector<const CDicomTag*> items = Items(root);
    if (items.empty()) return nullptr;
    const CDicomTag* maker = items.front()->GetSQTag((unsigned short)0x0008, (unsigned short)0x0070);
    std::span<const uint8_t> bytes = ValueBytes(maker);
    const std::string word(bytes.begin(), bytes.end());
    // The word has nine letters, so it may carry a space that pads it to an even length.
    return word == "QUILLMERE" || word == "QUILLMERE " ? items.front() : nullptr;
}

// The item is taken by position and must also name the same number, counted from zero: frame 2
// takes the third item, whose Referenced Frame Number has to be 2. Reordered or missing items thus
// give null instead of another frame's annotations.
const CDicomTag* CStoredAnnotationBlock::FindFrameItem(const CDicomTag& rootItem, unsigned frame)
{
    const std::vector<const CDicomTag*> items = Items(Find(rootItem, kObjectGroup, kFrames));
    if (frame >= items.size()) return nullptr;
    const CDicomTag* number = items[frame]->GetSQTag((unsigned short)0x0008, (unsigned short)0x1160);
    if (!number || ValueBytes(number).empty()) return nullptr;
    int value = 0;
    if (!number->AsciiToInteger(value) || value < 0 || unsigned(value) != frame) return nullptr;
    return items[frame];
}

// A nonzero bytes demands exactly that size; zero demands at least minimum. With bytes 0 and
// minimum 4, an element of 7 bytes gives three values and the odd byte is ignored. On failure the
// list is empty.
bool CStoredAnnotationBlock::ReadSigned(const CDicomTag* e, size_t bytes, std::vector<int32_t>& values,
                                        size_t minimum)
{
    values.clear();
    if (!e || IsSequenceElement(e)) return false;
    ByteReader reader(ValueBytes(e), ByteOrder::Little);
    if (bytes ? reader.Size() != bytes : reader.Size() < minimum) return false;
    uint16_t v = 0;
    while (reader.Has(2) && reader.ReadU16(v, "stored annotation value"))
        values.push_back(int16_t(v));
    return true;
}

bool CStoredAnnotationBlock::ReadColour(const CDicomTag* e, uint32_t& colour)
{
    if (!e || IsSequenceElement(e)) return false;
    ByteReader reader(ValueBytes(e), ByteOrder::Little);
    // Any size other than four bytes is refused before colour is written.
    return reader.Size() == 4 && reader.ReadU32(colour, "stored annotation colour");
}

// Padding is kept, so a stored "abc" comes back as "abc ". The text is cleared first, so a failure
// leaves no earlier content.
bool CStoredAnnotationBlock::ReadText(const CDicomTag* e, std::string& text)
{
    text.clear();
    if (!e || IsSequenceElement(e)) return false;
    ByteReader reader(ValueBytes(e), ByteOrder::Little);
    std::span<const uint8_t> bytes;
    if (!reader.ReadSpan(reader.Size(), bytes, "stored annotation text")) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}
