// Decodes arbitrary DICOM text bytes under several character sets, and encodes what came out back.
#include "NSDicomString.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One input byte picks the character set and the value representation, and the remaining bytes are
// the text. The text goes to a string and back with the same pair, and the result is dropped, so
// only a crash or sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const charsets[] = {"",
                                           "ISO_IR 100",
                                           "ISO_IR 192",
                                           "GB18030",
                                           "\\ISO 2022 IR 87",
                                           "ISO 2022 IR 13\\ISO 2022 IR 87",
                                           "\\ISO 2022 IR 149",
                                           "ISO 2022 IR 100\\ISO 2022 IR 126\\ISO 2022 IR 58",
                                           "\\ISO 2022 IR 159"};
    static const char* const vrs[] = {nullptr, "PN", "LO", "LT"};
    if (size < 1) return 0;
    // For example 0x14 is 20: 20 % 9 gives index 2, ISO_IR 192, and 20 >> 4 gives 1, PN.
    const char* charset = charsets[data[0] % (sizeof charsets / sizeof *charsets)];
    const char* vr = vrs[(data[0] >> 4) % 4];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    bytes = bytes.c_str(); // DICOM text reaches the decoder NUL-terminated
    CStringA text = NSDicomString::getString_ofCodepage(bytes.c_str(), charset, vr);
    NSDicomString::getCString_ofCodepage(text, charset, vr);
    return 0;
}
