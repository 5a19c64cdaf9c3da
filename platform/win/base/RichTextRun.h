// One stretch of rich text with its character and paragraph format: what the read-only rich-text box
// holds and what its RTF copy is written from.
#pragma once

#include "CString.h"
#include "WinTypes.h"

#include <vector>

// Bold, height and colour only; the face is the box's default.
struct RichTextCharFormat
{
    bool bold = false;
    int heightTwips = 180;
    COLORREF colour = 0;
    bool operator==(const RichTextCharFormat&) const = default;
};

// A paragraph's alignment and its spacing in twentieths of a line (20 single, 25 one and a quarter).
struct RichTextParaFormat
{
    bool centred = false;
    int lineSpacing20ths = 20;
    bool operator==(const RichTextParaFormat&) const = default;
};

// Text whose '\n' characters end paragraphs. A paragraph takes the paragraph format of the run that
// holds its first character (for an empty paragraph, its line break).
struct RichTextRun
{
    CString text;
    RichTextCharFormat chars;
    RichTextParaFormat para;
};

using RichTextRuns = std::vector<RichTextRun>;
