/*
 * Implements one DICOM data element: its numbers, its VR, its value bytes and the child elements
 * it owns. Construction fixes the numbers, takes a VR from the dictionary or the caller, stores
 * the bytes in m_clData and runs ValidateTag for that VR. StoreByLengthRule needs the VR first,
 * since it decides between the 16-bit and the 32-bit length field. Modify is the deep copy behind
 * copying and assignment. The size functions walk the tree to count encoded bytes, and some write
 * lengths or a VR back on the way. Other methods turn the bytes into numbers or text.
 */
#include "CDicomTag.h"
#include "DeferredValue.h"

#include "CDicomDictionary.h"
#include "DICOMDefinitions.h"
#include "DicomCharsetTable.h"
#include "ElementArena.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// CDicomTag::g_vpTagCopy is defined with the library holder that releases it.

namespace
{
// Group number of items and their delimiters, whose length is always a 32-bit field.
constexpr unsigned short kItemGroup = 0xFFFE;
// Longest value in bytes that the short display text shows: 127 bytes are shown, 128 give a
// placeholder.
constexpr unsigned int kDisplayLimit = 127;

// Copies the bytes out because a value may start at any address, and reading it through a T
// pointer would break the alignment rules. The result is in the machine's own byte order, and the
// caller must have checked that sizeof(T) bytes are there.
template <typename T> T ReadValue(const unsigned char* p)
{
    T v;
    memcpy(&v, p, sizeof(T));
    return v;
}

// Asks for at least one byte, so that a null result means only that memory ran out, even for
// length 0. The caller owns the buffer until it hands it to m_clData.
unsigned char* CopyBytes(const unsigned char* value, unsigned int length)
{
    auto* buffer = static_cast<unsigned char*>(malloc(length ? length : 1));
    if (buffer && value && length) memcpy(buffer, value, length);
    return buffer;
}

// Saturating conversion: a decimal text may hold any magnitude, an int may not.
int TruncateToInt(double v)
{
    // Converting a NaN or an out-of-range double to int is undefined in C++, so those cases are
    // settled first. Otherwise the fraction is dropped: 2.9 gives 2, -2.9 gives -2, and 1e12 gives
    // 2147483647.
    if (std::isnan(v)) return 0;
    if (v >= (double)std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= (double)std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return (int)v;
}

// The blank is included so that padding does not end the scan. The backslash is not, so only the
// first of several values is read.
bool IsRealChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' || c == ' ';
}

// Parses the integer text per the rules shared by AsciiToInteger and AsciiToUInteger.
long long ParseIntegerText(char* text)
{
    // Works in text itself and may write a terminating zero into it, so the caller must pass a
    // private, writable copy. Digits, minus signs and blanks go to strtoll; a plus, point or
    // exponent sends the text to atof instead. "512\1024" is cut at the backslash and gives 512,
    // "12.7" gives 12 and "1E3" gives 1000.
    if (!text) return 0;
    char* p = text;
    while (*p == ' ')
        ++p;
    if (!*p) return 0;
    for (char* q = p; *q; ++q)
    {
        char c = *q;
        if ((c >= '0' && c <= '9') || c == '-' || c == ' ') continue;
        if (c == '+' || c == '.' || c == 'E' || c == 'e')
        {
            // The text is cut after the run of real-number characters but read from p, so the
            // digits already passed by q still count.
            char* r = q;
            while (*r && IsRealChar(*r))
                ++r;
            *r = '\0';
            return TruncateToInt(atof(p));
        }
        *q = '\0';
        break;
    }
    // The cut may have landed on the very first character, as with "abc", which leaves nothing to
    // parse.
    if (!*p) return 0;
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(p, &end, 10);
    // A text such as "-" has characters but no number; strtoll then leaves end at p.
    if (end == p) return 0;
    return v;
}

int ClampToInt(long long v)
{
    // strtoll itself stops at the limits of long long, so clamping here gives the nearest int
    // however long the text is: 9999999999 becomes 2147483647.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return (int)v;
}
} // namespace

// ---- construction and copying ----

CDicomTag::CDicomTag() = default;

CDicomTag::CDicomTag(unsigned short group, unsigned short element)
{
    // The description starts empty and is looked up when asked for (SetDescription): one dictionary
    // look-up per element read, for the VR.
    m_nGroup = group;
    m_nElement = element;
    // Without a dictionary entry the VR stays empty, which other methods treat as unknown.
    SetVRName();
}

// The bytes are copied, so value stays the caller's. A constructor cannot pass on Create's false;
// if memory runs out, the element has its numbers but no value.
CDicomTag::CDicomTag(unsigned short group, unsigned short element, unsigned int length, unsigned char* value)
{
    Create(group, element, length, value);
}

// The terminating zero is not counted: "ABC" goes in with length 3. A null text makes an element
// with no value.
CDicomTag::CDicomTag(unsigned short group, unsigned short element, const char* text)
{
    Create(group, element, text ? (unsigned int)strlen(text) : 0,
           reinterpret_cast<const unsigned char*>(text));
}

CDicomTag::CDicomTag(unsigned short group, unsigned short element, const CStringA& value,
                     const CStringA& charset)
{
    // Blanks at both ends are dropped, but a value made of blanks alone is kept as it is, since
    // trimming would turn it into an empty one.
    CStringA text = value;
    text.Trim();
    if (text.IsEmpty()) text = value;
    char* bytes = CStringToChar(group, element, text, charset);
    Create(group, element, bytes ? (unsigned int)strlen(bytes) : 0, reinterpret_cast<unsigned char*>(bytes));
    // Create made its own copy, so the strdup'ed text is released here.
    free(bytes);
}

CDicomTag::CDicomTag(unsigned short group, unsigned short element, const CStringA& vr, const CStringA& value,
                     const CStringA& charset)
{
    // Text VRs store the characters themselves; the rest of the constructor turns the text into a
    // binary number.
    if (CDicomVR::IsAlphaNumeric(vr))
    {
        CStringA text = value;
        text.Trim();
        if (text.IsEmpty()) text = value;
        char* bytes = CStringToChar(group, element, text, charset);
        Create(group, element, bytes ? (unsigned int)strlen(bytes) : 0,
               reinterpret_cast<unsigned char*>(bytes));
        free(bytes);
        // Comes after Create, which clears the VR and puts the dictionary's in its place; set
        // earlier, the given VR would be lost.
        SetVR(vr);
        return;
    }
    CStringA upper = vr;
    upper.MakeUpper();
    // Eight bytes hold the largest case, a double. Each branch sets size to the bytes it uses, and
    // its variable starts at 0, so a text without a number stores zero. sscanf reads one number,
    // so only the 1 of "1\2" is kept.
    unsigned char number[8] = {};
    unsigned int size = 0;
    const char* text = value;
    if (upper == "FL" || upper == "OF")
    {
        float f = 0;
        sscanf(text, "%f", &f);
        memcpy(number, &f, size = 4);
    }
    else if (upper == "FD")
    {
        double d = 0;
        sscanf(text, "%lf", &d);
        memcpy(number, &d, size = 8);
    }
    else if (upper == "SL")
    {
        int v = 0;
        sscanf(text, "%d", &v);
        memcpy(number, &v, size = 4);
    }
    else if (upper == "SS")
    {
        short v = 0;
        sscanf(text, "%hd", &v);
        memcpy(number, &v, size = 2);
    }
    else if (upper == "UL")
    {
        unsigned int v = 0;
        sscanf(text, "%u", &v);
        memcpy(number, &v, size = 4);
    }
    else if (upper == "US")
    {
        unsigned short v = 0;
        sscanf(text, "%hu", &v);
        memcpy(number, &v, size = 2);
    }
    else
        return; // OB, OW, SQ, AT and the like cannot be made from one text
    Create(group, element, size, number);
    SetVR(vr);
}

// A deep copy: the children are copied too. The parent pointer is taken over although the parent's
// list does not contain the copy, so whoever puts the copy into a tree must set the parent anew,
// as AddTag does. A null src leaves a default element.
CDicomTag::CDicomTag(CDicomTag* src, bool bCleanCopy)
{
    if (src) Modify(src, bCleanCopy);
}

