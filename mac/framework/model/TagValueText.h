// What the text value panels decide without a window: which characters typing keeps, what OK refuses
// and with which message, the help texts, the person name's components, and the value's bytes in the
// data set's character set. Texts are UTF-8.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace TagValueText
{
// True for the VRs that have a text value panel here: AE, AS, CS, DA, DS, DT, FD, FL, IS, LO, LT, PN,
// SH, SL, SS, ST, TM, UC, UI, UL, UR, US, UT.
bool HasPanel(const std::string& vr);
// LT, ST, UT, UC and UR are edited in a multi-line view.
bool IsMultiLine(const std::string& vr);
// True when the panel hands back the value encoded in the data set's character set (SH, LO, the
// multi-line texts and PN); the others hand back the text as typed.
bool EncodesResult(const std::string& vr);

// True when the VR screens typing (AS, CS, DA, DS, DT, IS, LO, TM, UI).
bool HasFilter(const std::string& vr);
// The text keeping only the characters the VR's panel lets through, in their order; unchanged for
// VRs without a filter.
std::string Filter(const std::string& vr, const std::string& text);

// Empty when OK accepts the text; otherwise the message to show while the panel stays open.
std::string Check(const std::string& vr, const std::string& text);

// The help text: heading, definition, characters and length, lines ending in CR LF.
std::string Help(const std::string& vr);

// The text the editor shows for a decoded value and the value for the editor's text: line ends are
// CR LF in the multi-line texts and LF in the editor.
std::string ToEditor(const std::string& vr, const std::string& value);
std::string FromEditor(const std::string& vr, const std::string& text);

// The text in the data set's character set (empty: the default repertoire), or nothing when the set
// cannot hold it.
std::optional<std::string> Encode(const std::string& text, const std::string& charset, const std::string& vr);
// The message of a text the character set cannot hold.
std::string EncodeRefusal(const std::string& charset);

// True when a person name is edited in the five fields: not empty and of one component group (no
// "="); other names are edited whole in one field.
bool UsesNameFields(const std::string& name);
// Family name, given name, middle name, prefix and suffix of one component group: each "^" closes a
// component; anything after a fifth "^" is dropped.
using NameParts = std::array<std::string, 5>;
NameParts SplitPersonName(const std::string& name);
// The components joined with "^", without "^" at the end.
std::string JoinPersonName(const NameParts& parts);
} // namespace TagValueText
