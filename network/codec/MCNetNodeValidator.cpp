#include "MCNetNodeValidator.h"

#include "MCNetUtilities.h"

bool MCNetNodeValidator::IsValidAETitle(const CStringA& title)
{
    for (int i = 0; i < title.GetLength(); ++i)
    {
        const unsigned char c = (unsigned char)title[i];
        if (c < 0x20 || c == 0x7F) return false;
    }
    return MCNetUtilities::IsValidAETitle(title);
}

bool MCNetNodeValidator::IsValidHost(const CStringA& host)
{
    const int length = host.GetLength();
    int parts = 0;
    int i = 0;
    while (true)
    {
        const int start = i;
        int value = 0;
        while (i < length && host[i] >= '0' && host[i] <= '9' && i - start < 3)
            value = value * 10 + (host[i++] - '0');
        const int digits = i - start;
        if (digits == 0 || value > 255 || (digits > 1 && host[start] == '0')) return false;
        ++parts;
        if (i == length) return parts == 4;
        if (host[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool MCNetNodeValidator::IsValidPort(long long port)
{
    return port >= 1 && port <= 65535;
}