CDicomTag::CDicomTag(const CDicomTag& src, bool bCleanCopy)
{
    Modify(&src, bCleanCopy);
}

// Modify returns at once when src is this element, so assigning it to itself changes nothing. The
// clean-copy flag is off, so no child is left out.
CDicomTag& CDicomTag::operator=(const CDicomTag& src)
{
    Modify(&src, false);
    return *this;
}

// size is that of the class being created, so a larger derived class fails the test. When the
// arena gives no memory the heap is used, and operator delete later tells the two apart by
// m_pArena.
void* CDicomTag::operator new(std::size_t size)
{
    // The pixel data element (a larger class) and anything made outside a read stay on the heap.
    if (size == sizeof(CDicomTag))
        if (void* memory = ElementArena::AllocateElement(size)) return memory;
    return ::operator new(size);
}

// A C++20 destroying delete: it receives the live object and must call the destructor itself. This
// lets it first read m_pArena, the address of the whole object and the pointer to a lent value,
// none of which may be read once the destructor has run.
void CDicomTag::operator delete(CDicomTag* element, std::destroying_delete_t)
{
    if (!element) return;
    ElementArena* arena = element->m_pArena;
    void* whole = dynamic_cast<void*>(element);
    // A value lent by the arena was drawn after its element: it goes back first.
    unsigned char* lent = element->m_clData.IsLent() ? element->m_clData.GetData() : nullptr;
    element->~CDicomTag();
    if (!arena)
    {
        ::operator delete(whole);
        return;
    }
    if (lent) arena->Forget(lent, 0);
    arena->Forget(element, sizeof(CDicomTag));
    // Comes last, since both Forget calls above still use the arena.
    arena->Release();
}

// A delete expression picks the destroying form above. This one serves a new expression whose
// constructor throws: there is no object left to ask for its arena, so the arena code is asked
// about the raw memory, and the heap gets it if the answer is no.
void CDicomTag::operator delete(void* memory)
{
    if (!ElementArena::AbandonElement(memory)) ::operator delete(memory);
}

ElementArena* CDicomTag::ClaimArena(const CDicomTag* element)
{
    return ElementArena::Claim(element);
}

CDicomTag::~CDicomTag()
{
    // The members free their own storage; only the children are owned by pointer.
    RemoveAllSequences();
}

// Resets the parent pointer too, so Modify has to restore it afterwards. m_pArena is left alone,
// because operator delete still needs it to know where the memory came from.
void CDicomTag::FreeMem()
{
    m_clData.Clear();
    RemoveAllSequences();
    m_nGroup = 0;
    m_nElement = 0;
    m_strDescription.Empty();
    m_nUIDDescription = -1;
    m_clVR.Clear();
    m_pParentTag = nullptr;
    m_nOffset = 0;
}

bool CDicomTag::Create(unsigned short group, unsigned short element)
{
    // Starts afresh but keeps the parent pointer and the offset, which FreeMem would clear. The
    // result is true even for numbers the dictionary lacks; the VR is then empty.
    m_clData.Clear();
    RemoveAllSequences();
    m_clVR.Clear();
    m_strDescription.Empty();
    m_nUIDDescription = -1;
    m_nGroup = group;
    m_nElement = element;
    SetVRName();
    SetDescription();
    return true;
}

bool CDicomTag::Create(unsigned short group, unsigned short element, unsigned int length,
                       const unsigned char* value)
{
    // Releases the old value before the new one is copied, so value must not point into this
    // element's own bytes; SetData copies first and allows that. This call also sets the VR that
    // StoreByLengthRule relies on.
    Create(group, element);
    if (value && length)
    {
        unsigned char* buffer = CopyBytes(value, length);
        if (!buffer) return false;
        StoreByLengthRule(buffer, length);
    }
    // Two nulls mean this element's own VR and the default fill character.
    ValidateTag(this, nullptr);
    return true;
}

bool CDicomTag::Create(unsigned short group, unsigned short element, CStringA vr, unsigned int offset,
                       unsigned short shortSize, unsigned int longSize, const unsigned char* value)
{
    // Here the caller supplies the VR and both length fields, so the dictionary is not asked for a
    // VR and the lengths are stored as passed, even without bytes. A longSize other than 0 wins
    // over shortSize when counting the bytes to copy.
    m_clData.Clear();
    RemoveAllSequences();
    m_clVR.Clear();
    m_strDescription.Empty();
    m_nUIDDescription = -1;
    // An undefined length carries no bytes to copy.
    unsigned int length = longSize ? (longSize == UNDEFINED_LENGTH ? 0 : longSize) : shortSize;
    unsigned char* buffer = nullptr;
    if (value && length)
    {
        buffer = CopyBytes(value, length);
        if (!buffer)
        {
            // On failure nothing stays half set: the element ends up empty, with both numbers 0.
            FreeMem();
            return false;
        }
    }
    m_clData.Set(shortSize, longSize, buffer);
    m_nGroup = group;
    m_nElement = element;
    SetVR(vr);
    m_nOffset = offset;
    SetDescription();
    // The value is not zero-terminated, so a terminated copy is made for the look-up in the UID
    // table and freed again.
    if (GetVR() == "UI" && buffer)
    {
        char* text = DataToChar(false);
        if (text) SetUIDDescription(text);
        free(text);
    }
    ValidateTag(this, nullptr);
    return true;
}

CDicomTag* CDicomTag::Modify(const CDicomTag* src, bool bCleanCopy)
{
    // The result is the parent of src, not the former parent of this element.
    if (!src || src == this) return src ? src->m_pParentTag : nullptr;
    // Copy everything before releasing our own state: src may live inside this element's subtree.
    std::vector<CDicomTag*> children;
    children.reserve(src->m_vSQTags.size());
    for (CDicomTag* child : src->m_vSQTags)
    {
        if (!child) continue;
        // A clean copy leaves out group lengths and element (0040,A730). The flag is passed on to
        // the copy of each child, so the rule holds at every level.
        if (bCleanCopy &&
            (child->m_nElement == 0x0000 || (child->m_nGroup == 0x0040 && child->m_nElement == 0xA730)))
            continue;
        children.push_back(new CDicomTag(child, bCleanCopy));
    }
    CTagData data;
    data = src->m_clData;
    CDicomVR vr = src->m_clVR;
    CStringA description = src->m_strDescription;
    const int uidDescription = src->m_nUIDDescription;
    unsigned short group = src->m_nGroup, element = src->m_nElement;
    uint64_t offset = src->m_nOffset;
    CDicomTag* parent = src->m_pParentTag;
    // Taken from the source, not from the filtered list: when a clean copy drops every child, the
    // length must still be recomputed, to 0.
    bool hadChildren = !src->m_vSQTags.empty();

    // From here on src may be gone, so only the local copies are read.
    FreeMem();
    m_nGroup = group;
    m_nElement = element;
    m_strDescription = description;
    m_nUIDDescription = uidDescription;
    m_clVR = vr;
    m_nOffset = offset;
    // Hand the bytes over without a second copy (a value left in its file stays there).
    m_clData.TakeFrom(data);
    m_vSQTags = std::move(children);
    if (hadChildren)
    {
        SetSQParent(m_vSQTags, this);
        for (CDicomTag* child : m_vSQTags)
            child->m_pParentTag = this;
        // Dropped children make the old length wrong, so it is counted again for explicit VR, and
        // the walk also rewrites the defined lengths of the items. The cap keeps a huge sum from
        // becoming UNDEFINED_LENGTH, which has a meaning of its own.
        if (bCleanCopy && GetVR() == "SQ")
            UpdateDataSize((unsigned int)std::min<uint64_t>(CalculateSequenceDataSize(this, true),
                                                            UNDEFINED_LENGTH - 1));
    }
    m_pParentTag = parent;
    return parent;
}

// ---- identity, VR and description ----

CStringA CDicomTag::GetVR(unsigned short group, unsigned short element) const
{
    // This element's own VR wins; the numbers passed in matter only when it has none.
    CStringA vr = GetVR();
    if (!vr.IsEmpty()) return vr;
    return g_clDicomDictionary.GetVR(group, element);
}

