#include "IconvConverter.h"

#include <cerrno>
#include <iconv.h>
#include <map>
#include <utility>

namespace
{
const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

// Opening a converter loads gconv modules; keep them per thread since an iconv_t is not thread-safe.
class ConverterCache
{
  public:
    ~ConverterCache()
    {
        for (auto& entry : m_converters)
            if (entry.second != kInvalid) iconv_close(entry.second);
    }

    iconv_t Get(const char* from, const char* to)
    {
        auto key = std::make_pair(std::string(from), std::string(to));
        auto it = m_converters.find(key);
        if (it == m_converters.end()) it = m_converters.emplace(std::move(key), iconv_open(to, from)).first;
        return it->second;
    }

  private:
    std::map<std::pair<std::string, std::string>, iconv_t> m_converters;
};

thread_local ConverterCache t_cache;
} // namespace

bool IconvConverter::Convert(const char* fromEncoding, const char* toEncoding, std::string_view input,
                             std::string& output)
{
    if (!fromEncoding || !toEncoding) return false;
    iconv_t cd = t_cache.Get(fromEncoding, toEncoding);
    if (cd == kInvalid) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state

    std::string result(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t used = 0;
    for (bool flushing = false;;)
    {
        char* out = result.data() + used;
        size_t outLeft = result.size() - used;
        size_t rc =
            flushing ? iconv(cd, nullptr, nullptr, &out, &outLeft) : iconv(cd, &in, &inLeft, &out, &outLeft);
        used = result.size() - outLeft;
        if (rc != static_cast<size_t>(-1))
        {
            if (flushing) break;
            flushing = true; // stateful encodings may still owe a return to their initial state
            continue;
        }
        if (errno != E2BIG) return false; // EILSEQ: not convertible; EINVAL: truncated sequence at the end
        result.resize(result.size() * 2);
    }
    result.resize(used);
    output += result;
    return true;
}
