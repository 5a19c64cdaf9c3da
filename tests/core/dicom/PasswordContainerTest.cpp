/*
 * Exercises password encryption and decryption of byte data in both their file and memory forms,
 * using real temporary files and a separate Python implementation as the reference. SampleBytes
 * supplies repeatable plain text, and DecryptInMemory folds a memory decryption into one string
 * that tests can compare, with a marker text for refusal. The tests cover the exact byte layout,
 * the refusal of wrong passwords and damaged containers, and the edge cases of empty input, an
 * empty password and output onto the input path.
 */
#include "PasswordContainer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace
{
// An independent implementation of the container with python3-cryptography:
// "dec <container> <password> <plain-out>" or "enc <plain> <password> <container-out>".
const char* const kPeerScript = R"PY(
import struct, sys
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
import os

def key(password, salt):
    return PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=100000).derive(password)

mode, src, password, dst = sys.argv[1], sys.argv[2], sys.argv[3].encode(), sys.argv[4]
data = open(src, 'rb').read()
if mode == 'dec':
    assert data[:8] == b'KDCMENC\0' and data[8:12] == b'\x01\x01\x01\x00'
    salt, iv = data[12:28], data[28:44]
    (n,) = struct.unpack('<Q', data[44:52])
    assert n == len(data) - 68
    plain = AESGCM(key(password, salt)).decrypt(iv, data[52:], None)
    open(dst, 'wb').write(plain)
else:
    salt, iv = os.urandom(16), os.urandom(16)
    sealed = AESGCM(key(password, salt)).encrypt(iv, data, None)
    out = b'KDCMENC\0' + b'\x01\x01\x01\x00' + salt + iv + struct.pack('<Q', len(data)) + sealed
    open(dst, 'wb').write(out)
)PY";

std::string SampleBytes(size_t n)
{
    // The multiplier 131 is odd, so the low byte runs through all 256 values before repeating (7,
    // 138, 13, ...). Samples of 256 bytes or more therefore contain zero bytes, which would expose
    // code that treats the data as a C string.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return s;
}

std::string DecryptInMemory(const std::string& container, const char* password)
{
    // Both outputs start with junk values, so the checks below prove that a refused call resets
    // them itself rather than leaving them as they were.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned long outSize = 99;
    // The call takes a non-const pointer, so it works on a copy and the caller's container can be
    // used again.
    std::string c = container;
    const unsigned int n =
        DecryptFile(reinterpret_cast<unsigned char*>(c.data()), c.size(), password, out, outSize);
    if (!out)
    {
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(outSize, 0u);
        return "<failed>";
    }
    EXPECT_EQ(n, outSize);
    std::string plain(reinterpret_cast<char*>(out), outSize);
    // The buffer goes back through its own release function, which takes the pointer by reference
    // and must leave it null.
    FreeDecryptedBuffer(out, outSize);
    EXPECT_EQ(out, nullptr);
    return plain;
}
} // namespace