bool CDicomTag::CompareVR(CStringA vr) const
{
    vr.MakeUpper();
    return GetVR() == vr;
}

CStringA CDicomTag::GetPossibleVR()
{
    // Children settle the question before any bytes are looked at.
    if (!m_vSQTags.empty()) return "SQ";
    // A value left in its file is not read for a guess: it is too large to be anything but bytes.
    if (m_clData.IsDeferred() && m_clVR.GetVR().IsEmpty()) return CStringA("UN");
    return m_clVR.GetPossibleVR(m_clData.GetData(), m_clData.GetDataSize(), m_clData.GetLongSize() != 0);
}

bool CDicomTag::SetVRName()
{
    // Element 0000 is the group length in whatever group it stands, so its VR needs no dictionary
    // entry.
    if (m_nElement == 0x0000)
    {
        SetVR(CStringA("UL"));
        return true;
    }
    // Two letters and the terminating zero.
    char vr[3];
    if (!g_clDicomDictionary.GetVR(m_nGroup, m_nElement, vr)) return false;
    SetVR(vr);
    return true;
}

bool CDicomTag::SetDescription()
{
    // The dictionary's text is looked up when asked for, not copied into every element read.
    m_strDescription.Empty();
    // Only tells whether a description exists. GetDescription fetches the text later and has its
    // own for group lengths.
    return m_nElement == 0x0000 || g_clDicomDictionary.HasDescription(m_nGroup, m_nElement);
}

CStringA CDicomTag::GetDescription() const
{
    // A text stored in the element, for instance copied by Modify, comes before the dictionary's.
    if (!m_strDescription.IsEmpty()) return m_strDescription;
    if (m_nElement == 0x0000) return CStringA("Group Length");
    return GetDescription(m_nGroup, m_nElement);
}

CStringA CDicomTag::GetDescription(unsigned short group, unsigned short element)
{
    return g_clDicomDictionary.GetDescription(group, element);
}

CStringA CDicomTag::GetTagDescription(unsigned short group, unsigned short element)
{
    return GetDescription(group, element);
}

CStringA CDicomTag::GetUIDDescription() const
{
    // m_nUIDDescription is an index into uidtags; -1 means that no known UID was found.
    return m_nUIDDescription >= 0 ? CStringA(uidtags[m_nUIDDescription].name) : CStringA();
}

bool CDicomTag::SetUIDDescription(const char* uid)
{
    if (!uid) return false;
    CStringA key(uid);
    key.TrimRight(); // a blank-padded UID is still the same UID
    int count = GetUIDTagsCount();
    // The comparison ignores case and runs through the table until a match. Without one, the index
    // from an earlier call stays as it was.
    for (int i = 0; i < count; ++i)
    {
        if (key.CompareNoCase(uidtags[i].UID) == 0)
        {
            m_nUIDDescription = i;
            return true;
        }
    }
    return false;
}

// ---- value storage ----

bool CDicomTag::HasLongSizeData() const
{
    // Chooses between the two length fields. 65535 is the largest length the 16-bit field can
    // hold.
    return m_nGroup == kItemGroup || m_clData.GetDataSize() > 65535 || IsTagWithLongSizeData(GetVR());
}

bool CDicomTag::IsTagWithLongSizeData(const CStringA& vr)
{
    // Asked several times for every element read and written: two characters compared, no string calls.
    static constexpr char kLong[][3] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                        "SV", "UC", "UN", "UR", "UT", "UV"};
    const char* text = vr;
    // An element with no VR counts as long form, as the 32-bit field has room for a length of
    // either form.
    if (!text || !text[0]) return true;
    // From here on the text has exactly two characters, which is what the loop below compares.
    if (!text[1] || text[2]) return false;
    for (const char* entry : kLong)
        if (entry[0] == text[0] && entry[1] == text[1]) return true;
    // A code that IsVRCode accepts but IsValidVR does not also counts as long form.
    return CDicomVR::IsVRCode(vr) && !CDicomVR::IsValidVR(vr);
}

void CDicomTag::StoreByLengthRule(unsigned char* buffer, unsigned int length)
{
    // The buffer is handed over to m_clData, so callers do not free it. One length field is filled
    // and the other set to 0: 10 bytes of LO give short 10 and long 0, 10 bytes of OB give short 0
    // and long 10, and 70000 bytes use the long field whatever the VR.
    bool longForm = length >= 65536 || HasLongSizeData();
    m_clData.Set(longForm ? 0 : (unsigned short)length, longForm ? length : 0, buffer);
}

void CDicomTag::SetData(unsigned short shortSize, unsigned int longSize, unsigned char* value)
{
    // The pointer is handed on without the copy that the const overloads make, and both lengths
    // are stored as given, without ValidateTag.
    m_clData.Set(shortSize, longSize, value);
}

bool CDicomTag::CopyData(const unsigned char* value, unsigned int length)
{
    // Only the bytes are replaced. Lend and Set both take the lengths as well, so the current ones
    // are read first and put back; they must already describe the new value, since length only
    // says how many bytes to copy.
    const unsigned short shortSize = m_clData.GetShortSize();
    const unsigned int longSize = m_clData.GetLongSize();
    // Only the thread reading into the arena draws from it.
    if (m_pArena && m_pArena == ElementArena::Current() && length <= ElementArena::kValueLimit)
        if (auto* bytes = static_cast<unsigned char*>(m_pArena->Allocate(length)))
        {
            if (value && length) memcpy(bytes, value, length);
            // Lent bytes belong to the arena, and operator delete gives them back there. When the
            // arena has no room, the heap copy below is used instead.
            m_clData.Lend(shortSize, longSize, bytes);
            return true;
        }
    unsigned char* bytes = CopyBytes(value, length);
    if (!bytes) return false;
    m_clData.Set(shortSize, longSize, bytes);
    return true;
}

bool CDicomTag::SetData(const unsigned char* value, unsigned int length)
{
    // An empty input is refused, so this method cannot be used to erase a value.
    if (!value || !length) return false;
    // Copied before the old value is cleared, so value may point into this element's own bytes. If
    // the copy fails, the old value is gone as well and the element has none.
    unsigned char* buffer = CopyBytes(value, length);
    m_clData.Clear();
    if (!buffer) return false;
    StoreByLengthRule(buffer, length);
    ValidateTag(this, nullptr);
    return true;
}

bool CDicomTag::SetData(const unsigned char* value)
{
    // The current length is kept, so value must have at least that many bytes behind it.
    return SetData(value, GetDataSize());
}

void CDicomTag::ModifyData(unsigned long length, const unsigned char* value)
{
    // unsigned long may be 64 bits wide, so lengths that do not fit are refused before the cast.
    // Unlike SetData, this keeps the old value when memory runs out, and it reports nothing.
    if (!length || !value || length >= UNDEFINED_LENGTH) return;
    unsigned char* buffer = CopyBytes(value, (unsigned int)length);
    if (!buffer) return;
    StoreByLengthRule(buffer, (unsigned int)length);
    ValidateTag(this, nullptr);
}

namespace
{
template <typename T> bool ReplaceNumber(CTagData& data, const CStringA& vr, const char* want, T value)
{
    // The VR must be the wanted one and a value must already be there, so an empty element is not
    // filled. The new value is a single number: a US value of three numbers, 6 bytes, becomes 2
    // bytes long.
    if (vr != want || !data.GetDataSize() || !data.GetData()) return false;
    auto* buffer = static_cast<unsigned char*>(malloc(sizeof(T)));
    if (!buffer) return false;
    memcpy(buffer, &value, sizeof(T));
    data.Set(sizeof(T), 0, buffer);
    return true;
}
} // namespace

