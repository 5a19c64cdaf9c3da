// Writes rich text as RTF, the form other programs paste with its formatting: Qt reads RTF nowhere and
// writes none, so the viewer's copies carry this writer's output.
#pragma once

#include "RichTextRun.h"

#include <span>
#include <string>

class RtfWriter
{
  public:
    // A whole RTF document in the given face (7-bit text: other characters as Unicode escapes).
    static std::string Write(std::span<const RichTextRun> runs,
                             const CString& face = CString(u"MS Shell Dlg"));
    // The runs' text with "\r\n" line ends, as the box gives it for plain-text pastes.
    static CString PlainText(std::span<const RichTextRun> runs);
};
