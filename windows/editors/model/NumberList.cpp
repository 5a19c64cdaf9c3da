/*
 * Turns a numeric element into a title and a list of texts. The VR from DisplayVR picks the
 * branch: binary VRs go through Append, which loads fixed-width values, while IS and DS are split
 * as text.
 */
#include "NumberList.h"

#include "CDicomTag.h"
#include "HeaderRowEngine.h"

#include <cstring>

namespace
{
template <typename T> T Load(const unsigned char* p)
{
    T v;
    // Copied because a value inside the element's data need not be aligned for its type.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// T is the stored type and Shown the type the format expects, such as int16_t passed as int for
// "%d".
template <typename T, typename Shown>
void Append(const CDicomTag& tag, const char16_t* format, std::vector<CString>& items)
{
    const unsigned char* data = tag.GetData();
    if (!data || tag.IsUndefinedLength()) return;
    // Whole values only: 7 bytes of US give 3 items.
    const unsigned count = tag.GetDataSize() / sizeof(T);
    items.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        CString s;
        s.Format(format, Shown(Load<T>(data + size_t(i) * sizeof(T))));
        items.push_back(s);
    }
}
} // namespace

bool NumberList::Items(const CDicomTag& tag, CString& title, std::vector<CString>& items)
{
    // Cleared even when the VR is refused, whereas the title is then left as it was.
    items.clear();
    const CStringA vr = HeaderRowEngine::DisplayVR(tag);
    if (vr == "SS")
        title = u"Signed Short", Append<int16_t, int>(tag, u"%d", items);
    else if (vr == "US")
        title = u"Unsigned Short", Append<uint16_t, int>(tag, u"%d", items);
    else if (vr == "SL")
        title = u"Signed Long", Append<int32_t, int>(tag, u"%d", items);
    else if (vr == "UL")
        title = u"Unsigned Long", Append<uint32_t, unsigned>(tag, u"%u", items);
    else if (vr == "FL" || vr == "OF")
        title = u"Floating Point Single", Append<float, double>(tag, u"%f", items);
    else if (vr == "FD")
        title = u"Floating Point Double", Append<double, double>(tag, u"%f", items);
    else if (vr == "IS" || vr == "DS")
    {
        title = vr == "IS" ? u"Integer String" : u"Decimal String";
        CString text(tag.DataToCString("ISO_IR 100"));
        text.Trim();
        int slash;
        while ((slash = text.Find(u'\\')) >= 0)
        {
            items.push_back(text.Left(slash));
            text = text.Mid(slash + 1);
        }
        // "10\\20" gives an empty item between the two numbers, but nothing is added after a final
        // backslash.
        if (!text.IsEmpty()) items.push_back(text);
    }
    else
        return false;
    return true;
}