// The C++ type of the argument picks the VR the element must have: a plain 5 is an int and changes
// only an SL element, while US needs an unsigned short. A mismatch returns false and changes
// nothing.
bool CDicomTag::ModifyValue(short value)
{
    return ReplaceNumber(m_clData, GetVR(), "SS", value);
}
bool CDicomTag::ModifyValue(unsigned short value)
{
    return ReplaceNumber(m_clData, GetVR(), "US", value);
}
bool CDicomTag::ModifyValue(int value)
{
    return ReplaceNumber(m_clData, GetVR(), "SL", value);
}
bool CDicomTag::ModifyValue(unsigned int value)
{
    return ReplaceNumber(m_clData, GetVR(), "UL", value);
}
bool CDicomTag::ModifyValue(float value)
{
    return ReplaceNumber(m_clData, GetVR(), "FL", value);
}
bool CDicomTag::ModifyValue(double value)
{
    return ReplaceNumber(m_clData, GetVR(), "FD", value);
}

bool CDicomTag::ModifyValue(const char* bytes, unsigned int length)
{
    // The bytes are stored exactly as given; unlike SetData, this path does not run ValidateTag.
    if (!bytes || !length || length == UNDEFINED_LENGTH) return false;
    if (!m_clVR.IsAlphaNumeric() && !m_clVR.IsBinary()) return false;
    unsigned char* buffer = CopyBytes(reinterpret_cast<const unsigned char*>(bytes), length);
    if (!buffer) return false;
    StoreByLengthRule(buffer, length);
    return true;
}

bool CDicomTag::ReplaceValue(unsigned char* value, unsigned int length)
{
    // On true the element has taken over value; on false it stays with the caller. The length goes
    // into the 32-bit field even when it is small.
    if (!m_clVR.IsBinary() || !value || !length) return false;
    m_clData.Set(0, length, value);
    return true;
}

bool CDicomTag::InsertAdditionalData(unsigned char* bytes, unsigned int length)
{
    if (!m_clVR.IsBinary() || !bytes || !length) return false;
    return m_clData.InsertAdditionalData(bytes, length);
}

bool CDicomTag::UpdateDataSize(unsigned int length)
{
    // Changes the length alone, not the bytes, as a sequence needs whose content lives in its
    // children. The test is made first because it looks at the current length, which the next
    // lines overwrite; the result tells whether the short form was allowed before the call.
    bool longForm = HasLongSizeData();
    if (length < 65536 && !longForm)
        m_clData.SetShortSize((unsigned short)length);
    else
        m_clData.SetLongSize(length);
    return !longForm;
}

void CDicomTag::ValidateTag(const char* pad)
{
    ValidateTag(this, pad);
}

void CDicomTag::ValidateTag(CDicomTag* vrSource, const char* pad)
{
    // vrSource lends only its VR; the value treated is this element's. pad, when given, replaces
    // the default fill character, which is a blank for text and zero for UI, OB and OW. An empty
    // VR is handled like CS. VRs that are not listed, such as US or FD, are left untouched.
    CStringA vr = (vrSource ? vrSource : this)->GetVR();
    auto padOr = [pad](char fallback) { return pad ? *pad : fallback; };
    if (vr == "AE")
        m_clData.ValidateAETag(padOr(' '));
    else if (vr == "AS")
        m_clData.ValidateASTag();
    else if (vr == "AT")
        m_clData.ValidateATTag();
    else if (vr.IsEmpty() || vr == "CS" || vr == "OF")
        m_clData.ValidateCSTag(padOr(' '));
    else if (vr == "DA")
        m_clData.ValidateDATag();
    else if (vr == "DS")
        m_clData.ValidateDSTag(padOr(' '));
    else if (vr == "DT")
        m_clData.ValidateDTTag(padOr(' '));
    else if (vr == "IS")
        m_clData.ValidateISTag(padOr(' '));
    else if (vr == "LO")
        m_clData.ValidateLOTag(padOr(' '));
    else if (vr == "LT")
        m_clData.ValidateLTTag(padOr(' '));
    else if (vr == "OB")
        m_clData.ValidateOBTag(padOr('\0'));
    else if (vr == "OW")
    {
        // A fill character from the caller sends OW through the OB routine; without one it has its
        // own.
        if (pad)
            m_clData.ValidateOBTag(*pad);
        else
            m_clData.ValidateOWTag('\0');
    }
    else if (vr == "UN")
        m_clData.ValidateUNTag();
    else if (vr == "SQ")
        m_clData.ValidateSQTag();
    else if (vr == "PN")
        m_clData.ValidatePNTag(padOr(' '));
    else if (vr == "SH")
        m_clData.ValidateSHTag(padOr(' '));
    else if (vr == "ST")
        m_clData.ValidateSTTag(padOr(' '));
    else if (vr == "TM")
        m_clData.ValidateTMTag(padOr(' '));
    else if (vr == "UC")
        m_clData.ValidateUCTag(padOr(' '));
    else if (vr == "UI")
        m_clData.ValidateUITag(padOr('\0'));
    else if (vr == "UR")
        m_clData.ValidateURTag(padOr(' '));
    else if (vr == "UT")
        m_clData.ValidateUTTag(padOr(' '));
}

// ---- value access ----

char* CDicomTag::DataToChar(bool personName) const
{
    return DataToChar(m_clData.GetDataSize(), m_clData.GetData(), personName);
}

char* CDicomTag::DataToChar(unsigned int length, const unsigned char* value, bool personName)
{
    // An undefined length has no bytes behind it; length + 1 must not wrap either.
    if (!value || length == UNDEFINED_LENGTH) length = 0;
    // Zero-filled and one byte longer than the value, so the text is terminated however the bytes
    // end. The caller frees it. Null means only that memory ran out; an empty value gives an empty
    // text.
    auto* text = static_cast<char*>(calloc((size_t)length + 1, 1));
    if (!text) return nullptr;
    if (length) memcpy(text, value, length);
    if (personName)
    {
        // Component separators become blanks, and then a single blank at the end is removed:
        // "A^B^" turns into "A B " and then "A B".
        for (char* p = text; *p; ++p)
            if (*p == '^') *p = ' ';
        size_t n = strlen(text);
        if (n && text[n - 1] == ' ') text[n - 1] = '\0';
    }
    return text;
}

CStringA CDicomTag::GetAsciiString() const
{
    unsigned int length = m_clData.GetDataSize();
    if (!m_clData.GetData() || length == UNDEFINED_LENGTH) return CStringA();
    // Built from pointer and length, so padding and zero bytes inside the value are kept, while a
    // reader of DataToChar's text stops at the first zero.
    return CStringA(reinterpret_cast<const char*>(m_clData.GetData()), length);
}

CStringA CDicomTag::CharToCString(const char* text, const CStringA&)
{
    // The charset argument is not used: the bytes pass through unchanged, and null becomes an
    // empty string.
    return CStringA(text ? text : "");
}

CStringA CDicomTag::CharToCStringSimple(const char* text, const CStringA&)
{
    return text ? CStringA(text) : CStringA();
}

char* CDicomTag::CStringToChar(unsigned short, unsigned short, const CStringA& text, const CStringA&)
{
    // The caller must free the result. strdup stops at the first zero byte, so text behind one is
    // not carried over.
    return strdup(text.GetString());
}

char* CDicomTag::CStringToCharSimple(unsigned short, unsigned short, const CStringA& text, const CStringA&)
{
    return strdup(text.GetString());
}

// ---- children ----

CDicomTag* CDicomTag::GetSQTag(unsigned long index) const
{
    return index < m_vSQTags.size() ? m_vSQTags[index] : nullptr;
}

CDicomTag* CDicomTag::GetSQTag(unsigned short group, unsigned short element) const
{
    // Looks at direct children only and returns the first match; to find an element inside an
    // item, the item itself has to be asked.
    for (CDicomTag* child : m_vSQTags)
        if (child && child->m_nGroup == group && child->m_nElement == element) return child;
    return nullptr;
}

bool CDicomTag::InsertTag(CDicomTag* child)
{
    // Takes ownership: the pointer itself is listed and later deleted by RemoveAllSequences, so it
    // must come from new and stand in no other list. It is appended without sorting, and several
    // children may have the same numbers, as a sequence of items needs.
    if (!child) return false;
    if (child->m_clVR.GetVR().IsEmpty()) child->SetVR(child->GetPossibleVR());
    child->m_pParentTag = this;
    m_vSQTags.push_back(child);
    return true;
}

