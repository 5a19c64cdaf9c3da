/*
 * Collects the non-empty byte runs of an element, adds up their sizes and joins them in a single
 * malloc block that passes to the caller.
 */
#include "TagValueCopy.h"

#include "CDicomTag.h"

#include <cstdlib>
#include <cstring>
#include <vector>

unsigned char* TagValueCopy::Copy(const CDicomTag& tag, uint64_t& size)
{
    // Cleared first, so that both null returns leave size at 0; it is set again only once the
    // block is filled.
    size = 0;
    std::vector<std::pair<const unsigned char*, uint64_t>> parts;
    uint64_t total = 0;
    if (!tag.IsUndefinedLength())
    {
        if (tag.GetData() && tag.GetDataSize()) parts.emplace_back(tag.GetData(), tag.GetDataSize());
    }
    else
    {
        for (const CDicomTag* fragment : tag.GetSQSubTag())
            if (fragment && fragment->GetData() && fragment->GetDataSize() && !fragment->IsUndefinedLength())
                parts.emplace_back(fragment->GetData(), fragment->GetDataSize());
    }
    for (const auto& part : parts)
        total += part.second;
    // Stops before malloc(0), whose result may be null or not.
    if (total == 0) return nullptr;
    auto* buffer = static_cast<unsigned char*>(std::malloc(total));
    if (!buffer) return nullptr;
    uint64_t at = 0;
    for (const auto& part : parts)
    {
        std::memcpy(buffer + at, part.first, part.second);
        at += part.second;
    }
    size = total;
    return buffer;
}
