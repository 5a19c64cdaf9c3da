/*
 * Builds DICOM elements from the values accepted in the edit panels and puts them into a header.
 * Most writes end in Store, which sets the VR, pads the value and adds the element; values
 * assembled here as bytes reach it through StoreShort with its 16-bit limit. Functions that
 * receive the edited element take its group, element and VR, while those for fixed elements mostly
 * look the VR up in the dictionary. WritePixelModule relies on LoadPixelModule to rebuild what the
 * panel started from, so that it can write just the differences.
 */
#include "TagEditWrites.h"

#include "CDicomHeader.h"
#include "CDicomModality.h"
#include "CDicomTag.h"
#include "TagNumberList.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace TagEditWrites
{
namespace
{
// Pads the new element to its VR and stores a copy of it.
bool Store(CDicomHeader& file, CDicomTag& value, const CStringA& vr)
{
    // The VR has to be set before ValidateTag, which pads by it. Callers pass a local tag, which
    // works because AddTag keeps a copy.
    value.SetVR(vr);
    value.ValidateTag(nullptr);
    return file.AddTag(&value);
}

// A value the dispatch builds from bytes itself, held in the 16-bit length field.
bool StoreShort(CDicomHeader& file, unsigned short group, unsigned short element, const CStringA& vr,
                const void* bytes, std::size_t size)
{
    // Without this limit the cast to unsigned short below would wrap: 65536 bytes would get the
    // length 0.
    if (size > kShortValueLimit) return false;
    CDicomTag value(group, element);
    if (size)
    {
        // The tag gets its own malloc block, since the caller's bytes are often a local variable;
        // once SetData has it, nothing here frees it. Size 0 skips this and stores an element
        // without a value.
        auto* copy = static_cast<unsigned char*>(std::malloc(size));
        if (!copy) return false;
        std::memcpy(copy, bytes, size);
        value.SetData((unsigned short)size, 0, copy);
    }
    return Store(file, value, vr);
}

// The VR the dictionary gives an element, for elements written by the special panels.
CStringA DictionaryVR(unsigned short group, unsigned short element)
{
    CDicomTag probe(group, element);
    return probe.GetVR();
}

bool StoreUS(CDicomHeader& file, unsigned short element, std::uint16_t number)
{
    // The two bytes are copied in the machine's order, low byte first on a Mac: 512 is stored as
    // 00 02.
    return StoreShort(file, 0x0028, element, DictionaryVR(0x0028, element), &number, sizeof number);
}

std::string Trimmed(std::string text)
{
    // DICOM values are padded to even length with a space or a NUL, so both are taken off at
    // either end. A text of padding alone becomes empty.
    const auto pad = [](char c) { return c == ' ' || c == '\0'; };
    while (!text.empty() && pad(text.back())) text.pop_back();
    std::size_t begin = 0;
    while (begin < text.size() && pad(text[begin])) ++begin;
    return text.substr(begin);
}
} // namespace

bool WriteText(CDicomHeader& file, const CDicomTag& edited, const CStringA& bytes, const CStringA& codePage)
{
    CDicomTag value(edited.GetGroup(), edited.GetElement(), bytes, codePage);
    return Store(file, value, edited.GetVR());
}

bool WriteUntrimmed(CDicomHeader& file, const CDicomTag& edited, const std::string& bytes)
{
    CDicomTag value(edited.GetGroup(), edited.GetElement());
    // The bytes go in through SetData and not through the text constructor WriteText uses, so
    // blanks the user typed survive.
    if (!bytes.empty() && !value.SetData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         (unsigned int)bytes.size()))
        return false;
    return Store(file, value, edited.GetVR());
}

bool WriteBytes(CDicomHeader& file, const CDicomTag& edited, const unsigned char* data, std::uint64_t size)
{
    // The top 32-bit length is reserved in DICOM for an undefined length, so a value has to stay
    // below it; this also keeps the casts to unsigned int from wrapping.
    if (size >= CDicomTag::UNDEFINED_LENGTH) return false;
    CDicomTag value(edited.GetGroup(), edited.GetElement());
    if (size && data)
    {
        auto* copy = static_cast<unsigned char*>(std::malloc(size_t(size)));
        if (!copy) return false;
        std::memcpy(copy, data, size_t(size));
        value.SetData(0, (unsigned int)size, copy);
    }
    return Store(file, value, edited.GetVR());
}

bool WriteAttributeTag(CDicomHeader& file, const CDicomTag& edited, std::uint16_t group, std::uint16_t element)
{
    // On a Mac (0028,0010) is stored as the bytes 28 00 10 00.
    const std::uint16_t pair[2] = {group, element};
    return StoreShort(file, edited.GetGroup(), edited.GetElement(), edited.GetVR(), pair, sizeof pair);
}

bool WriteNumberList(CDicomHeader& file, const CDicomTag& edited, const std::vector<std::string>& entries)
{
    if (entries.empty()) return false;
    // OF is kept as 32-bit floats, as FL is.
    std::string vr = static_cast<const char*>(edited.GetVR());
    if (vr == "OF") vr = "FL";
    const auto bytes = TagNumbers::ListBytes(vr, entries);
    if (!bytes) return false;
    // The element keeps the edited VR: an OF list is converted as FL above but still stored as OF.
    return StoreShort(file, edited.GetGroup(), edited.GetElement(), edited.GetVR(), bytes->data(), bytes->size());
}