bool CDicomTag::AddTag(const CDicomTag* child)
{
    // child is copied and stays the caller's. A listed child with the same numbers is overwritten
    // in place, so a second item cannot be added this way; InsertTag does that.
    if (!child) return false;
    // The listed copy always belongs to this element, whatever parent the caller's element had.
    if (CDicomTag* listed = GetSQTag(child->m_nGroup, child->m_nElement))
    {
        listed->Modify(child, false);
        listed->m_pParentTag = this;
        return true;
    }
    // Finds the place by group and then by element: with (0008,0020) and (0010,0010) listed,
    // (0008,0060) gets position 1. This relies on the list being in order already.
    size_t pos = 0;
    while (pos < m_vSQTags.size() && m_vSQTags[pos]->m_nGroup < child->m_nGroup)
        ++pos;
    while (pos < m_vSQTags.size() && m_vSQTags[pos]->m_nGroup == child->m_nGroup &&
           m_vSQTags[pos]->m_nElement < child->m_nElement)
        ++pos;
    auto* copy = new CDicomTag(*child);
    copy->m_pParentTag = this;
    m_vSQTags.insert(m_vSQTags.begin() + (std::ptrdiff_t)pos, copy);
    return true;
}

void CDicomTag::RemoveSequence(unsigned long index)
{
    if (index >= m_vSQTags.size()) return;
    // The child goes with its whole subtree, and the children behind it move down one index, so a
    // loop that removes several should run from the end.
    delete m_vSQTags[index];
    m_vSQTags.erase(m_vSQTags.begin() + (std::ptrdiff_t)index);
}

void CDicomTag::RemoveAllSequences()
{
    // Each delete reaches the child's own children through its destructor. Pointers to any of them
    // held elsewhere are invalid afterwards.
    for (CDicomTag* child : m_vSQTags)
        delete child;
    m_vSQTags.clear();
}

void CDicomTag::SetSQParent(std::vector<CDicomTag*>& list, CDicomTag* parent)
{
    for (CDicomTag* e : list)
    {
        if (!e) continue;
        e->m_pParentTag = parent;
        // Goes deeper only through children whose VR is SQ; below other children the parent
        // pointers stay as they were.
        if (e->GetVR() == "SQ") SetSQParent(e->m_vSQTags, e);
    }
}

// ---- encoded sizes ----

bool CDicomTag::IsSequenceLike(CDicomTag* e, bool bExplicitVRFile)
{
    CStringA vr = e->GetVR();
    bool undefined = e->IsUndefinedLength();
    // In implicit VR an undefined length alone marks a sequence. In explicit VR it must come with
    // UN or OB, the latter being how DICOM stores compressed frames as a list of fragments.
    return vr == "SQ" || (!bExplicitVRFile && undefined) || ((vr == "UN" || vr == "OB") && undefined);
}

uint64_t CDicomTag::SequenceContentSize(CDicomTag* e, bool bExplicitVRFile)
{
    CStringA vr = e->GetVR();
    // Worked example in explicit VR: one item of undefined length that holds a single US number
    // takes 8 bytes of header, 10 for the element and 8 for the delimiter, 26 in all.
    uint64_t size = 0;
    for (CDicomTag* child : e->m_vSQTags)
    {
        if (!child) continue;
        if (child->IsUndefinedLength() || child->IsItem())
        {
            // An item header is 4 bytes of tag and 4 of length, with no VR.
            size += 8;
            // The items of an OB element are fragments of raw bytes without child elements, so the
            // stored length is the content size.
            if (vr == "OB")
                size += child->IsUndefinedLength() ? 0 : child->GetLongSize();
            else
            {
                // The content of a UN sequence is always implicit VR little endian.
                bool inner = vr == "UN" ? false : bExplicitVRFile;
                for (CDicomTag* grandchild : child->m_vSQTags)
                    size += CalculateTagItemSize(grandchild, inner);
            }
            // An undefined length is closed by an item delimiter, again 4 bytes of tag and 4 of
            // length.
            if (child->IsUndefinedLength()) size += 8;
        }
        else
            size += CalculateTagItemSize(child, bExplicitVRFile);
    }
    return size;
}

uint64_t CDicomTag::CalculateTagSize(CDicomTag* e, bool bExplicitVRFile)
{
    if (!e) return 0;
    // Items are kept out of this branch, since in implicit VR an item of undefined length would
    // pass for a sequence.
    if (IsSequenceLike(e, bExplicitVRFile) && !e->IsItem())
    {
        // Explicit VR needs tag 4, VR 2, reserved 2 and length 4, which makes 12; implicit VR
        // needs only tag and length. An undefined length adds 8 below for the sequence delimiter.
        uint64_t size = bExplicitVRFile ? 12 : 8;
        size += SequenceContentSize(e, bExplicitVRFile);
        if (e->IsUndefinedLength()) size += 8;
        return size;
    }
    if (e->IsItem()) return CalculateSequenceItemSize(e, bExplicitVRFile);
    uint64_t length = CalculateTagDataSize(e);
    // Group 0002 is written in explicit VR whatever the rest of the file uses. In explicit VR a
    // 6-byte LO takes 14 bytes and a 6-byte OB takes 18, because OB has two reserved bytes and a
    // 32-bit length.
    if (bExplicitVRFile || e->m_nGroup == 0x0002)
        return length + 8 + (IsTagWithLongSizeData(e->GetVR()) ? 4 : 0);
    return length + 8;
}

uint64_t CDicomTag::CalculateTagItemSize(CDicomTag* e, bool bExplicitVRFile)
{
    if (!e) return 0;
    CStringA vr = e->GetVR();
    bool undefined = e->IsUndefinedLength();
    bool sequence = vr == "SQ" || (undefined && !bExplicitVRFile) ||
                    ((vr == "OB" || vr == "UN" || vr.IsEmpty()) && undefined);
    // The 4 is the tag itself; CalculateVRAndSizesSize covers the rest of the header.
    if (!sequence) return CalculateVRAndSizesSize(e, bExplicitVRFile) + CalculateTagDataSize(e) + 4;
    // This changes the element: with no VR and an undefined length it is taken for a sequence, and
    // later calls see it as SQ.
    if (vr.IsEmpty() && undefined) e->SetVR(CStringA("SQ"));
    return CalculateSequenceSize(e, bExplicitVRFile);
}

uint64_t CDicomTag::CalculateSequenceItemSize(CDicomTag* item, bool bExplicitVRFile)
{
    if (!item) return 0;
    if (!item->IsItem()) return CalculateTagSize(item, bExplicitVRFile);
    uint64_t sum = 0;
    for (CDicomTag* child : item->m_vSQTags)
        sum += CalculateTagSize(child, bExplicitVRFile);
    // An undefined length is kept as it is and costs 8 more bytes for the delimiter.
    if (item->IsUndefinedLength()) return 8 + sum + 8;
    // Besides measuring, this stores the content length in the item: children of 10 and 14 bytes
    // give a stored length of 24 and a result of 32. A sum that reaches UNDEFINED_LENGTH is not
    // stored, as it would not fit the field or would be read as undefined.
    if (sum < UNDEFINED_LENGTH)
    {
        item->m_clData.SetShortSize(0);
        item->m_clData.SetLongSize((unsigned int)sum);
    }
    return 8 + sum;
}

uint64_t CDicomTag::CalculateSequenceSize(CDicomTag* e, bool bExplicitVRFile)
{
    if (!e) return 0;
    assert(IsSequenceLike(e, bExplicitVRFile) || e->GetVR().IsEmpty());
    uint64_t size = bExplicitVRFile ? 12 : 8;
    size += SequenceContentSize(e, bExplicitVRFile);
    if (e->IsUndefinedLength()) size += 8;
    return size;
}

