/*
 * Builds the overlay texts of one frame from its header, together with options and a detail
 * callback that are shared by the whole process. The setters replace those two values, and
 * IsShown, Build and GetOverlaySampleLines read them at the time of the call. Drawing and
 * measuring both go through PatientLine and SeriesLine, so a fitted font rests on the same header
 * fields that are drawn. Build fills a model in stages and returns early with whatever can be
 * known without a header or a frame.
 */
#include "OverlayTextModel.h"

#include "CDicomHeader.h"
#include "CDicomTag.h"
#include "CString.h"
#include "DicomUnicode.h"
#include "FontFitting.h"
#include "LockedValue.h"
#include "Utility.h"

#include <atomic>

namespace
{
LockedValue<OverlayTextOptions> g_options;
// Null until the application installs a source. Each user first loads it into a local variable, so
// the null test and the call see the same pointer even if another thread replaces it in between.
std::atomic<OverlayDetailSource> g_source{nullptr};

CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

CString ElementText(CDicomHeader* header, unsigned short group, unsigned short element)
{
    // A missing element gives an empty text, which AppendPart then leaves out together with its
    // comma.
    const CDicomTag* tag = header->GetTag(group, element);
    return tag ? Trimmed(DataToCString(*tag, header->GetCodePageString())) : CString();
}

// "a, b" when both are there, else whichever is.
void AppendPart(CString& text, const CString& part)
{
    if (part.IsEmpty()) return;
    // Trimming first makes a text of blanks count as empty, so no line starts with a comma.
    text.Trim();
    text = text.IsEmpty() ? part : text + u", " + part;
}

CString Date(const CStringA& value)
{
    return CString(FormatDate(value));
}

std::u16string Format(const char16_t* format, int value)
{
    CString text;
    text.Format(format, value);
    return text.str();
}
} // namespace

void SetOverlayTextOptions(const OverlayTextOptions& options)
{
    g_options.Set(options);
}

OverlayTextOptions GetOverlayTextOptions()
{
    return g_options.Get();
}

void SetOverlayDetailSource(OverlayDetailSource source)
{
    g_source = source;
}

bool OverlayTextModel::IsShown(CDicomHeader* header)
{
    if (!header) return false;
    CStringA modality = header->GetModality();
    // Padding blanks would defeat the whole-string comparisons below.
    modality.Trim();
    const OverlayTextOptions options = GetOverlayTextOptions();
    if (modality.CompareNoCase("US") == 0 && !options.showInUS) return false;
    if (modality.CompareNoCase("OT") == 0 && !options.showInOT) return false;
    return true;
}

std::u16string OverlayTextModel::PatientLine(CDicomHeader* header)
{
    // Joins name, sex and birth date, for example "DOE^JANE, F" when the birth date is blank.
    // Carets stay in here; Build replaces them for drawing.
    CString name = ElementText(header, 0x0010, 0x0010);
    AppendPart(name, ElementText(header, 0x0010, 0x0040));
    CStringA birth = header->GetPatientBirthDate();
    birth.Trim();
    if (!birth.IsEmpty()) AppendPart(name, Date(birth));
    name.Trim();
    return name.str();
}

std::u16string OverlayTextModel::SeriesLine(CDicomHeader* header)
{
    CString description = ElementText(header, 0x0008, 0x103E);
    CStringA date = header->GetSeriesDate();
    date.Trim();
    // A blank series date counts as missing, and the study date stands in for it.
    if (date.IsEmpty())
    {
        date = header->GetStudyDate();
        date.Trim();
    }
    if (!date.IsEmpty()) AppendPart(description, Date(date));
    description.Trim();
    return description.str();
}

OverlayTextModel OverlayTextModel::Build(CDicomHeader* header, int frame, int windowCentre, int windowWidth,
                                         double zoom)
{
    OverlayTextModel model;
    if (!header) return model;
    // With frame -1 the orientation of the first frame is used, so the letters still appear.
    const unsigned long index = frame < 0 ? 0 : static_cast<unsigned long>(frame);
    CStringA labels[4];
    if (header->GetImageOrientation(index, labels))
    {
        model.hasLabels = true;
        for (int i = 0; i < 4; ++i)
            model.labels[i] = CString(labels[i]).str();
    }
    CString patient(PatientLine(header));
    patient.Replace(u'^', u' ');
    model.patientLine = patient.str();
    model.seriesLine = SeriesLine(header);
    if (frame == -1) return model;

    model.hasFrame = true;
    CString line;
    line.Format(u"Fr: %d, WL: %d, WW: %d", frame + 1, windowCentre, windowWidth);
    model.frameLine = line.str();
    // The source fills 13 lines while the model has 14; the copy leaves the last one to the zoom
    // line.
    std::array<std::u16string, kOverlayDetailLines> details;
    if (OverlayDetailSource source = g_source) source(header, frame, false, details);
    std::copy(details.begin(), details.end(), model.lines.begin());
    // Adding 0.5 rounds to whole percent: 1.237 gives 124. From -0.01 to 0 neither branch runs, so
    // the zoom line stays empty and the details stay whole.
    if (zoom > 0)
        model.lines[kZoomLine] = Format(u"Zoom: %d%%", static_cast<int>(zoom * 100 + 0.5));
    else if (zoom < -0.01)
    {
        for (int i = 3; i <= 12; ++i)
            model.lines[i].clear();
        model.lines[kZoomLine] = Format(u"Zoom: %d%%", static_cast<int>(0.5 - zoom * 100));
    }
    return model;
}

void OverlayTextModel::GetOverlaySampleLines(CDicomHeader* header, int frame,
                                             std::vector<std::u16string>& lines)
{
    // Added before the header is tested, so the caller has something to measure even without a
    // data set.
    lines.emplace_back(kFontFitSample);
    if (!header) return;
    lines.push_back(PatientLine(header)); // carets stay: they are measured as stored
    lines.push_back(SeriesLine(header));
    if (frame == -1) return;
    std::array<std::u16string, kOverlayDetailLines> details;
    if (OverlayDetailSource source = g_source) source(header, frame, true, details);
    for (std::u16string& d : details)
        if (!d.empty()) lines.push_back(std::move(d));
}
