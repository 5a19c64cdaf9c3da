// One DICOM data element: tag, VR, value bytes with their length fields, description and owned children.
#pragma once

#include "CDicomVR.h"
#include "CStringA.h"
#include "CTagData.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class ElementArena;

class CDicomTag
{
  public:
    static constexpr unsigned int UNDEFINED_LENGTH = 0xFFFFFFFF;

    CDicomTag();
    CDicomTag(unsigned short group, unsigned short element);
    // Plain int literals (0x0000 in particular) would otherwise be ambiguous with the copy constructors.
    CDicomTag(int group, int element) : CDicomTag((unsigned short)group, (unsigned short)element) {}
    CDicomTag(unsigned short group, unsigned short element, unsigned int length, unsigned char* value);
    // An element whose VR a read takes from the file next: no dictionary look-up for a VR that is then
    // replaced (SetVRName gives it the dictionary's, should the file not tell one after all).
    enum class VRFromFile
    {
        Next
    };
    CDicomTag(unsigned short group, unsigned short element, VRFromFile) : m_nGroup(group), m_nElement(element) {}
    CDicomTag(unsigned short group, unsigned short element, const char* text);
    CDicomTag(unsigned short group, unsigned short element, const CStringA& value, const CStringA& charset);
    CDicomTag(unsigned short group, unsigned short element, const CStringA& vr, const CStringA& value,
              const CStringA& charset);
    CDicomTag(CDicomTag* src, bool bCleanCopy);
    CDicomTag(const CDicomTag& src, bool bCleanCopy = false);
    CDicomTag& operator=(const CDicomTag& src);
    virtual ~CDicomTag();

    // Elements made while a header reads come from that header's element arena; every other one from the
    // heap. Either is released by delete, the arena once its last element and its header are gone.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(CDicomTag* element, std::destroying_delete_t);
    // Only for a construction that fails.
    static void operator delete(void* memory);

    bool Create(unsigned short group, unsigned short element);
    bool Create(unsigned short group, unsigned short element, unsigned int length,
                const unsigned char* value);
    bool Create(unsigned short group, unsigned short element, CStringA vr, unsigned int offset,
                unsigned short shortSize, unsigned int longSize, const unsigned char* value);
    // Deep copy of src (children included); returns src's parent, which this element takes too.
    CDicomTag* Modify(const CDicomTag* src, bool bCleanCopy);
    CDicomTag* Modify(const CDicomTag& src, bool bCleanCopy) { return Modify(&src, bCleanCopy); }
    void FreeMem();

    // Identity, VR and description.
    unsigned short GetGroup() const { return m_nGroup; }
    unsigned short GetElement() const { return m_nElement; }
    bool IsItem() const { return m_nGroup == 0xFFFE && m_nElement == 0xE000; }
    CStringA GetVR() const { return m_clVR.GetVR(); }
    // GetVR's text in place, good until the VR changes.
    const char* GetVRText() const { return m_clVR.GetVRText(); }
    CStringA GetVR(unsigned short group, unsigned short element) const;
    void SetVR(const CStringA& vr) { m_clVR.SetVR(vr); }
    void SetVR(const char* vr) { m_clVR.SetVR(vr); }
    bool CompareVR(CStringA vr) const;
    CStringA GetPossibleVR();
    bool SetVRName();
    bool SetDescription();
    void SetDescription(const CStringA& description) { m_strDescription = description; }
    CStringA GetDescription() const;
    static CStringA GetDescription(unsigned short group, unsigned short element);
    static CStringA GetTagDescription(unsigned short group, unsigned short element);
    bool SetUIDDescription(const char* uid);
    CStringA GetUIDDescription() const;
    uint64_t GetOffset() const { return m_nOffset; }
    void SetOffset(uint64_t offset) { m_nOffset = offset; }
    CDicomTag* GetParentTag() const { return m_pParentTag; }
    void SetParentTag(CDicomTag* parent) { m_pParentTag = parent; }