uint64_t CDicomTag::CalculateVRAndSizesSize(CDicomTag* e, bool bExplicitVRFile)
{
    // Counts the header bytes after the tag. The 4 stands for a 32-bit length in implicit VR, and
    // for the VR with a 16-bit length in explicit VR.
    if (!e || !bExplicitVRFile) return 4;
    // The header form follows the VR, whichever length field the value happens to sit in.
    return IsTagWithLongSizeData(e->GetVR()) ? 8 : 4;
}

uint64_t CDicomTag::CalculateSequenceDataSize(CDicomTag* e, bool bExplicitVRFile)
{
    if (!e) return 0;
    assert(e->GetVR() == "SQ");
    // Content only: the sequence's own header and delimiter are not counted, because this is the
    // number for its length field. Defined item lengths are updated on the way.
    uint64_t sum = 0;
    for (CDicomTag* child : e->m_vSQTags)
        sum += CalculateSequenceItemSize(child, bExplicitVRFile);
    return sum;
}

uint64_t CDicomTag::CalculateTagDataSize(CDicomTag* e)
{
    // An undefined length is a marker, not a byte count, and adding it would spoil the sums.
    if (!e || e->IsUndefinedLength()) return 0;
    return e->GetDataSize();
}

// ---- comparison ----

bool CDicomTag::IsEqualTags(const CDicomTag* a, const CDicomTag* b)
{
    if (!a || !b) return false;
    // The cheap checks come first and spare the walk through children and bytes. Children are then
    // compared position by position, so the same children in another order are not equal.
    if (a->m_nGroup != b->m_nGroup || a->m_nElement != b->m_nElement || a->GetVR() != b->GetVR() ||
        a->GetDataSize() != b->GetDataSize() || a->m_vSQTags.size() != b->m_vSQTags.size())
        return false;
    for (size_t i = 0; i < a->m_vSQTags.size(); ++i)
        if (!IsEqualTags(a->m_vSQTags[i], b->m_vSQTags[i])) return false;
    return IsEqualDataTags(a, b);
}

bool CDicomTag::IsEqualDataTags(const CDicomTag* a, const CDicomTag* b)
{
    if (!a || !b || a->GetDataSize() != b->GetDataSize()) return false;
    // The same bytes of the same file, unread.
    if (a->m_clData.GetDeferred() && b->m_clData.GetDeferred() &&
        a->m_clData.GetDeferred()->IsSameValue(*b->m_clData.GetDeferred()))
        return true;
    unsigned int length = a->GetDataSize();
    // A sequence has a length but keeps its content in children, which IsEqualTags compares
    // itself. Where there are no bytes to compare, the equal lengths checked above decide.
    if (!length || length == UNDEFINED_LENGTH || !a->GetData() || !b->GetData()) return true;
    return memcmp(a->GetData(), b->GetData(), length) == 0;
}

// ---- classification ----

bool CDicomTag::IsPatientTag() const
{
    // Starting at 0x0002 leaves out the group length. Element (0008,0050) is counted in although
    // it stands in another group.
    return (m_nGroup == 0x0010 && m_nElement >= 0x0002) || (m_nGroup == 0x0008 && m_nElement == 0x0050);
}

bool CDicomTag::IsStudyTag() const
{
    // Each table belongs to the group in its name. The element number alone is not enough, since
    // 0x0010 and 0x0030, for example, also exist in other groups.
    static constexpr unsigned short k0008[] = {0x0020, 0x0021, 0x0030, 0x0031, 0x1030, 0x103E};
    static constexpr unsigned short k0020[] = {0x000D, 0x000E, 0x0010, 0x0011, 0x0012, 0x1070};
    static constexpr unsigned short k0032[] = {0x000A, 0x000C, 0x0012, 0x0032, 0x0033, 0x0034, 0x0035,
                                               0x1000, 0x1001, 0x1010, 0x1011, 0x1020, 0x1021, 0x1030,
                                               0x1040, 0x1041, 0x1050, 0x1051, 0x1055, 0x4000};
    auto in = [this](const auto& table)
    {
        for (unsigned short e : table)
            if (e == m_nElement) return true;
        return false;
    };
    return (m_nGroup == 0x0008 && in(k0008)) || (m_nGroup == 0x0020 && in(k0020)) ||
           (m_nGroup == 0x0032 && in(k0032));
}

bool CDicomTag::IsPhysicianTag() const
{
    // Returning here keeps numbers of group 0032 from being tested against the list below, which
    // is meant for group 0008.
    if (m_nGroup == 0x0032) return m_nElement == 0x1032;
    if (m_nGroup != 0x0008) return false;
    for (unsigned short e : {0x0090, 0x0092, 0x0094, 0x1048, 0x1050, 0x1060, 0x1070})
        if (e == m_nElement) return true;
    return false;
}

bool CDicomTag::IsImageTag() const
{
    if (m_nGroup == 0x0028) return m_nElement >= 0x0002;
    if (m_nGroup == 0x0020) return m_nElement == 0x0013;
    if (m_nGroup != 0x0008) return false;
    return m_nElement == 0x0008 || m_nElement == 0x0018 || m_nElement == 0x0023 || m_nElement == 0x0033;
}

bool CDicomTag::IsRetired(unsigned short group, unsigned short element)
{
    struct Range
    {
        // Both ends are included, so a single element has first equal to last.
        unsigned short group, first, last;
    };
    static constexpr Range kRetired[] = {
        {0x0008, 0x0001, 0x0001}, {0x0008, 0x0010, 0x0010}, {0x0008, 0x0040, 0x0042},
        {0x0008, 0x1000, 0x1000}, {0x0008, 0x2110, 0x2110}, {0x0008, 0x2200, 0x2200},
        {0x0008, 0x2204, 0x2204}, {0x0008, 0x2208, 0x2208}, {0x0008, 0x4000, 0x4000},
        {0x0010, 0x1050, 0x1050}, {0x0018, 0x0030, 0x0030}, {0x0018, 0x0032, 0x0033},
        {0x0018, 0x1146, 0x1146}, {0x0018, 0x1240, 0x1240}, {0x0018, 0x4000, 0x4000},
        {0x0018, 0x5030, 0x5030}, {0x0018, 0x5040, 0x5040}, {0x0020, 0x0014, 0x0018},
        {0x0020, 0x0030, 0x0030}, {0x0020, 0x0035, 0x0035}, {0x0020, 0x0050, 0x0050},
        {0x0020, 0x0070, 0x0070}, {0x0020, 0x0080, 0x0080}, {0x0020, 0x1001, 0x1001},
        {0x0020, 0x1020, 0x1020}, {0x0020, 0x3100, 0x31FF}, {0x0020, 0x3401, 0x3406},
        {0x0020, 0x5000, 0x5000}, {0x0020, 0x5002, 0x5002}, {0x0028, 0x0005, 0x0005},
        {0x0028, 0x0040, 0x0040}, {0x0028, 0x0050, 0x0050}, {0x0028, 0x0060, 0x0060},
        {0x0028, 0x0104, 0x0105}, {0x0028, 0x0200, 0x0200}, {0x0028, 0x1080, 0x1080},
        {0x0028, 0x1100, 0x1100}, {0x0028, 0x1200, 0x1200}, {0x0028, 0x4000, 0x4000},
        {0x0040, 0x1006, 0x1007}, {0x0040, 0x2006, 0x2007}, {0x2020, 0x0130, 0x0130},
        {0x2020, 0x0140, 0x0140}, {0x2040, 0x0090, 0x0090}, {0x2040, 0x0100, 0x0100},
        {0x2040, 0x0500, 0x0500}, {0x4000, 0x0010, 0x0010}, {0x4000, 0x4000, 0x4000},
    };
    // (0020,3105) lies between 3100 and 31FF and is reported as retired; (0020,3200) is not.
    for (const Range& r : kRetired)
        if (r.group == group && element >= r.first && element <= r.last) return true;
    return false;
}

bool CDicomTag::CanChange(unsigned short group, unsigned short element)
{
    // These elements tell a reader how to take the rest: group 0028 describes the pixel layout,
    // (0002,0010) names the transfer syntax, and element 0000 is a length. Editing one on its own
    // would make the file disagree with its content.
    if (group == 0x0028 || element == 0x0000 || (group == 0x0002 && element == 0x0010)) return false;
    CStringA vr = g_clDicomDictionary.GetVR(group, element);
    // An empty VR means the dictionary does not know the element, so it is refused as well.
    return !(vr.IsEmpty() || vr == "OB" || vr == "OW" || vr == "SQ" || vr == "UN");
}

