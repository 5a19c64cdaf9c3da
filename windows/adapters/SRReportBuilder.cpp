/*
 * Builds the report as a list of formatted text runs. Build empties the list, writes the patient,
 * study and report blocks from header elements, then the title, and hands each top-level content
 * item to RenderContentItem. That walks the item's subtree, where RenderOwnLines and RenderValue
 * write the concept names and values. All text reaches m_runs through Insert, which takes the
 * paragraph format from m_centred, so the flag has to be set before the text it is meant for.
 */
#include "SRReportBuilder.h"

#include "CTagArray.h"
#include "DicomUnicode.h"
#include "SRContentTree.h"
#include "Utility.h"

#include <vector>

namespace
{
constexpr RichTextParaFormat kLeft{false, 25};
constexpr RichTextParaFormat kCentred{true, 25};

CStringA Ascii(const CString& text)
{
    const std::string utf8 = text.ToUtf8();
    return CStringA(utf8.c_str());
}

CString FromAscii(const CStringA& text)
{
    return CString::FromUtf8(std::string_view(text.GetString(), size_t(text.GetLength())));
}

CString DisplayDate(const CString& value)
{
    return FromAscii(FormatDate(Ascii(value)));
}

CString DisplayTime(const CString& value)
{
    return FromAscii(FormatTime(Ascii(value), false));
}

// "a, b" when both are there, else whichever is.
CString Joined(const CString& a, const CString& b)
{
    if (!a.IsEmpty() && !b.IsEmpty()) return a + u", " + b;
    return a.IsEmpty() ? b : a;
}

// The numbers are those of SRReportBuilder::Style in declaration order, Heading 0 to ContentValue
// 5. Reordering the enum would change the formats without a compile error.
RichTextCharFormat CharsOf(int style)
{
    switch (style)
    {
    case 0:
        return {true, 200, RGB(0, 0, 255)}; // section heading
    case 3:
        return {true, 280, RGB(96, 0, 192)}; // document title
    case 1:                                  // label
    case 4:
        return {true, 180, 0}; // concept name
    default:
        return {false, 180, 0}; // value, content value
    }
}
} // namespace

const char16_t* const SRReportBuilder::kCutText = u"[Content nested deeper than this is not shown]";

// Only a reference to the header is kept, so it must outlive the builder. The character set is
// read once here and used for every text, nested items included.
SRReportBuilder::SRReportBuilder(const CTagArray& header)
    : m_header(header), m_charset(header.GetCodePageString())
{
}

// A null element gives an empty text, so lookups can be passed on unchecked. Trimming removes the
// padding DICOM adds to reach an even length and empties an all-blank value, which OptionalLine
// then leaves out.
CString SRReportBuilder::Text(const CDicomTag* element) const
{
    if (!element) return CString();
    CString text = DataToCStringFullSize(*element, m_charset);
    text.Trim();
    return text;
}

CString SRReportBuilder::Text(unsigned short group, unsigned short element) const
{
    return Text(m_header.GetTag(group, element));
}

void SRReportBuilder::Insert(const CString& text, Style style)
{
    if (text.IsEmpty()) return;
    // Line ends of the data set become the box's paragraph ends.
    CString clean;
    const std::u16string& s = text.str();
    for (size_t k = 0; k < s.size(); ++k)
    {
        if (s[k] == u'\r')
        {
            clean += u'\n';
            // The line feed of a CR LF pair is skipped, so "a\r\nb" becomes "a\nb" with one
            // paragraph end, not two.
            if (k + 1 < s.size() && s[k + 1] == u'\n') ++k;
        }
        else
            clean += s[k];
    }
    const RichTextCharFormat chars = CharsOf(int(style));
    const RichTextParaFormat para = m_centred ? kCentred : kLeft;
    // Text in the same format as the last run extends that run. Label and ConceptName look alike,
    // as do Value and ContentValue, so runs do not correspond to calls.
    if (!m_runs.empty() && m_runs.back().chars == chars && m_runs.back().para == para)
        m_runs.back().text += clean;
    else
        m_runs.push_back({clean, chars, para});
}

