#include "SRReportBuilder.h"

#include "CTagArray.h"
#include "DicomUnicode.h"
#include "Utility.h"

#include <vector>

namespace
{
constexpr RichTextParaFormat kLeft{false, 25};
constexpr RichTextParaFormat kCentred{true, 25};

// The concept-name item's i-th item, when it is one.
const CDicomTag* ItemOf(const CDicomTag* sequence, unsigned long i)
{
    if (!sequence) return nullptr;
    const CDicomTag* item = sequence->GetSQTag(i);
    return item && item->IsItem() ? item : nullptr;
}

std::vector<const CDicomTag*> ItemsOf(const CDicomTag* sequence)
{
    std::vector<const CDicomTag*> items;
    if (!sequence) return items;
    for (const CDicomTag* child : sequence->GetSQSubTag())
        if (child && child->IsItem()) items.push_back(child);
    return items;
}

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

SRReportBuilder::SRReportBuilder(const CTagArray& header)
    : m_header(header), m_charset(header.GetCodePageString())
{
}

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
            if (k + 1 < s.size() && s[k + 1] == u'\n') ++k;
        }
        else
            clean += s[k];
    }
    const RichTextCharFormat chars = CharsOf(int(style));
    const RichTextParaFormat para = m_centred ? kCentred : kLeft;
    if (!m_runs.empty() && m_runs.back().chars == chars && m_runs.back().para == para)
        m_runs.back().text += clean;
    else
        m_runs.push_back({clean, chars, para});
}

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
        if (s[k] == u'\r' && (k + 1 >= s.size() || s[k + 1] != u'\n')) normalised += indent;
    }
    Insert(normalised, style);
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

    Insert(u"PATIENT INFORMATION", Style::Heading);
    Insert(u"\n", Style::Heading);
    LabelLine(u"Patient Name: ", Text(0x0010, 0x0010));
    OptionalLine(u"Patient ID: ", Text(0x0010, 0x0020));
    const CString birth = Text(0x0010, 0x0030);
    OptionalLine(u"Birth Date: ", birth.IsEmpty() ? birth : DisplayDate(birth));
    OptionalLine(u"Sex: ", Text(0x0010, 0x0040));
    Insert(u"\n", Style::Value);

    Insert(u"STUDY INFORMATION", Style::Heading);
    Insert(u"\n", Style::Heading);
    OptionalLine(u"Study Instance UID: ", Text(0x0020, 0x000D));
    OptionalLine(u"Study Description: ", Text(0x0008, 0x1030));
    OptionalLine(u"Study ID: ", Text(0x0020, 0x0010));
    OptionalLine(u"Accession Number: ", Text(0x0008, 0x0050));
    const CString studyDate = Text(0x0008, 0x0020);
    const CString studyTime = Text(0x0008, 0x0030);
    const CString createdDate = Text(0x0008, 0x0012);
    const CString createdTime = Text(0x0008, 0x0013);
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

    Insert(u"STRUCTURED REPORT INFORMATION", Style::Heading);
    Insert(u"\n", Style::Heading);
    LabelLine(u"Completion Flag: ", Text(0x0040, 0xA491));
    LabelLine(u"Verification Flag: ", Text(0x0040, 0xA493));
    Insert(u"\n\n", Style::Value);

    // The title: the first concept name's meaning, centred.
    m_centred = true;
    const CDicomTag* title = ItemOf(m_header.GetTag(0x0040, 0xA043), 0);
    Insert(Text(title ? title->GetSQTag(0x0008, 0x0104) : nullptr), Style::Title);
    Insert(u"\n\n", Style::Title);

    for (const CDicomTag* item : ItemsOf(m_header.GetTag(0x0040, 0xA730)))
    {
        RenderContentItem(CString(), item);
        Insert(u"\n", Style::ContentValue);
    }
    m_centred = false;
    return m_runs;
}

