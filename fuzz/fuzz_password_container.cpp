// Feeds arbitrary bytes to the password container's reader with a fixed password, as every opener of
// protected files and DICOMDIRs does, and parses what decrypts as a data set. The seeds are containers
// our writer made under that password (and one under another), sealed again by seeds/fuzz_password_container.sh
// for the fuzz build's one-round key derivation, so that the target runs thousands of inputs a second.
#include "CDicomHeader.h"
#include "PasswordContainer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const char* const kPassword = "fuzz";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    unsigned char* plain = nullptr;
    unsigned long plainSize = 0;
    const unsigned int result =
        DecryptFile(bytes.data(), (unsigned long)bytes.size(), kPassword, plain, plainSize);
    // Callers test the out-values alone: a failure leaves nothing, a success the ciphertext's length.
    if (result == 0)
    {
        if (plain || plainSize) std::abort();
        return 0;
    }
    if (!plain || plainSize != result || plainSize != size - kContainerOverhead) std::abort();
    if (!IsPasswordContainer(data, (unsigned long)size)) std::abort();
    {
        CDicomHeader header;
        header.ReadFile(plain, plainSize);
    }
    FreeDecryptedBuffer(plain, plainSize);
    if (plain) std::abort();
    // The DICOMDIR reader decrypts the same bytes from a file and parses them.
    if (FILE* file = fmemopen(bytes.data(), bytes.size(), "rb"))
    {
        CDicomHeader dir;
        dir.ReadDICOMDIR(file, CStringA(kPassword));
        std::fclose(file);
    }
    return 0;
}
