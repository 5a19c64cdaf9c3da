// The ordered list of a data set's top-level elements with the data set's encoding settings.
#pragma once

#include "CDicomTag.h"
#include "CPixelModule.h"
#include "CStringA.h"
#include "DisplayColourMaps.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

// Holds the top-level elements as a vector of pointers and keeps beside them the flags that
// describe how the set is encoded. Lookup goes by position or by group and element number, and the
// size, group length and character set methods work on the same elements. The vector base is
// public, so push_back, erase and clear are open to callers too. They handle bare pointers:
// clear() drops the entries without deleting the elements behind them, so changes should go
// through InsertTag, AddTag and RemoveTag.
class CTagArray : public CPixelModule, public std::vector<CDicomTag*>
{
  public:
    CTagArray();
    // The list owns what its pointers refer to, and a memberwise copy would leave two lists owning
    // the same elements. Deleting the copy operations also suppresses the implicit moves, so pass
    // a CTagArray by reference or pointer.
    CTagArray(const CTagArray&) = delete;
    CTagArray& operator=(const CTagArray&) = delete;
    // The virtual destructor comes from CPixelModule, as std::vector has none. Deleting through a
    // CPixelModule pointer is therefore well defined, while deleting through a pointer to the
    // vector base is not.
    ~CTagArray() override;

    // The list. Elements handed in through InsertTag belong to the list; AddTag copies.
    unsigned long GetTagCount() const { return (unsigned long)size(); }
    // The const covers the list and not its elements: the pointer that comes back is non-const, so
    // a caller holding a const list can still change an element.
    CDicomTag* GetTag(unsigned long index) const;
    CDicomTag* GetTag(unsigned short group, unsigned short element) const;
    // Int literals such as 0x0000 would otherwise be ambiguous with GetTag(index, out), and a
    // group held in an unsigned short beside an int literal element with the pair above.
    template <typename G, typename E>
        requires(std::is_integral_v<G> && std::is_integral_v<E>)
    CDicomTag* GetTag(G group, E element) const
    {
        // The casts make both arguments exact matches for the plain overload, which wins over the
        // template; without them an int pair would call this template again without end. They keep
        // the low 16 bits, so 0x10028 is looked up as group 0x0028. A pointer as second argument
        // fails the constraint and goes to GetTag(index, out).
        return GetTag((unsigned short)group, (unsigned short)element);
    }
    bool GetTag(unsigned long index, CDicomTag* out) const;
    bool GetTag(unsigned short group, unsigned short element, CDicomTag* out) const;
    using CPixelModule::GetTag;
    CDicomTag* GetTagCopy(unsigned long index) const;
    CDicomTag* GetTagCopy(unsigned short group, unsigned short element) const;
    // The pointer is taken by reference, so the argument must be a named CDicomTag* variable and a
    // new expression will not compile.
    bool InsertTag(CDicomTag*& element, bool bSorted);
    bool AddTag(const CDicomTag* element);
    bool RemoveTag(unsigned long index);
    bool RemoveTag(unsigned short group, unsigned short element);
    bool RemoveTag(int group, int element)
    {
        // Pass both numbers as int or both as unsigned short. With one of each, neither overload
        // is better for both arguments and the call is ambiguous.
        return RemoveTag((unsigned short)group, (unsigned short)element);
    }
    void WriteTagToTextFile(FILE*, CDicomTag*, int, CStringA) {}

    // Encoding settings.
    bool GetHasPreable() const { return m_bHasPreamble; }
    void SetHasPreable(bool on) { m_bHasPreamble = on; }
    // The flags store explicit and little endian, while this accessor and the next report the
    // opposite.
    bool IsImplicitVR() const { return !m_bExplicitVRFile; }
    bool IsBigEndian() const { return !m_bLittleEndian; }
    bool HasGroupLength() const { return m_bHasGroupLength; }
    void SetHasGroupLength(bool on);
    void UpdateTransferSyntax();

    // Group lengths and encoded sizes in this data set's encoding.
    void UpdateGroupLengthField(unsigned short group);
    void UpdateSQGroupLengthField(CDicomTag* sequence, unsigned short group);
    void InsertSQGroupLengthField(CDicomTag* sequence);
    void UpdateSQSize(CDicomTag* element);
    // The size depends on the VR encoding as well as the value. By the DICOM rules an OB element
    // with 4 value bytes takes 12 + 4 = 16 bytes in explicit VR, but 8 + 4 = 12 in implicit VR.
    uint64_t CalculateTagSize(CDicomTag* element);
    uint64_t CalculateSequenceItemSize(CDicomTag* item);
    uint64_t CalculateSequenceDataSize(CDicomTag* sequence);

    // Character set.
    CStringA GetCodePageString() const;
    unsigned int GetCodePage() const;
    void ChangeCodePage(CStringA oldCharset, CStringA newCharset);
    void ChangeSQCodePage(CDicomTag* sequence, CStringA oldCharset, CStringA newCharset);