    // Class tests on the element's own VR (never the guessed one).
    bool IsValidVR() const { return m_clVR.IsValidVR(); }
    bool IsAlphaNumeric() const { return m_clVR.IsAlphaNumeric(); }
    bool IsBinary() const { return m_clVR.IsBinary(); }
    bool IsSequence() const { return m_clVR.IsSequence(); }
    bool IsDecimalString() const { return m_clVR.IsDecimalString(); }
    bool IsDecimalNumber() const { return m_clVR.IsDecimalNumber(); }
    bool IsFloatNumber() const { return m_clVR.IsFloatNumber(); }
    bool IsDoubleNumber() const { return m_clVR.IsDoubleNumber(); }
    bool IsShortString() const { return m_clVR.IsShortString(); }
    bool IsIntegerString() const { return m_clVR.IsIntegerString(); }
    bool IsLongString() const { return m_clVR.IsLongString(); }
    bool IsIntegerNumber() const { return m_clVR.IsIntegerNumber(); }
    bool IsShortNumber() const { return m_clVR.IsShortNumber(); }
    bool IsLongNumber() const { return m_clVR.IsLongNumber(); }
    bool IsSignedNumber() const { return m_clVR.IsSignedNumber(); }
    bool IsNumber() const { return m_clVR.IsNumber(); }
    bool IsAttributeTag() const { return m_clVR.IsAttributeTag(); }
    bool IsDateTag() const { return m_clVR.IsDateTag(); }
    bool IsTimeTag() const { return m_clVR.IsTimeTag(); }
    bool IsPersonNameTag() const { return m_clVR.IsPersonNameTag(); }

    // Value storage.
    void SetData(unsigned short shortSize, unsigned int longSize, unsigned char* value);
    // A copy of length bytes as the value, both length fields as they are; for an element a read is
    // making, a small value goes into that read's arena. False when memory runs out.
    bool CopyData(const unsigned char* value, unsigned int length);
    bool SetData(const unsigned char* value, unsigned int length);
    bool SetData(const unsigned char* value);
    void ModifyData(unsigned long length, const unsigned char* value);
    bool ModifyValue(short value);
    bool ModifyValue(unsigned short value);
    bool ModifyValue(int value);
    bool ModifyValue(unsigned int value);
    bool ModifyValue(float value);
    bool ModifyValue(double value);
    bool ModifyValue(const char* bytes, unsigned int length);
    bool ReplaceValue(unsigned char* value, unsigned int length);
    bool InsertAdditionalData(unsigned char* bytes, unsigned int length);
    void UpdateData(void* bytes, unsigned int length) { m_clData.Update(bytes, length); }
    bool UpdateDataSize(unsigned int length);
    void SetShortSize(unsigned short size) { m_clData.SetShortSize(size); }
    void SetLongSize(unsigned int size) { m_clData.SetLongSize(size); }
    unsigned short GetShortSize() const { return m_clData.GetShortSize(); }
    unsigned int GetLongSize() const { return m_clData.GetLongSize(); }
    unsigned int GetDataSize() const { return m_clData.GetDataSize(); }
    unsigned int GetDataLength() const { return m_clData.GetDataSize(); }
    unsigned int GetDataSize(unsigned int& out) const { return out = m_clData.GetDataSize(); }
    bool IsUndefinedLength() const { return m_clData.GetLongSize() == UNDEFINED_LENGTH; }
    bool HasLongSizeData() const;
    static bool IsTagWithLongSizeData(const CStringA& vr);
    void ValidateTag(const char* pad);
    void ValidateTag(CDicomTag* vrSource, const char* pad);

    // A value too large to hold that a read left in its file: GetData reads it (once), the writers copy it
    // through from there, and an edit makes it an ordinary value.
    bool IsValueDeferred() const { return m_clData.IsDeferred(); }
    const DeferredValue* GetDeferredValue() const { return m_clData.GetDeferred(); }
    // Takes over value (owned from now on) as this element's value.
    void DeferValue(DeferredValue* value) { m_clData.Defer(value); }

    // Value access and conversion. A deferred value is read here; null when it cannot be.
    unsigned char* GetData() const { return m_clData.GetData(); }
    char* DataToChar(bool personName) const;
    static char* DataToChar(unsigned int length, const unsigned char* value, bool personName);
    CStringA GetAsciiString() const;
    static CStringA CharToCString(const char* text, const CStringA& charset);
    static CStringA CharToCStringSimple(const char* text, const CStringA& charset);
    static char* CStringToChar(unsigned short group, unsigned short element, const CStringA& text,
                               const CStringA& charset);
    static char* CStringToCharSimple(unsigned short group, unsigned short element, const CStringA& text,
                                     const CStringA& charset);

    // Numbers and display texts.
    int GetIntegerValue() const;
    unsigned int GetUIntegerValue() const;
    double GetDecimalValue() const;
    int AsciiToInteger() const;
    unsigned int AsciiToUInteger() const;
    short AsciiToShort() const;
    bool AsciiToInteger(int& out) const;
    double AsciiToDouble() const;
    bool AsciiToDouble(double& out) const;
    static int AsciiToInteger(char* text);
    static unsigned int AsciiToUInteger(char* text);
    static double AsciiToDouble(char* text);
    CStringA DataToCString(const CStringA& charset) const;
    CStringA DataToCStringFullSize(const CStringA& charset) const;
    CStringA NumberStringToCSting() const;
    bool GetTagData(char* buffer, unsigned int size) const;