// Indents continuation lines only; the caller has already placed the first one. With a tab as
// indent, "a\nb" becomes "a\n\tb".
void SRReportBuilder::AppendText(const CString& indent, const CString& text, Style style)
{
    CString out;
    for (char16_t c : text.str())
    {
        out += c;
        if (c == u'\n') out += indent;
    }
    // A lone carriage return also ends a line in the box.
    CString normalised;
    const std::u16string& s = out.str();
    for (size_t k = 0; k < s.size(); ++k)
    {
        normalised += s[k];
        // A CR LF pair got its indent after the line feed in the first loop. Another one between
        // the two would split the pair, and Insert would then make two line ends of it.
        if (s[k] == u'\r' && (k + 1 >= s.size() || s[k + 1] != u'\n')) normalised += indent;
    }
    Insert(normalised, style);
}

void SRReportBuilder::HeadingLine(const char16_t* heading)
{
    Insert(heading, Style::Heading);
    Insert(u"\n", Style::Heading);
}

void SRReportBuilder::LabelLine(const char16_t* label, const CString& value)
{
    Insert(label, Style::Label);
    Insert(value, Style::Value);
    Insert(u"\n", Style::Value);
}

void SRReportBuilder::OptionalLine(const char16_t* label, const CString& value)
{
    if (!value.IsEmpty()) LabelLine(label, value);
}

RichTextRuns SRReportBuilder::Build()
{
    m_runs.clear();
    m_centred = false;

    HeadingLine(u"PATIENT INFORMATION");
    LabelLine(u"Patient Name: ", Text(0x0010, 0x0010));
    OptionalLine(u"Patient ID: ", Text(0x0010, 0x0020));
    const CString birth = Text(0x0010, 0x0030);
    OptionalLine(u"Birth Date: ", birth.IsEmpty() ? birth : DisplayDate(birth));
    OptionalLine(u"Sex: ", Text(0x0010, 0x0040));
    Insert(u"\n", Style::Value);

    HeadingLine(u"STUDY INFORMATION");
    OptionalLine(u"Study Instance UID: ", Text(0x0020, 0x000D));
    OptionalLine(u"Study Description: ", Text(0x0008, 0x1030));
    OptionalLine(u"Study ID: ", Text(0x0020, 0x0010));
    OptionalLine(u"Accession Number: ", Text(0x0008, 0x0050));
    const CString studyDate = Text(0x0008, 0x0020);
    const CString studyTime = Text(0x0008, 0x0030);
    const CString createdDate = Text(0x0008, 0x0012);
    const CString createdTime = Text(0x0008, 0x0013);
    // A time is shown only behind its own date: without a study date the study time is dropped
    // too, and the creation date and time are tried instead.
    if (!studyDate.IsEmpty())
        LabelLine(u"Study Date: ", DisplayDate(studyDate) +
                                       (studyTime.IsEmpty() ? CString() : u", " + DisplayTime(studyTime)));
    else if (!createdDate.IsEmpty())
        LabelLine(u"Creation Date: ",
                  DisplayDate(createdDate) +
                      (createdTime.IsEmpty() ? CString() : u", " + DisplayTime(createdTime)));
    OptionalLine(u"Series Description: ", Text(0x0008, 0x103E));
    OptionalLine(u"Protocol: ", Text(0x0018, 0x1030));
    const CString model = Text(0x0008, 0x1090);
    const CString manufacturer = Text(0x0008, 0x0070);
    if (!model.IsEmpty() && !manufacturer.IsEmpty())
        LabelLine(u"Model / Manufacturer: ", model + u" / " + manufacturer);
    else if (!model.IsEmpty())
        LabelLine(u"Model: ", model);
    else if (!manufacturer.IsEmpty())
        LabelLine(u"Manufacturer: ", manufacturer);
    OptionalLine(u"Institution: ", Text(0x0008, 0x0080));
    OptionalLine(u"Referring Physician: ", Text(0x0008, 0x0090));
    Insert(u"\n", Style::Value);

    HeadingLine(u"STRUCTURED REPORT INFORMATION");
    LabelLine(u"Completion Flag: ", Text(0x0040, 0xA491));
    LabelLine(u"Verification Flag: ", Text(0x0040, 0xA493));
    Insert(u"\n\n", Style::Value);

    // The title: the first concept name's meaning, centred.
    m_centred = true;
    const CDicomTag* title = GetSRItem(m_header.GetTag(0x0040, 0xA043), 0);
    Insert(Text(title ? title->GetSQTag(0x0008, 0x0104) : nullptr), Style::Title);
    Insert(u"\n\n", Style::Title);

    for (const CDicomTag* item : GetSRItems(m_header.GetTag(0x0040, 0xA730)))
    {
        RenderContentItem(CString(), item);
        Insert(u"\n", Style::ContentValue);
    }
    // Rendering an item has already switched centring off; a report without content items still
    // has it on here.
    m_centred = false;
    return m_runs;
}

