// Identifiers with nested sequences against pydicom in all three encodings.
#include "MCNetCFindSCU.h"
#include "NetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Tag, VR and value of every element, items included, as one text.
std::string Canon(const std::vector<MCNetField>& fields, int depth);

// Calls Canon for the elements of each item, and Canon calls back here, so nesting of any depth
// ends up as text indented by two spaces a level.
std::string CanonField(const MCNetField& f, int depth)
{
    char head[64];
    snprintf(head, sizeof head, "%*s(%04X,%04X) %s ", depth * 2, "", f.GetGroup(), f.GetElement(), f.GetVR());
    std::string s = head;
    if (f.IsContainer())
    {
        // The item count is written out because an empty item adds no lines of its own and would
        // otherwise be lost from the comparison.
        s += "items " + std::to_string(f.GetItems().size()) + "\n";
        for (const MCNetField& item : f.GetItems())
            s += Canon(item.GetItems(), depth + 1);
        return s;
    }
    // Built from pointer and size, so padding and embedded NULs stay in the text and count in the
    // comparison. An element without data gives "[]".
    std::string v(reinterpret_cast<const char*>(f.GetData() ? f.GetData() : (const unsigned char*)""), f.GetData() ? f.GetDataSize() : 0);
    return s + "[" + v + "]\n";
}

std::string Canon(const std::vector<MCNetField>& fields, int depth)
{
    std::string s;
    for (const MCNetField& f : fields)
        s += CanonField(f, depth);
    return s;
}

// Entry point for a whole data set: its elements start at depth 0.
std::string Canon(const MCNetFieldArray& a)
{
    std::string s;
    for (unsigned long i = 0; i < a.GetFieldCount(); ++i)
        s += CanonField(*a.GetField(i), 0);
    return s;
}
} // namespace

TEST(PydicomRoundTrip, WorklistIdentifierInAllEncodings)
{
    const std::string dir = nettest::MakeTempDir();
    MCNetFieldArray keys;
    MCNetField name;
    name.AddText(0x0010, 0x0010, "Doe^Jane");
    keys.Insert(name);
    // The code selects the encoding in our codec, the form tells the script the same thing.
    const struct
    {
        unsigned char code;
        const char* form;
    } forms[] = {{0, "implicit"}, {1, "explicit"}, {2, "big"}};
    for (const auto& form : forms)
    {
        MCNetCFindSCU scu(0);
        MCNetFieldArray identifier;
        // identifier receives the tree that was encoded. It is the reference for the comparison at
        // the end, since it also holds what the builder added to the caller's keys.
        std::unique_ptr<MCNetData> data(
            scu.CreateCFindRQData(keys, "MR", "STATION1", "20260102", form.code, "WORKLIST", identifier));
        nettest::WriteFileBytes(dir + "/in.raw", std::string((const char*)data->GetData(), data->GetDataSize()));
        std::string printed;
        ASSERT_EQ(nettest::Run({"/usr/bin/python3", std::string(QM_NET_FIXTURE_DIR) + "/pydicom_roundtrip.py",
                                dir + "/in.raw", dir + "/out.raw", form.form},
                               &printed, 60),
                  0)
            << form.form;
        // pydicom sees the nested values where we put them.
        EXPECT_NE(printed.find("(0040, 0001) AE 'STATION1'"), std::string::npos) << printed;
        EXPECT_NE(printed.find("(0010, 2296) SQ 1"), std::string::npos) << printed;
        EXPECT_NE(printed.find("(0010, 0010) PN 'Doe^Jane'"), std::string::npos);
        // What pydicom writes decodes to the same tree.
        const std::string back = nettest::ReadFileBytes(dir + "/out.raw");
        MCNetFieldArray decoded;
        // Decoding needs the same code as encoding: the raw data set has no header that names its
        // transfer syntax.
        ASSERT_TRUE(decoded.FillFromBuffer(form.code, (const unsigned char*)back.data(), back.size())) << form.form;
        // Comparing texts rather than field objects makes a failure print both trees.
        EXPECT_EQ(Canon(decoded), Canon(identifier)) << form.form;
    }
    nettest::RemoveTree(dir);
}
