/*
 * Routes an element to a modal panel and hands the accepted answer to the TagEditWrites functions
 * or, for sequences, straight to the data set. EditTag tries the dedicated panels first, then
 * group lengths and pixel data, then the panel of the VR. The order of these tests matters,
 * because an element can match several of them. The helpers keep to one pattern: fill the panel,
 * run it, leave without writing on cancel, then write.
 */
#include "EditTag.h"

#include "CDicomFile.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "NSFrameHEXViewer.h"
#include "NSPixelModule.h"
#include "NSTagChoices.h"
#include "NSTagHexEditor.h"
#include "NSTagImageSize.h"
#include "NSTagNumber.h"
#include "NSTagSQEditor.h"
#include "NSTagTransferSyntax.h"
#include "NSTagValue.h"
#include "TagEditWrites.h"
#include "TagNumberList.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
std::string VROf(const CDicomTag& tag)
{
    return static_cast<const char*>(tag.GetVR());
}

// Trim works in place, so it is given a copy and the caller's text stays as it was.
std::string Trimmed(const CStringA& text)
{
    CStringA copy = text;
    copy.Trim();
    return static_cast<const char*>(copy);
}

// Every panel is closed and ordered out before the dispatch returns, whatever the answer.
template <class Panel> NSModalResponse RunPanel(Panel& panel)
{
    // The panel object outlives this call, so callers can still read the answer from it.
    const NSModalResponse code = panel.runModal();
    panel.close();
    if (QWidget* w = panel.window()) w->hide();
    return code;
}

bool IsNumberVR(const std::string& vr)
{
    return vr == "FD" || vr == "FL" || vr == "SL" || vr == "UL" || vr == "SS" || vr == "US" || vr == "OF";
}

// Besides SQ, an element of undefined length is taken as a sequence when its VR is UN or when the
// file is implicit VR, where the VR is not stored with the element. A UN element of known length
// does not qualify and goes to the byte editor.
bool OpensSequenceEditor(const CDicomFile& file, const CDicomTag& tag, const std::string& vr)
{
    if (vr == "SQ") return true;
    if (!tag.IsUndefinedLength()) return false;
    return vr == "UN" || file.IsImplicitVR();
}

bool EditBytes(CDicomFile& file, const CDicomTag& tag)
{
    // The panel works on a C-heap block of its own, which it may grow, shrink or replace.
    const unsigned int size = tag.GetData() && !tag.IsUndefinedLength() ? tag.GetDataSize() : 0;
    // At least one byte is requested, so a null result means failure even for an empty element.
    auto* data = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!data) return false;
    if (size && tag.GetData()) std::memcpy(data, tag.GetData(), size);
    NSTagHexEditor panel;
    panel.initialize();
    panel.setDescription(tag.GetDescription());
    panel.setData_ofSize(data, size);
    const bool accepted = RunPanel(panel) == 1;
    // The write must come before the free below, because it reads the panel's block.
    const bool wrote = accepted && TagEditWrites::WriteBytes(file, tag, panel.getData(), panel.getDataSize());
    // The panel's current pointer is freed, not data, which may no longer be valid once the panel
    // has replaced the block. This also runs after a cancel.
    std::free(panel.getData());
    return wrote;
}

bool EditNumbers(CDicomFile& file, const CDicomTag& tag)
{
    NSTagNumber panel;
    panel.setDICOMTag(&tag);
    if (RunPanel(panel) != 1) return false;
    std::vector<std::string> entries;
    // Each entry stays text here; turning it into numbers is left to WriteNumberList, whose result
    // tells whether the list was stored.
    for (const QString& text : panel.getValues())
        entries.push_back(text.toStdString());
    return TagEditWrites::WriteNumberList(file, tag, entries);
}

bool EditAttributeTag(CDicomFile& file, const CDicomTag& tag)
{
    NSTagAT panel;
    panel.setDICOMTag(&tag);
    if (RunPanel(panel) != 1) return false;
    return TagEditWrites::WriteAttributeTag(file, tag, panel.valueGroup(), panel.valueElement());
}