unsigned int CDicomTag::CStringCodePageToUINTCodePage(const CStringA& charset)
{
    if (charset.IsEmpty()) return 0;
    // Terms are searched for inside charset, because the value may name several sets. The first
    // row that hits wins, so the order of the table decides between them; 0 means that nothing
    // matched.
    for (const auto& row : dicomcharset::kCharsetRows)
    {
        for (const char* term : row.terms)
            if (term && charset.Find(term) >= 0) return row.windowsCodePage;
        if (row.windowsOnlyTerm && charset.Find(row.windowsOnlyTerm) >= 0) return row.windowsCodePage;
    }
    return 0;
}

// ---- anonymisation helpers ----

void CDicomTag::AnonymizePrivatePNTags(CDicomTag* element)
{
    if (!element) return;
    // Each PN value in the subtree is blanked, whatever its group. It gets as many blanks as it
    // had bytes, so lengths and offsets stay correct.
    unsigned int length = element->GetDataSize();
    if (element->GetVR() == "PN" && element->GetData() && length && length != UNDEFINED_LENGTH)
        memset(element->GetData(), ' ', length);
    AnonymizePrivatePNTags(element->m_vSQTags);
}

void CDicomTag::AnonymizePrivatePNTags(std::vector<CDicomTag*>& list)
{
    for (CDicomTag* e : list)
        AnonymizePrivatePNTags(e);
}

void CDicomTag::AnonymizePrivatePNTags(unsigned char* fileBytes, uint64_t fileSize, CDicomTag* element)
{
    if (!fileBytes || !element) return;
    uint64_t length = element->GetDataSize();
    // Blanks the bytes in the file image and leaves the element's own value alone. The room left
    // is found by subtraction, after the offset is known to lie within the file, so a large length
    // cannot wrap around: with 1000 bytes and offset 990, a length of 10 passes and 11 does not.
    if (element->GetVR() == "PN" && element->GetData() && length && length != UNDEFINED_LENGTH &&
        element->m_nOffset <= fileSize && length <= fileSize - element->m_nOffset)
        memset(fileBytes + element->m_nOffset, ' ', (size_t)length);
    AnonymizePrivatePNTags(fileBytes, fileSize, element->m_vSQTags);
}

void CDicomTag::AnonymizePrivatePNTags(unsigned char* fileBytes, uint64_t fileSize,
                                       std::vector<CDicomTag*>& list)
{
    for (CDicomTag* e : list)
        AnonymizePrivatePNTags(fileBytes, fileSize, e);
}

// ---- numbers and display texts ----

int CDicomTag::GetIntegerValue() const
{
    // An element without a VR is read as binary too. The size of the value, not its VR, picks the
    // width, and a size other than 1, 2 or 4 gives 0. Other VRs go through the text parser.
    if (m_clVR.IsIntegerNumber() || GetVR().IsEmpty())
    {
        const unsigned char* p = m_clData.GetData();
        unsigned int size = m_clData.GetDataSize();
        if (!p) return 0;
        // The byte 0xFF gives -1 here and 255 in GetUIntegerValue.
        if (size == 1) return (signed char)p[0];
        if (size == 2) return ReadValue<int16_t>(p);
        if (size == 4) return ReadValue<int32_t>(p);
        return 0;
    }
    return AsciiToInteger();
}

unsigned int CDicomTag::GetUIntegerValue() const
{
    if (m_clVR.IsIntegerNumber() || GetVR().IsEmpty())
    {
        const unsigned char* p = m_clData.GetData();
        unsigned int size = m_clData.GetDataSize();
        if (!p) return 0;
        if (size == 1) return p[0];
        if (size == 2) return ReadValue<uint16_t>(p);
        if (size == 4) return ReadValue<uint32_t>(p);
        return 0;
    }
    return AsciiToUInteger();
}

double CDicomTag::GetDecimalValue() const
{
    if (!m_clVR.IsDecimalNumber() || !m_clData.GetData()) return 0;
    unsigned int size = m_clData.GetDataSize();
    // The size picks the type, double for 8 bytes and float for 4; another size gives 0.
    if (size == 8) return ReadValue<double>(m_clData.GetData());
    if (size == 4) return ReadValue<float>(m_clData.GetData());
    return 0;
}

int CDicomTag::AsciiToInteger() const
{
    if (m_clVR.IsIntegerString())
    {
        // The parser writes into its text, so it gets a copy of its own. If that copy fails, the
        // parser returns 0 for null.
        char* text = DataToChar(false);
        int v = AsciiToInteger(text);
        free(text);
        return v;
    }
    // A decimal string is read as a double and cut toward zero: "2.7" gives 2.
    if (m_clVR.IsDecimalString()) return TruncateToInt(AsciiToDouble());
    return 0;
}

unsigned int CDicomTag::AsciiToUInteger() const
{
    if (m_clVR.IsIntegerString())
    {
        char* text = DataToChar(false);
        unsigned int v = AsciiToUInteger(text);
        free(text);
        return v;
    }
    if (m_clVR.IsDecimalString()) return (unsigned int)TruncateToInt(AsciiToDouble());
    return 0;
}

short CDicomTag::AsciiToShort() const
{
    if (!m_clVR.IsShortString()) return 0;
    char* text = DataToChar(false);
    short v = (short)AsciiToInteger(text);
    free(text);
    return v;
}

bool CDicomTag::AsciiToInteger(int& out) const
{
    // The result tells only whether the VR is an integer string; if not, out stays untouched. A
    // text with no number in it still returns true, with out set to 0.
    if (!m_clVR.IsIntegerString()) return false;
    out = AsciiToInteger();
    return true;
}

double CDicomTag::AsciiToDouble() const
{
    if (!m_clVR.IsDecimalString()) return 0;
    char* text = DataToChar(false);
    double v = AsciiToDouble(text);
    free(text);
    return v;
}

bool CDicomTag::AsciiToDouble(double& out) const
{
    if (!m_clVR.IsDecimalString()) return false;
    out = AsciiToDouble();
    return true;
}

int CDicomTag::AsciiToInteger(char* text)
{
    return ClampToInt(ParseIntegerText(text));
}

unsigned int CDicomTag::AsciiToUInteger(char* text)
{
    // There is no clamp to int here, so "3000000000" keeps its value. A text with a point or an
    // exponent has already been limited to the range of int by the parser.
    return (unsigned int)ParseIntegerText(text);
}

double CDicomTag::AsciiToDouble(char* text)
{
    if (!text) return 0;
    char* p = text;
    // The text is cut in place at the first character a real number cannot hold, so "1.5\2.5"
    // gives 1.5. Words that atof would accept, such as "nan" or "inf", are cut to nothing and give
    // 0.
    while (*p && IsRealChar(*p))
        ++p;
    *p = '\0';
    return atof(text);
}

CStringA CDicomTag::DataToCString(const CStringA& charset) const
{
    return DisplayText(charset, false);
}

CStringA CDicomTag::DataToCStringFullSize(const CStringA& charset) const
{
    return DisplayText(charset, true);
}