bool WriteTransferSyntax(CDicomHeader& file, const std::string& uid, const CStringA& codePage)
{
    // Trimming serves only this test for a blank UID; the text is passed on as given.
    if (Trimmed(uid).empty()) return false;
    CDicomTag value(0x0002, 0x0010, CStringA(uid.c_str()), codePage);
    return Store(file, value, DictionaryVR(0x0002, 0x0010));
}

bool WriteModality(CDicomHeader& file, const CDicomTag& edited, const std::string& code)
{
    CDicomTag value(edited.GetGroup(), edited.GetElement(), CStringA(code.c_str()), CStringA());
    if (!Store(file, value, edited.GetVR())) return false;
    const char* uid = nullptr;
    // The code is matched without regard to case and the first matching row wins. With no match,
    // or a row without a class UID, only the modality itself is written.
    for (const auto& row : CDicomModality::clDicomModalities)
        if (strcasecmp(row.m_szModality, code.c_str()) == 0)
        {
            uid = row.m_szSOPClassUID;
            break;
        }
    if (!uid || !*uid) return true;
    for (unsigned short group : {0x0002, 0x0008})
    {
        // Group 0002 goes with element 0002, the Media Storage SOP Class UID, and group 0008 with
        // 0016, the SOP Class UID.
        const unsigned short element = group == 0x0002 ? 0x0002 : 0x0016;
        const CDicomTag* existing = file.GetTag(group, element);
        if (!existing) continue;
        StoreShort(file, group, element, existing->GetVR(), uid, std::strlen(uid));
    }
    return true;
}

bool WriteSex(CDicomHeader& file, const CDicomTag& edited, long entry)
{
    const std::string text = entry < 1 ? std::string() : TagChoices::SexValue(int(entry));
    return StoreShort(file, edited.GetGroup(), edited.GetElement(), edited.GetVR(), text.data(), text.size());
}

bool WriteImageSize(CDicomHeader& file, std::uint64_t width, std::uint64_t height)
{
    // Both sides are checked before the first write, so a refused size leaves Rows and Columns as
    // they were.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    return StoreUS(file, 0x0010, std::uint16_t(height)) && StoreUS(file, 0x0011, std::uint16_t(width));
}

void LoadPixelModule(const CDicomHeader& file, PixelModuleLists& panel)
{
    panel.nFileBitsAllocated = file.m_nBitsAllocated;
    panel.nFileBitsStored = file.m_nBitsStored;
    panel.nFileHighBit = file.m_nHighBit;
    // A sample count of 0 opens the panel as one sample.
    panel.nFileSamplesPerPixel = file.m_nSamplesPerPixel ? file.m_nSamplesPerPixel : 1;
    panel.nFilePlanarConfiguration = file.m_nPlanarConfiguration;
    panel.nFilePixelRepresentation = file.m_nPixelRepresentation;
    panel.strFilePhotometricInterpretation = static_cast<const char*>(file.GetPhotometricInterpretation());
}

bool WritePixelModule(CDicomHeader& file, const PixelModuleLists& accepted, const CStringA& codePage)
{
    // What the panel answers when OK is pressed without a change; a description the lists cannot show
    // at all leaves nothing to compare with but the file's own values.
    PixelModuleLists untouched;
    LoadPixelModule(file, untouched);
    // Copied before load and accept run, so that the file's own numbers stay at hand if accept
    // refuses.
    const PixelModuleLists fileValues = untouched;
    untouched.load();
    // If the untouched panel would answer 16 for a file's 14 bits stored, an accepted 16 equals
    // this baseline and the 14 stays in the file.
    const PixelModuleLists& before = untouched.accept() ? untouched : fileValues;

    // Each |= still makes its call when wrote is already true, so every changed value is tried,
    // and the result is true once any of them was written.
    bool wrote = false;
    const bool samplesChanged = accepted.nFileSamplesPerPixel != before.nFileSamplesPerPixel;
    if (samplesChanged) wrote |= StoreUS(file, 0x0002, std::uint16_t(accepted.nFileSamplesPerPixel));
    // Planar configuration has a meaning only with several samples. Going from 3 samples to 1
    // removes (0028,0006); going from 1 to 3 writes it even if its own number did not change.
    if (samplesChanged || accepted.nFilePlanarConfiguration != before.nFilePlanarConfiguration)
    {
        if (accepted.nFileSamplesPerPixel < 2)
            wrote |= file.RemoveTag((unsigned short)0x0028, (unsigned short)0x0006);
        else
            wrote |= file.SetPlanarConfiguration(std::uint16_t(accepted.nFilePlanarConfiguration));
    }
    if (Trimmed(accepted.strFilePhotometricInterpretation) != Trimmed(before.strFilePhotometricInterpretation))
    {
        CDicomTag value(0x0028, 0x0004, CStringA(accepted.strFilePhotometricInterpretation.c_str()), codePage);
        wrote |= Store(file, value, DictionaryVR(0x0028, 0x0004));
    }
    // These four are compared and written one by one, each element through the panel field it is
    // paired with.
    const std::pair<unsigned short, int PixelModuleLists::*> numbers[] = {
        {0x0100, &PixelModuleLists::nFileBitsAllocated},
        {0x0101, &PixelModuleLists::nFileBitsStored},
        {0x0102, &PixelModuleLists::nFileHighBit},
        {0x0103, &PixelModuleLists::nFilePixelRepresentation},
    };
    for (const auto& [element, field] : numbers)
        if (accepted.*field != before.*field) wrote |= StoreUS(file, element, std::uint16_t(accepted.*field));
    return wrote;
}
} // namespace TagEditWrites