void SRReportBuilder::RenderContentItem(const CString& indent, const CDicomTag* item)
{
    // Depth first with an explicit stack: an item's own lines, then its children one tab deeper.
    struct Pending
    {
        const CDicomTag* item;
        int depth;
    };
    std::vector<Pending> stack{{item, 0}};
    while (!stack.empty())
    {
        const Pending next = stack.back();
        stack.pop_back();
        CString here = indent;
        for (int d = 0; d < next.depth; ++d)
            here += u'\t';
        m_centred = false;
        if (!next.item)
        {
            // The cut: the children that are left out are marked once, where they would start.
            Insert(here, Style::ContentValue);
            Insert(kCutText, Style::ContentValue);
            Insert(u"\n", Style::ContentValue);
            continue;
        }
        RenderOwnLines(here, *next.item);
        const std::vector<const CDicomTag*> children = ItemsOf(next.item->GetSQTag(0x0040, 0xA730));
        if (children.empty()) continue;
        if (next.depth + 1 > kMaxNestingDepth)
        {
            stack.push_back({nullptr, next.depth + 1});
            continue;
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, next.depth + 1});
    }
}

void SRReportBuilder::RenderOwnLines(const CString& indent, const CDicomTag& item)
{
    const std::vector<const CDicomTag*> names = ItemsOf(item.GetSQTag(0x0040, 0xA043));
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
    const auto line = [this](const CString& text)
    {
        Insert(text, Style::ContentValue);
        Insert(u"\n", Style::ContentValue);
    };
    if (const CDicomTag* codes = item.GetSQTag(0x0040, 0xA168))
    {
        const CDicomTag* code = ItemOf(codes, i);
        const CDicomTag* meaning = code ? code->GetSQTag(0x0008, 0x0104) : nullptr;
        if (meaning) line(u": " + Text(meaning));
        return;
    }
    if (const CDicomTag* measured = item.GetSQTag(0x0040, 0xA300))
    {
        const CDicomTag* value = ItemOf(measured, i);
        const CDicomTag* number = value ? value->GetSQTag(0x0040, 0xA30A) : nullptr;
        if (!number)
        {
            line(CString());
            return;
        }
        CString text = u": " + Text(number);
        const CDicomTag* unit = ItemOf(value->GetSQTag(0x0040, 0x08EA), 0);
        if (const CDicomTag* codeValue = unit ? unit->GetSQTag(0x0008, 0x0100) : nullptr)
            text += u" " + Text(codeValue);
        else if (const CDicomTag* meaning = unit ? unit->GetSQTag(0x0008, 0x0104) : nullptr)
            text += u" " + Text(meaning);
        line(text);
        return;
    }
    if (const CDicomTag* references = item.GetSQTag(0x0008, 0x1199))
    {
        const CDicomTag* reference = ItemOf(references, i);
        const CDicomTag* sopClass = reference ? reference->GetSQTag(0x0008, 0x1150) : nullptr;
        const CDicomTag* instance = reference ? reference->GetSQTag(0x0008, 0x1155) : nullptr;
        if (sopClass && instance)
            line(u": " + Text(sopClass) + u"  " + Text(instance));
        else if (instance)
            line(u": " + Text(instance));
        else
            line(CString());
        return;
    }
    if (const CDicomTag* dateTime = item.GetSQTag(0x0040, 0xA120))
    {
        const CString value = Text(dateTime);
        const CString date = value.Left(8), time = value.GetLength() > 8 ? value.Mid(8) : CString();
        line(u": " +
             Joined(date.IsEmpty() ? date : DisplayDate(date), time.IsEmpty() ? time : DisplayTime(time)));
        return;
    }
    if (const CDicomTag* date = item.GetSQTag(0x0040, 0xA121))
    {
        line(u": " + DisplayDate(Text(date)));
        return;
    }
    if (const CDicomTag* time = item.GetSQTag(0x0040, 0xA122))
    {
        line(u": " + DisplayTime(Text(time)));
        return;
    }
    for (unsigned short element : {0xA123, 0xA124, 0xA160}) // person name, UID, text
        if (const CDicomTag* text = item.GetSQTag(0x0040, element))
        {
            Insert(u": ", Style::ContentValue);
            AppendText(indent, Text(text), Style::ContentValue);
            Insert(u"\n", Style::ContentValue);
            return;
        }
    const CDicomTag* rangeType = item.GetSQTag(0x0040, 0xA130);
    const CDicomTag* offsets = item.GetSQTag(0x0040, 0xA138);
    if (rangeType || offsets)
    {
        line(u": (" + Joined(Text(rangeType), Text(offsets)) + u")");
        return;
    }
    const CDicomTag* graphicData = item.GetSQTag(0x0070, 0x0022);
    const CDicomTag* graphicType = item.GetSQTag(0x0070, 0x0023);
    if (graphicData || graphicType)
    {
        line(u": (" + Joined(Text(graphicType), Text(graphicData)) + u")");
        return;
    }
    line(CString());
}