bool EditText(CDicomFile& file, const CDicomTag& tag, const std::string& vr, const CStringA& codePage)
{
    // The panel is chosen by the element; without one nothing is shown and nothing written.
    std::unique_ptr<NSTagValuePanel> panel = NSTagValuePanel::panelForTag(&tag, codePage);
    if (!panel) return false;
    if (RunPanel(*panel) != 1) return false;
    const std::string typed = panel->stringValue().toStdString();
    if (vr == "IS") return TagEditWrites::WriteUntrimmed(file, tag, typed);
    // A panel that encodes its value itself supplies the bytes as they are; otherwise the typed
    // text is passed on as UTF-8.
    const CStringA bytes = panel->returnsEncodedValue() ? panel->encodedValue() : CStringA(typed.c_str());
    return TagEditWrites::WriteText(file, tag, bytes, codePage);
}

// Shows the pixel data from a copy, so the viewer never holds the data set's element. The result
// is always false because nothing is written.
bool ViewPixelData(CDicomTag& tag)
{
    std::unique_ptr<CDicomTag7FE0> copy;
    if (auto* pixels = dynamic_cast<CDicomTag7FE0*>(&tag))
        copy = std::make_unique<CDicomTag7FE0>(pixels);
    else
    {
        // An element held by another class is first rebuilt as a pixel data element with the same
        // group and element number.
        copy = std::make_unique<CDicomTag7FE0>(tag.GetGroup(), tag.GetElement());
        copy->Modify(&tag);
    }
    NSFrameHEXViewer viewer;
    viewer.initialize();
    viewer.setDicomTag(copy.get());
    RunPanel(viewer);
    return false;
}

bool EditSequence(CDicomFile& file, const CDicomTag& tag, const CStringA& codePage)
{
    // The editor works on a deep copy; only an accepted run puts it into the data set.
    CDicomTag copy(tag, false);
    NSTagSQEditor panel;
    panel.setDicomTag_ofDicomFile_withCodePage(&copy, &file, codePage);
    // Here only 0 counts as cancel, whereas the other panels must answer exactly 1.
    if (RunPanel(panel) == 0) return false;
    // The copy goes back under the VR of the original element, and is validated before it is
    // added.
    copy.SetVR(tag.GetVR());
    copy.ValidateTag(nullptr);
    return file.AddTag(&copy);
}

// ---------------------------------------------------------------- the dedicated panels

void EditTransferSyntax(CDicomFile& file, const CStringA& codePage)
{
    NSTagTransferSyntax panel;
    if (const CDicomTag* current = file.GetTag(0x0002, 0x0010))
    {
        // The default repertoire is enough here, since a UID holds only digits and points. An
        // empty UID leaves the panel without a preset choice.
        const std::string uid = Trimmed(current->DataToCString("ISO_IR 100"));
        if (!uid.empty()) panel.setSelection(TransferSyntaxChoice::tablePosition(uid));
    }
    const int allocated = file.m_nBitsAllocated;
    // RLE is offered for 8 bits, and for 16 bits only with palette colour: a 16-bit greyscale
    // image does not get it. The lossless choice is withheld for 12 bits allocated.
    panel.bSupportRLE = allocated == 8 || (allocated == 16 && file.IsPaletteColor());
    panel.bSupportLossless = allocated != 12;
    if (RunPanel(panel) != 1 || panel.selection() < 0) return;
    const NSString uid = panel.getTransferSyntax();
    if (!uid.isEmpty()) TagEditWrites::WriteTransferSyntax(file, uid.toStdString(), codePage);
}

void EditModality(CDicomFile& file, const CDicomTag& tag)
{
    NSTagModality panel;
    const std::string code = Trimmed(tag.DataToCString("ISO_IR 100"));
    if (!code.empty()) panel.setSelection(TagChoices::ModalityRow(code));
    if (RunPanel(panel) != 1) return;
    const long row = panel.selection();
    const auto codes = TagChoices::ModalityCodes();
    // The row indexes the code table below, so no selection (-1) and rows past its end must stop
    // here.
    if (row < 0 || row >= long(codes.size())) return;
    TagEditWrites::WriteModality(file, tag, codes[std::size_t(row)]);
}

void EditSex(CDicomFile& file, const CDicomTag& tag)
{
    NSTagSex panel;
    panel.setSelection(TagChoices::SexIndex(static_cast<const char*>(tag.DataToCString("ISO_IR 100"))));
    if (RunPanel(panel) != 1) return;
    TagEditWrites::WriteSex(file, tag, panel.selection());
}