    // Children: sequence items, item elements, encapsulated fragments.
    unsigned long GetSQTagCount() const { return (unsigned long)m_vSQTags.size(); }
    CDicomTag* GetSQTag(unsigned long index) const;
    CDicomTag* GetSQTag(unsigned short group, unsigned short element) const;
    std::vector<CDicomTag*>& GetSQSubTag() { return m_vSQTags; }
    const std::vector<CDicomTag*>& GetSQSubTag() const { return m_vSQTags; }
    bool InsertTag(CDicomTag* child);
    bool AddTag(const CDicomTag* child);
    void RemoveSequence(unsigned long index);
    void RemoveAllSequences();
    static void SetSQParent(std::vector<CDicomTag*>& list, CDicomTag* parent);

    // Encoded sizes in explicit or implicit VR.
    static uint64_t CalculateTagSize(CDicomTag* e, bool bExplicitVRFile);
    static uint64_t CalculateTagItemSize(CDicomTag* e, bool bExplicitVRFile);
    static uint64_t CalculateSequenceItemSize(CDicomTag* item, bool bExplicitVRFile);
    static uint64_t CalculateSequenceSize(CDicomTag* e, bool bExplicitVRFile);
    static uint64_t CalculateVRAndSizesSize(CDicomTag* e, bool bExplicitVRFile);
    static uint64_t CalculateSequenceDataSize(CDicomTag* e, bool bExplicitVRFile);
    static uint64_t CalculateTagDataSize(CDicomTag* e);

    // Comparison.
    static bool IsEqualTags(const CDicomTag* a, const CDicomTag* b);
    static bool IsEqualDataTags(const CDicomTag* a, const CDicomTag* b);
    bool operator==(const CDicomTag& other) const { return IsEqualTags(this, &other); }
    bool operator!=(const CDicomTag& other) const { return !IsEqualTags(this, &other); }

    // Classification.
    bool IsPatientTag() const;
    bool IsStudyTag() const;
    bool IsPhysicianTag() const;
    bool IsImageTag() const;
    bool IsRetired() const { return IsRetired(m_nGroup, m_nElement); }
    static bool IsRetired(unsigned short group, unsigned short element);
    static bool CanChange(unsigned short group, unsigned short element);

    // Code page of a Specific Character Set text; 0 for an empty or unknown text.
    static unsigned int CStringCodePageToUINTCodePage(const CStringA& charset);

    // Blank out person names below an element (private ones included).
    static void AnonymizePrivatePNTags(CDicomTag* element);
    static void AnonymizePrivatePNTags(std::vector<CDicomTag*>& list);
    // The same, written into the raw file bytes at each element's value offset; writes stay inside
    // fileSize.
    static void AnonymizePrivatePNTags(unsigned char* fileBytes, uint64_t fileSize, CDicomTag* element);
    static void AnonymizePrivatePNTags(unsigned char* fileBytes, uint64_t fileSize,
                                       std::vector<CDicomTag*>& list);

    // The tag editors' clipboard; the library holder deletes it at exit.
    static std::vector<CDicomTag*> g_vpTagCopy;

  protected:
    // Stores a new heap buffer by the length-field rule (short size below 64 KiB unless long form).
    void StoreByLengthRule(unsigned char* buffer, unsigned int length);
    static bool IsSequenceLike(CDicomTag* e, bool bExplicitVRFile);
    static uint64_t SequenceContentSize(CDicomTag* e, bool bExplicitVRFile);
    CStringA DisplayText(const CStringA& charset, bool fullSize) const;

    unsigned short m_nGroup = 0;
    unsigned short m_nElement = 0;
    // The name of the UID the value holds: its row in the table of named UIDs, -1 for none.
    int m_nUIDDescription = -1;
    CStringA m_strDescription;
    std::vector<CDicomTag*> m_vSQTags;
    CDicomVR m_clVR;
    CTagData m_clData;
    CDicomTag* m_pParentTag = nullptr;
    uint64_t m_nOffset = 0;
    // The arena this element's memory belongs to; null for one on the heap, the stack or inside another
    // object. Never copied: it says where this object lives.
    ElementArena* const m_pArena = ClaimArena(this);

  private:
    static ElementArena* ClaimArena(const CDicomTag* element);
};
