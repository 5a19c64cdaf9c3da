// Decodes and encodes DICOM text under the ISO 2022 code extensions a multi-valued (0008,0005) declares.
#pragma once

#include <string>
#include <string_view>

class Iso2022Codec
{
  public:
    // Where the designations return to those of the first value, besides every control character:
    // the value separator "\" of multi-valued VRs, and "^" and "=" of person names.
    enum class Delimiters
    {
        ControlsOnly, // LT, ST, UT, UR
        Values,       // other text VRs
        PersonName    // PN, and text of unknown VR
    };

    static Delimiters DelimitersForVR(const char* vr);

    // True when the character set needs this codec: a value beginning "ISO 2022", or several values,
    // unless the first value is a set that excludes code extensions (UTF-8, GB18030, GBK).
    static bool UsesCodeExtensions(const char* charset);

    // Appends the UTF-8 text of the bytes; false on an unknown escape sequence or bytes that the
    // designated set cannot decode. Other text then appends nothing; a person name appends its
    // decodable component groups and leaves the others empty.
    static bool Decode(std::string_view bytes, const char* charset, Delimiters delimiters, std::string& utf8);

    // Appends the bytes of the UTF-8 text, designating sets of the character set's values as needed
    // and returning to the first value's sets before each delimiter and at the end. False when a
    // character is in none of the declared sets or the text is not valid UTF-8.
    static bool Encode(std::string_view utf8, const char* charset, Delimiters delimiters, std::string& bytes);
};