// Appends to the runs already there; only Build clears them.
void SRReportBuilder::RenderContentItem(const CString& indent, const CDicomTag* item)
{
    // An item's own lines, then its children one tab deeper; the walk marks where it stops.
    WalkSRContent(item,
                  [&](const SRContentStep& step)
                  {
                      // The step's depth is added to the caller's indent: one tab passed in and a
                      // depth of 2 give three tabs.
                      CString here = indent;
                      for (int d = 0; d < step.depth; ++d)
                          here += u'\t';
                      m_centred = false;
                      if (step.item)
                      {
                          RenderOwnLines(here, *step.item);
                          return;
                      }
                      // A step without an item stands for content past the depth limit; the notice
                      // takes its place at that depth's indent.
                      Insert(here, Style::ContentValue);
                      Insert(kCutText, Style::ContentValue);
                      Insert(u"\n", Style::ContentValue);
                  });
}

// Names and values are paired by index: name i is written without a line end, and RenderValue
// continues its line with value i. An item without concept names gets no lines of its own.
void SRReportBuilder::RenderOwnLines(const CString& indent, const CDicomTag& item)
{
    const std::vector<const CDicomTag*> names = GetSRItems(item.GetSQTag(0x0040, 0xA043));
    for (unsigned long i = 0; i < names.size(); ++i)
    {
        if (const CDicomTag* meaning = names[i]->GetSQTag(0x0008, 0x0104))
        {
            Insert(indent, Style::ConceptName);
            AppendText(indent, Text(meaning), Style::ConceptName);
        }
        RenderValue(indent, item, i);
    }
}

void SRReportBuilder::RenderValue(const CString& indent, const CDicomTag& item, unsigned long i)
{
    // Finishes the line the concept name began: after "Length", a measurement of 12 with the unit
    // mm gives "Length: 12 mm". An empty text just ends the line.
    const auto line = [this](const CString& text)
    {
        Insert(text, Style::ContentValue);
        Insert(u"\n", Style::ContentValue);
    };
    const SRContentValue value = GetSRContentValue(item, i);
    switch (value.kind)
    {
    case SRValueKind::Code:
        if (value.first) line(u": " + Text(value.first));
        return;
    case SRValueKind::Measurement:
        if (!value.first)
            line(CString());
        else
            line(u": " + Text(value.first) + (value.second ? u" " + Text(value.second) : CString()));
        return;
    case SRValueKind::Reference:
        if (value.first && value.second)
            line(u": " + Text(value.first) + u"  " + Text(value.second));
        else if (value.second)
            line(u": " + Text(value.second));
        else
            line(CString());
        return;
    case SRValueKind::DateTime:
        // The callbacks call the same functions with the same arguments as DisplayDate and
        // DisplayTime, so the parts are formatted as in the study block.
        line(u": " + FromAscii(FormatSRDateTime(
                         Ascii(Text(value.first)), [](const CStringA& d) { return FormatDate(d); },
                         [](const CStringA& t) { return FormatTime(t, false); })));
        return;
    case SRValueKind::Date:
        line(u": " + DisplayDate(Text(value.first)));
        return;
    case SRValueKind::Time:
        line(u": " + DisplayTime(Text(value.first)));
        return;
    case SRValueKind::PersonName:
    case SRValueKind::UID:
    case SRValueKind::Text:
        // These texts may hold line ends of their own; AppendText keeps the later lines at the
        // item's indent, which the lambda above would not.
        Insert(u": ", Style::ContentValue);
        AppendText(indent, Text(value.first), Style::ContentValue);
        Insert(u"\n", Style::ContentValue);
        return;
    case SRValueKind::TemporalRange:
    case SRValueKind::Graphic:
        line(u": (" + Joined(Text(value.first), Text(value.second)) + u")");
        return;
    case SRValueKind::None:
        line(CString());
        return;
    }
}