void EditImageSize(CDicomFile& file)
{
    NSTagImageSize panel;
    const int samples = file.m_nSamplesPerPixel ? file.m_nSamplesPerPixel : 1;
    // Negative dimensions are raised to 0 before the unsigned conversion, which would make them
    // huge. Dividing by 8.0 keeps fractions: 3 samples of 8 bits give 3.0 bytes per pixel, one
    // sample of 12 bits gives 1.5.
    panel.setImageWidth_andHeight_andBytesPerPixel(std::uint64_t(std::max(0, int(file.m_nColumns))),
                                                   std::uint64_t(std::max(0, int(file.m_nRows))),
                                                   samples * file.m_nBitsAllocated / 8.0);
    panel.maxSide = TagEditWrites::kMaxImageSide;
    if (RunPanel(panel) != 1) return;
    TagEditWrites::WriteImageSize(file, panel.getNewWidth(), panel.getNewHeight());
}

void EditPixelModule(CDicomFile& file, const CStringA& codePage)
{
    NSPixelModule panel;
    // The panel starts from the file's present values, since accepting it writes the module as a
    // whole.
    TagEditWrites::LoadPixelModule(file, panel);
    if (RunPanel(panel) != 1) return;
    TagEditWrites::WritePixelModule(file, panel, codePage);
}
} // namespace

bool EditSpecialTag(CDicomFile* file, CDicomTag* tag, CStringA codePage)
{
    if (!file || !tag) return false;
    const unsigned short group = tag->GetGroup(), element = tag->GetElement();
    if (group == 0x0002 && element == 0x0010)
        EditTransferSyntax(*file, codePage);
    else if (group == 0x0008 && element == 0x0060)
        EditModality(*file, *tag);
    else if (group == 0x0010 && element == 0x0040)
        EditSex(*file, *tag);
    else if (group == 0x0028 && (element == 0x0010 || element == 0x0011))
        EditImageSize(*file);
    else if (group == 0x0028 && (element == 0x0002 || element == 0x0004 || element == 0x0006 ||
                                 (element >= 0x0100 && element <= 0x0103)))
        EditPixelModule(*file, codePage);
    else
        return false;
    // True also follows a cancel or a refused write; otherwise EditTag would go on and open the
    // panel of the element's VR.
    return true;
}

bool EditTag(CDicomFile* file, CDicomTag* tag, CStringA codePage, unsigned char skipSpecial)
{
    if (!tag || !file) return false;
    if (skipSpecial == 0 && EditSpecialTag(file, tag, codePage)) return true;
    // Group lengths follow from the elements; they are added when missing, never edited.
    if (tag->GetElement() == 0x0000)
    {
        if (!file->GetTag(tag->GetGroup(), tag->GetElement()))
        {
            // An existing group length is left alone; a missing one is added from a deep copy, so
            // the caller's element is not handed over.
            CDicomTag copy(*tag, false);
            file->AddTag(&copy);
        }
        return true;
    }
    const CStringA own = file->GetCodePageString();
    if (!Trimmed(own).empty()) codePage = own;

    // Must precede the VR tests: pixel data is OB or OW and would otherwise open in the byte
    // editor.
    if (tag->GetGroup() == 0x7FE0 && tag->GetElement() == 0x0010) return ViewPixelData(*tag);
    const std::string vr = VROf(*tag);
    // Must precede the byte editor, which would take a UN element of undefined length as plain
    // bytes.
    if (OpensSequenceEditor(*file, *tag, vr)) return EditSequence(*file, *tag, codePage);
    if (vr.empty() || vr == "OB" || vr == "OW" || vr == "UN") return EditBytes(*file, *tag);
    if (vr == "AT") return EditAttributeTag(*file, *tag);
    if (IsNumberVR(vr)) return EditNumbers(*file, *tag);
    static const char* const kTextVRs[] = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN",
                                           "SH", "ST", "TM", "UC", "UI", "UR", "UT"};
    // Only the listed VRs have a text panel; any other one falls through to false.
    for (const char* text : kTextVRs)
        if (vr == text) return EditText(*file, *tag, vr, codePage);
    return false;
}