TEST(PasswordContainer, InteroperatesWithAnIndependentImplementation)
{
    TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.File("peer.py"), kPeerScript));
    const std::string plain = SampleBytes(5000);
    ASSERT_TRUE(WriteWholeFile(dir.File("plain.dcm"), plain));

    // Ours to theirs (with a non-ASCII UTF-8 password).
    const char* password = "p\xC3\xA4ss w\xC3\xB6rd";
    ASSERT_TRUE(EncryptFile(dir.File("plain.dcm").c_str(), dir.File("ours.enc").c_str(), password));
    const std::string ours = ReadWholeFile(dir.File("ours.enc"));
    // The fixed overhead is 8 magic + 4 version + 16 salt + 16 IV + 8 length + 16 tag = 68 bytes,
    // and GCM adds no padding, so 5000 bytes become 5068.
    EXPECT_EQ(ours.size(), plain.size() + 68);
    // The peer exits with an error if the magic, version, stored length or tag is wrong, so exit
    // code 0 already vouches for the whole layout.
    auto r = testsupport::Run({testsupport::kPython, dir.File("peer.py"), "dec", dir.File("ours.enc"),
                               password, dir.File("back.dcm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadWholeFile(dir.File("back.dcm")), plain);

    // Theirs to ours, through both the file and the memory forms.
    r = testsupport::Run({testsupport::kPython, dir.File("peer.py"), "enc", dir.File("plain.dcm"), password,
                          dir.File("theirs.enc")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string theirs = ReadWholeFile(dir.File("theirs.enc"));
    EXPECT_EQ(DecryptInMemory(theirs, password), plain);
    ASSERT_TRUE(DecryptFile(dir.File("theirs.enc").c_str(), dir.File("plain2.dcm").c_str(), password));
    EXPECT_EQ(ReadWholeFile(dir.File("plain2.dcm")), plain);
}

TEST(PasswordContainer, WrongPasswordOrAnyChangedSealedByteFailsCleanly)
{
    std::string plain = SampleBytes(300);
    unsigned char* container = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(
        EncryptFile(reinterpret_cast<unsigned char*>(plain.data()), plain.size(), "secret", container, size),
        plain.size() + 68);
    const std::string sealed(reinterpret_cast<char*>(container), size);
    // A container made in memory is released with std::free, unlike a decrypted buffer.
    std::free(container);

    EXPECT_EQ(DecryptInMemory(sealed, "secret"), plain);
    EXPECT_EQ(DecryptInMemory(sealed, "Secret"), "<failed>");
    EXPECT_EQ(DecryptInMemory(sealed, ""), "<failed>");
    // Salt, IV, ciphertext and tag are all bound by the tag; version and stored length are not read.
    struct Case
    {
        size_t offset;
        bool fails;
    } cases[] = {{0, true},   {7, true},  {9, false},  {12, true},      {30, true},
                 {45, false}, {52, true}, {200, true}, {size - 1, true}};
    // With 300 plain bytes the container has 368: magic 0-7, version 8-11, salt 12-27, IV 28-43,
    // length 44-51, ciphertext 52-351, tag 352-367. The offsets touch each of these regions.
    for (const Case& c : cases)
    {
        std::string damaged = sealed;
        // Flipping one bit guarantees a changed byte whatever its value was; at offset 9, 0x01
        // becomes 0x41.
        damaged[c.offset] ^= 0x40;
        EXPECT_EQ(DecryptInMemory(damaged, "secret") == "<failed>", c.fails) << "offset " << c.offset;
    }
    // 67 bytes is one less than the fixed overhead, so the size must be checked before the fields
    // are used.
    EXPECT_EQ(DecryptInMemory(sealed.substr(0, 67), "secret"), "<failed>");
    EXPECT_EQ(DecryptInMemory(sealed.substr(0, size - 1), "secret"), "<failed>");
}

TEST(PasswordContainer, EmptyInputAndPasswordsAndReplacingInPlace)
{
    TempDir dir;
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned long outSize = 5;
    unsigned char byte = 0;
    EXPECT_EQ(EncryptFile(&byte, 0, "pw", out, outSize), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(outSize, 0u);

    ASSERT_TRUE(WriteWholeFile(dir.File("empty"), ""));
    EXPECT_FALSE(EncryptFile(dir.File("empty").c_str(), dir.File("empty.enc").c_str(), "pw"));
    EXPECT_TRUE(ReadWholeFile(dir.File("empty.enc")).empty());
    EXPECT_FALSE(EncryptFile(dir.File("missing").c_str(), dir.File("x.enc").c_str(), "pw"));

    // An empty password is a password; a container of an empty plain text decrypts to nothing.
    const std::string plain = SampleBytes(64);
    const std::string path = dir.File("self.dcm");
    ASSERT_TRUE(WriteWholeFile(path, plain));
    // Input and output are the same path, so the plain text must be read in before the file is
    // replaced.
    ASSERT_TRUE(EncryptFile(path.c_str(), path.c_str(), ""));
    const std::string first = ReadWholeFile(path);
    // The explicit length 12 is needed because the magic ends in a zero byte, where a plain C
    // string would stop.
    EXPECT_EQ(first.substr(0, 12), std::string("KDCMENC\0\x01\x01\x01\x00", 12));
    EXPECT_EQ(DecryptInMemory(first, ""), plain);
    EXPECT_EQ(DecryptInMemory(first, "x"), "<failed>");
    // The two files are "empty" and "self.dcm", so the refused encryptions above left no output
    // either.
    EXPECT_EQ(testsupport::ListFiles(dir.Path(), false).size(), 2u); // no temporary left behind

    // A failed decryption writes nothing.
    EXPECT_FALSE(DecryptFile(path.c_str(), dir.File("out.dcm").c_str(), "wrong"));
    EXPECT_TRUE(ReadWholeFile(dir.File("out.dcm")).empty());

    // Fresh salt and IV each time.
    std::string p = plain;
    unsigned char *a = nullptr, *b = nullptr;
    unsigned long na = 0, nb = 0;
    ASSERT_GT(EncryptFile(reinterpret_cast<unsigned char*>(p.data()), p.size(), "pw", a, na), 0u);
    ASSERT_GT(EncryptFile(reinterpret_cast<unsigned char*>(p.data()), p.size(), "pw", b, nb), 0u);
    // Bytes 12 to 43 are the salt and the IV; plain text and password are equal in both calls, so
    // a difference here comes from fresh random values.
    EXPECT_NE(std::memcmp(a + 12, b + 12, 32), 0);
    std::free(a);
    std::free(b);
}
