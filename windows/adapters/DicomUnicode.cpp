/*
 * Decoding takes two steps: the core turns value bytes into UTF-8, then CString turns that into
 * UTF-16. The public decoding functions share Decode and differ in where the text comes from and
 * whether a VR goes with it. Encoding starts from UTF-8 and picks its converter by whether the
 * term declares code extensions.
 */
#include "DicomUnicode.h"

#include "CDicomTag.h"
#include "DicomCharset.h"
#include "IconvConverter.h"
#include "Iso2022Codec.h"
#include "NSDicomString.h"

#include <cstring>
#include <string>

namespace
{
// The Windows side reads a term through the Windows column of the table (an unknown term is UTF-8);
// terms with code extensions go through the core's ISO 2022 codec.
CString Decode(const CStringA& text, const CStringA& charset, const char* vr)
{
    if (text.IsEmpty()) return CString();
    const CStringA utf8 = NSDicomString::getDisplayString_ofCharset(text.GetString(), charset, vr);
    return CString::FromUtf8(std::string_view(utf8.GetString(), size_t(utf8.GetLength())));
}
} // namespace

CString DicomStringToUnicode(const CStringA& text, const CStringA& charset)
{
    // A bare string has no element behind it, so no VR is passed.
    return Decode(text, charset, nullptr);
}

std::unique_ptr<char[]> UnicodeToDicomString(const CString& text, const CStringA& charset)
{
    const std::string utf8 = text.ToUtf8();
    std::string bytes;
    // Empty text skips conversion and gives a lone terminator, which keeps it distinct from the
    // null of a failed encoding.
    if (!utf8.empty())
    {
        const bool ok =
            Iso2022Codec::UsesCodeExtensions(charset.GetString())
                ? Iso2022Codec::Encode(utf8, charset.GetString(), Iso2022Codec::Delimiters::PersonName, bytes)
                : IconvConverter::Convert(
                      "UTF-8", CodePageEncodingName(CStringCodePageToUINTCodePage(charset)), utf8, bytes);
        if (!ok) return nullptr;
    }
    auto out = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(out.get(), bytes.data(), bytes.size());
    out[bytes.size()] = '\0';
    return out;
}

CString DataToCString(const CDicomTag& tag, const CStringA& charset)
{
    // Settled once, because the tag read and the decoding must use the same term; an empty one
    // would decode as UTF-8.
    const CStringA set = charset.IsEmpty() ? CStringA("ISO_IR 100") : charset;
    const CStringA vr = tag.GetVR();
    return Decode(tag.DataToCString(set), set, vr.IsEmpty() ? nullptr : vr.GetString());
}

CString DataToCStringFullSize(const CDicomTag& tag, const CStringA& charset)
{
    const CStringA set = charset.IsEmpty() ? CStringA("ISO_IR 100") : charset;
    const CStringA vr = tag.GetVR();
    return Decode(tag.DataToCStringFullSize(set), set, vr.IsEmpty() ? nullptr : vr.GetString());
}

CString Hex4(unsigned value)
{
    CString text;
    // Pads but never truncates: 0x10 gives "0010", 0x12345 gives "12345".
    text.Format(u"%04X", value);
    return text;
}