    // Transfer syntax.
    CStringA GetTransferSyntax() const;
    bool IsRLE() const;
    bool IsJPEG() const;
    bool IsJPEGLossless() const;
    bool IsJPEG_LS() const;
    bool IsJPEG_LS_Lossless() const;
    bool IsJPEG2000() const;
    bool IsJPEG2000_Lossless() const;
    bool IsMPEG() const;
    bool IsUncompressed() const;
    // Defined as the complement, so a syntax that IsUncompressed does not accept counts as
    // compressed even if none of the specific tests above match it.
    bool IsCompressed() const { return !IsUncompressed(); }

    // Photometric interpretation.
    bool IsRGBColor() const;
    bool IsARGBColor() const;
    bool IsRGBAColor() const;
    bool IsCMYKColor() const;
    bool IsHSVColor() const;
    bool IsYBRFullColor() const;
    bool IsYBRFull422Color() const;
    bool IsYBRPartial422Color() const;
    bool IsYBR_ICT() const;
    bool IsYBR_RCT() const;
    bool IsPaletteColor() const;
    bool IsMonochrome1() const;
    bool IsMonochrome2() const;
    bool IsMonochrome() const { return IsMonochrome1() || IsMonochrome2(); }

    // Modality.
    bool IsCTModality() const;
    bool IsMRModality() const;
    bool IsMGModality() const;
    bool IsUSModality() const;
    bool IsPTModality() const;
    bool IsOTModality() const;
    bool IsRTDOSEModality() const;
    // Not const, unlike the other modality tests, so it cannot be called on a const list.
    bool IsEnhancedUSModality();

    // Named attributes; empty when absent.
    CStringA GetPatientName() const;
    CStringA GetPatientID() const;
    CStringA GetPatientSex() const;
    CStringA GetPatientBirthDate() const;
    CStringA GetPatientAge() const;
    CStringA GetPatientWeight() const;
    CStringA GetPatientPosition() const;
    CStringA GetReferPhysician() const;
    CStringA GetReferringPhysician() const;
    CStringA GetInstitutionalDepartmentName() const;
    CStringA GetInstitutionName() const;
    CStringA GetAccessionNumber() const;
    CStringA GetProtocolName() const;
    CStringA GetContrastBolusAgent() const;
    CStringA GetBodyPartExamined() const;
    CStringA GetModality() const;
    CStringA GetModalitiesInStudy() const;
    CStringA GetManufacturer() const;
    CStringA GetModelName() const;
    CStringA GetStationName() const;
    CStringA GetStudyDate() const;
    CStringA GetStudyTime() const;
    CStringA GetStudyID() const;
    CStringA GetStudyInstanceUID() const;
    CStringA GetStudyDescription() const;
    CStringA GetStudyComments() const;
    CStringA GetSeriesInstanceUID() const;
    CStringA GetSeriesDescription() const;
    CStringA GetSeriesDate() const;
    CStringA GetSeriesTime() const;
    CStringA GetSeriesNumber() const;
    CStringA GetSOPClassUID() const;
    CStringA GetSOPInstanceUID() const;
    CStringA GetFrameOfReferenceUID() const;
    CStringA GetImageType() const;
    CStringA GetImageDate() const;
    CStringA GetImageTime() const;
    CStringA GetAcquisitionDate() const;
    CStringA GetAcquisitionTime() const;
    CStringA GetAcquisitionNumber() const;
    CStringA GetPhotometricInterpretation() const;
    CStringA GetCompletionFlag() const;
    CStringA GetVerificationFlag() const;
    CStringA GetStructuredReportTitle() const;
    CStringA GetInstanceCreationDate() const;
    CStringA GetInstanceCreationTime() const;
    int GetInstanceNumber() const;

    // Computed attributes.
    void GetSliceLocation(unsigned long frame, double& x, double& y, double& z) const;
    // The horizontal distance comes first here, whereas DICOM Pixel Spacing stores the distance
    // between rows first: 0.5\0.8 means 0.5 vertically and 0.8 horizontally.
    bool GetPixelSpacing(unsigned long frame, double& horizontal, double& vertical) const;
    bool GetPixelSpacing(CDicomTag* spacing, double& horizontal, double& vertical) const;
    bool GetPalette(tagCUSTOMPALETTE& palette) const;

  protected:
    // Display text in this data set's character set, trimmed.
    CStringA TextOf(unsigned short group, unsigned short element) const;
    // Value bytes up to the first NUL, trimmed.
    CStringA AsciiOf(unsigned short group, unsigned short element) const;
    bool TransferSyntaxIs(std::initializer_list<const char*> uids) const;
    // The reference parameter carries a second result beside the return value, so each caller has
    // to supply a bool variable.
    bool PhotometricIs(const char* name, bool& present) const;

    bool m_bHasPreamble = false;
    // Together with the next flag this makes explicit VR little endian the default, for which
    // IsImplicitVR and IsBigEndian both return false.
    bool m_bExplicitVRFile = true;
    bool m_bLittleEndian = true;
    bool m_bHasGroupLength = true;
};