CStringA CDicomTag::DisplayText(const CStringA& charset, bool fullSize) const
{
    unsigned int length = m_clData.GetDataSize();
    // A value left in its file is read only for the full text; the short one never shows its bytes.
    const unsigned char* data = fullSize || !m_clData.IsDeferred() ? m_clData.GetData() : nullptr;
    if (length == 0) return CStringA();
    auto valueText = [&]()
    {
        // Tested before DataToChar, so a long value is not copied only to be thrown away.
        if (!fullSize && length > kDisplayLimit) return CStringA("(Long Size Data)");
        char* text = DataToChar(false);
        CStringA result = CharToCString(text, charset);
        free(text);
        return result;
    };
    CStringA vr = GetVR();
    if (vr.IsEmpty())
    {
        // Without a VR the bytes decide. At the size of a number, one byte below 0x20 or above
        // 0xC8 is enough to show it as a number: the bytes 0x10 0x00 appear as 16 on a
        // little-endian machine, while "AB" stays text.
        if (data && (length == 1 || length == 2 || length == 4 || length == 8))
        {
            for (unsigned int i = 0; i < length; ++i)
            {
                if (data[i] < 0x20 || data[i] > 0xC8)
                {
                    CStringA number;
                    number.Format("%d", GetIntegerValue());
                    return number;
                }
            }
        }
        return valueText();
    }
    if (m_clVR.IsAlphaNumeric())
    {
        if (vr != "OB" && vr != "OW" && vr != "SQ") return valueText();
        return (m_nGroup == 0x7FE0 && m_nElement == 0x0010) ? "(Frame Data)" : "(Sequence Data)";
    }
    // Formats each whole number in the value and joins the results; bytes left over behind the
    // last whole number are ignored. The formats used below add a blank, so the US numbers 512 and
    // 256 come out as "512 /256 ".
    auto list = [&](unsigned int size, const char* separator, auto format)
    {
        CStringA result;
        if (!data || length == UNDEFINED_LENGTH) return result;
        unsigned int count = length / size;
        for (unsigned int i = 0; i < count; ++i)
        {
            if (i) result += separator;
            result += format(data + (size_t)i * size);
        }
        return result;
    };
    auto fmt = [](const char* format, auto v)
    {
        CStringA s;
        s.Format(format, v);
        return s;
    };
    if (vr == "US")
        return list(2, "/", [&](const unsigned char* p) { return fmt("%d ", (int)ReadValue<uint16_t>(p)); });
    if (vr == "SS")
        return list(2, "\\", [&](const unsigned char* p) { return fmt("%d ", (int)ReadValue<int16_t>(p)); });
    if (vr == "UL")
        return list(4, "\\", [&](const unsigned char* p) { return fmt("%u ", ReadValue<uint32_t>(p)); });
    if (vr == "SL")
        return list(4, "\\", [&](const unsigned char* p) { return fmt("%d ", ReadValue<int32_t>(p)); });
    if (vr == "FL" || vr == "OF")
        return list(4, "\\", [&](const unsigned char* p) { return fmt("%f ", (double)ReadValue<float>(p)); });
    if (vr == "FD")
        return list(8, "\\",
                    [&](const unsigned char* p)
                    {
                        CStringA s = fmt("%f ", ReadValue<double>(p));
                        // Only the short text replaces a NaN by zero; the full text shows what is
                        // stored.
                        if (!fullSize && s.Find("nan") >= 0) s = "0.0 ";
                        return s;
                    });
    if (m_clVR.IsAttributeTag())
    {
        // Shows the first tag only, group before element, in the form "0008, 0020".
        if (!data || length < 4) return CStringA();
        return fmt("%04X, ", (unsigned)ReadValue<uint16_t>(data)) +
               fmt("%04X", (unsigned)ReadValue<uint16_t>(data + 2));
    }
    if (vr == "SQ") return "(Sequence Data)";
    return fmt("%d", GetIntegerValue());
}

CStringA CDicomTag::NumberStringToCSting() const
{
    // Joins the numbers with backslashes and adds no blanks, unlike the display text.
    // Floating-point values are written with two decimals.
    CStringA vr = GetVR();
    const unsigned char* data = m_clData.GetData();
    unsigned int length = m_clData.GetDataSize();
    CStringA result;
    auto append = [&result](const CStringA& piece)
    {
        if (!result.IsEmpty()) result += "\\";
        result += piece;
    };
    auto each = [&](unsigned int size, auto format)
    {
        if (!data || length == UNDEFINED_LENGTH) return;
        // The test leaves out an incomplete number at the end: a US value of 5 bytes gives two
        // numbers.
        for (unsigned int i = 0; i + size <= length; i += size)
        {
            CStringA s;
            format(s, data + i);
            if (i) result += "\\";
            result += s;
        }
    };
    if (vr == "SS")
        each(2, [](CStringA& s, const unsigned char* p) { s.Format("%d", (int)ReadValue<int16_t>(p)); });
    else if (vr == "US")
        each(2, [](CStringA& s, const unsigned char* p) { s.Format("%d", (int)ReadValue<uint16_t>(p)); });
    else if (vr == "SL")
        each(4, [](CStringA& s, const unsigned char* p) { s.Format("%d", ReadValue<int32_t>(p)); });
    else if (vr == "UL")
        each(4, [](CStringA& s, const unsigned char* p) { s.Format("%u", ReadValue<uint32_t>(p)); });
    else if (vr == "FL" || vr == "OF")
        each(4, [](CStringA& s, const unsigned char* p) { s.Format("%.2f", (double)ReadValue<float>(p)); });
    else if (vr == "FD")
        each(8, [](CStringA& s, const unsigned char* p) { s.Format("%.2lf", ReadValue<double>(p)); });
    else if (vr == "IS" || vr == "DS")
    {
        CStringA text = DataToCString("ISO_IR 100");
        text.Trim();
        std::string all(text.GetString());
        size_t start = 0;
        while (true)
        {
            size_t end = all.find('\\', start);
            std::string piece = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
            CStringA s;
            if (vr == "IS")
                s.Format("%d", atoi(piece.c_str()));
            else
            {
                // Rounded half away from zero, so that -1.5 stays -1.50.
                double v = std::round(atof(piece.c_str()) * 100) / 100;
                // Whole numbers lose their decimals: "3.0" gives 3, while "0.333" gives 0.33. The
                // size test is there because converting a double beyond the range of int is
                // undefined; 3000000000 is printed as 3000000000.00.
                if (v == std::trunc(v) && std::fabs(v) < 2147483648.0)
                    s.Format("%d", (int)v);
                else
                    s.Format("%.2f", v);
            }
            append(s);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return result;
}

bool CDicomTag::GetTagData(char* buffer, unsigned int size) const
{
    if (!buffer || size < 2) return false;
    auto put = [&](const char* text)
    {
        // At most size - 2 characters are written, which is why size must be at least 2. With size
        // 8, "Image Data" becomes "Image ".
        snprintf(buffer, size, "%.*s", (int)(size - 2), text);
        return true;
    };
    CStringA vr = GetVR();
    // The placeholders are chosen before GetData is called, so a large value left in its file is
    // not read just to be named.
    if (m_nGroup == 0x7FE0 && m_nElement == 0x0010) return put("Image Data");
    if (vr == "OB" || vr == "OW" || vr == "OF") return put("Binary Data");
    if (vr == "SQ") return put("Sequence Data");
    const unsigned char* data = m_clData.GetData();
    unsigned int length = m_clData.GetDataSize();
    if (!data || !length || length == UNDEFINED_LENGTH) return false;
    if (m_clVR.IsAlphaNumeric())
    {
        // The value is not zero-terminated, so it is copied by length and closed by hand, within
        // the same limit as put.
        unsigned int n = std::min(length, size - 2);
        memcpy(buffer, data, n);
        buffer[n] = '\0';
        return true;
    }
    // Only the front of the value is used, so a value with several numbers shows the first. A
    // value too short for its VR falls through to false and leaves the buffer unwritten.
    if ((vr == "SS" || vr == "US") && length >= 2)
        snprintf(buffer, size, "%hd", ReadValue<int16_t>(data));
    else if ((vr == "SL" || vr == "UL") && length >= 4)
        snprintf(buffer, size, "%d", ReadValue<int32_t>(data));
    else if ((vr == "FL" || vr == "OF") && length >= 4)
        snprintf(buffer, size, "%f", (double)ReadValue<float>(data));
    else if (vr == "FD" && length >= 8)
        snprintf(buffer, size, "%f", ReadValue<double>(data));
    else if (vr == "AT" && length == 2)
        snprintf(buffer, size, "%hd", ReadValue<int16_t>(data));
    else if (vr == "AT" && length >= 4)
        snprintf(buffer, size, "%d", ReadValue<int32_t>(data));
    else
        return false;
    return true;
}
