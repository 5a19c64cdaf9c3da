// Turns a structured report's data set into the styled text the report viewer shows: the patient, study
// and report blocks, the centred title and the content tree, one tab of indentation per level.
#pragma once

#include "CString.h"
#include "CStringA.h"
#include "RichTextRun.h"
#include "SRContentTree.h"

class CDicomTag;
class CTagArray;

class SRReportBuilder
{
  public:
    // Content nested deeper than this is not shown; a line in its place says so. The tree is walked
    // without recursion, so no depth a file declares can exhaust the stack.
    static constexpr int kMaxNestingDepth = kMaxSRContentDepth;
    static const char16_t* const kCutText;

    explicit SRReportBuilder(const CTagArray& header);

    // The whole report, built afresh.
    RichTextRuns Build();

    // The content item's lines (its concept names and values, then its children one tab deeper).
    void RenderContentItem(const CString& indent, const CDicomTag* item);

    const RichTextRuns& GetRuns() const { return m_runs; }

  private:
    enum class Style
    {
        Heading,
        Label,
        Value,
        Title,
        ConceptName,
        ContentValue,
    };

    void Insert(const CString& text, Style style);
    // Each line feed of the text is followed by the indent.
    void AppendText(const CString& indent, const CString& text, Style style);
    // A section's heading on a line of its own.
    void HeadingLine(const char16_t* heading);
    void LabelLine(const char16_t* label, const CString& value);
    // Only when the value is not empty.
    void OptionalLine(const char16_t* label, const CString& value);
    void RenderOwnLines(const CString& indent, const CDicomTag& item);
    void RenderValue(const CString& indent, const CDicomTag& item, unsigned long i);

    CString Text(unsigned short group, unsigned short element) const;
    CString Text(const CDicomTag* element) const;

    const CTagArray& m_header;
    CStringA m_charset;
    bool m_centred = false;
    RichTextRuns m_runs;
};
