// The node validator against the wire rule for titles and against the C library's strict reading of
// dotted IPv4 addresses.
#include "MCNetNodeValidator.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

TEST(NodeValidator, TitlesFollowTheAssociationRule)
{
    // A title needs 1 to 16 characters besides its padding; backslash, control characters and
    // bytes beyond ASCII are refused, while lower case and inner spaces pass. Two literals are
    // split in front of CS because the C would otherwise be read as one more digit of the hex
    // escape.
    const struct
    {
        const char* title;
        bool valid;
    } cases[] = {
        {"STORESCP", true},
        {"ABCDEFGHIJKLMNOP", true},   // 16
        {"ABCDEFGHIJKLMNOPQ", false}, // 17
        {"  PACS  ", true},           // padding does not count
        {"my pacs", true},
        {"", false},
        {"                ", false},
        {"PA\\CS", false},
        {"PACS\t", false},
        {"\nPACS", false},
        {"PA\x7F" "CS", false},
        {"P\xC3\x89" "CS", false}, // outside the default repertoire
    };
    for (const auto& c : cases)
        EXPECT_EQ(MCNetNodeValidator::IsValidAETitle(c.title), c.valid) << '"' << c.title << '"';
}

TEST(NodeValidator, HostsAreWhatInetPtonReadsAsIPv4)
{
    const char* hosts[] = {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.0.0.0", "192.168.1.20",
                           "10.0.0",    "10.0.0.0.1", "256.0.0.1",   "1234.0.0.1", "01.2.3.4",
                           "1.2.3.04",  "1.2.3.",     ".1.2.3",      "1..2.3",     "1.2.3.4 ",
                           " 1.2.3.4",  "+1.2.3.4",   "-1.2.3.4",    "0x7f.0.0.1", "localhost",
                           "",          "1.2.3.4/8",  "::1",         "1.2.3.999",  "255.255.255.256"};
    for (const char* host : hosts)
    {
        in_addr address{};
        // inet_pton returns 1 for a valid address and 0 for a malformed one, so the table needs no
        // expected answers.
        const bool libc = inet_pton(AF_INET, host, &address) == 1;
        EXPECT_EQ(MCNetNodeValidator::IsValidHost(host), libc) << '"' << host << '"';
    }
    // Fixed answers, so that the test does not rest on the comparison alone.
    EXPECT_TRUE(MCNetNodeValidator::IsValidHost("127.0.0.1"));
    EXPECT_FALSE(MCNetNodeValidator::IsValidHost("10.0.0"));
}

TEST(NodeValidator, PortsAndWholeEntries)
{
    // The values must not be narrowed before the check: cut to 32 bits, 4294967297 would become 1,
    // and cut to 16 bits, 70000 would become 4464, both in range.
    for (long long port : {0LL, -1LL, 65536LL, 70000LL, 4294967297LL})
        EXPECT_FALSE(MCNetNodeValidator::IsValidPort(port)) << port;
    for (long long port : {1LL, 104LL, 11112LL, 65535LL})
        EXPECT_TRUE(MCNetNodeValidator::IsValidPort(port)) << port;

    EXPECT_TRUE(MCNetNodeValidator::IsValidNode("PACS", "10.0.0.1", 104));
    // Each call from here on spoils one argument of the valid entry above, which shows that title,
    // host and port are each checked.
    EXPECT_FALSE(MCNetNodeValidator::IsValidNode("ABCDEFGHIJKLMNOPQ", "10.0.0.1", 104));
    EXPECT_FALSE(MCNetNodeValidator::IsValidNode("PACS", "10.0.0", 104));
    EXPECT_FALSE(MCNetNodeValidator::IsValidNode("PACS", "10.0.0.1", 70000));
}
