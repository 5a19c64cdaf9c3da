/*
 * Seals bytes under a password with AES-256-GCM from OpenSSL and opens them again, from files or
 * from memory. Both forms meet in Encrypt and Decrypt, which obtain salt and IV, derive the key
 * and run the cipher step; the file forms put ReadWhole before that and WriteWholeReplacing after
 * it. Plain data read or decrypted here and derived keys sit in owners that wipe themselves, until
 * a memory form hands its result to the caller. The inner functions report failure as a
 * SecretBuffer whose Data() is null.
 */
#include "PasswordContainer.h"

#include "ByteReader.h"
#include "FolderCopy.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// These sizes are part of the stored format: changing one makes existing containers unreadable,
// and kContainerOverhead has to change with them.
constexpr int kSaltSize = 16;
constexpr int kIvSize = 16;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// The fuzz build alone derives keys in one round, so that its target runs thousands of inputs a second;
// its seeds are sealed again to match (fuzz/seeds/password_containers.py).
constexpr int kIterations = 1;
#else
// The count is not stored in the container, so sealing and opening must use the same one; another
// count derives another key.
constexpr int kIterations = 100000;
#endif
// Each offset is the sum of the fields before it: 8 magic + 4 version = 12, + 16 salt = 28, + 16
// IV = 44, + 8 length = 52. The tag follows the ciphertext, which makes the overhead 52 + 16 = 68.
constexpr size_t kSaltAt = 12, kIvAt = 28, kLengthAt = 44, kCipherAt = 52;
constexpr unsigned char kVersion[4] = {1, 1, 1, 0};

// A malloc'ed area that is wiped before it is released: plain data never
// lingers in freed memory.
class SecretBuffer
{
  public:
    SecretBuffer() = default;
    // malloc(0) may return null, so at least one byte is requested: a null Data() then always
    // means that there is no area, while a buffer of size 0 can still be valid.
    explicit SecretBuffer(size_t size)
        : m_data(static_cast<unsigned char*>(std::malloc(size ? size : 1))), m_size(m_data ? size : 0)
    {
    }
    // The source is left empty, so just one object wipes and frees the area.
    SecretBuffer(SecretBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
    {
    }
    SecretBuffer& operator=(SecretBuffer&& other) noexcept
    {
        // Without this test a move onto itself would free the area it is meant to keep.
        if (this != &other)
        {
            Reset();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~SecretBuffer() { Reset(); }
    void Reset()
    {
        if (m_data)
        {
            // A plain memset just before free may be optimised away; OPENSSL_cleanse is not.
            OPENSSL_cleanse(m_data, m_size);
            std::free(m_data);
        }
        m_data = nullptr;
        m_size = 0;
    }
    // Hands the area over; the receiver is now the one to wipe it.
    unsigned char* Release()
    {
        m_size = 0;
        return std::exchange(m_data, nullptr);
    }
    unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

  private:
    // Must stay declared before m_size, whose initializer in the sizing constructor reads it.
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

// A derived key, wiped on every way out of its scope.
struct Key
{
    unsigned char bytes[kKeySize] = {};
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

struct CipherCtxDeleter
{
    // Lets the cipher steps return early at any failure without leaking the context.
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Reads a whole, non-empty file. The buffer is wiped when released since it may hold plain data.
bool ReadWhole(const char* path, SecretBuffer& out)
{
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        // ftell gives -1 on failure and 0 for an empty file; the test below refuses both.
        const long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0)
        {
            SecretBuffer buffer(static_cast<size_t>(size));
            if (buffer.Data() && std::fread(buffer.Data(), 1, buffer.Size(), f) == buffer.Size())
            {
                // The caller's buffer changes only after a complete read; a short read leaves it
                // as it was.
                out = std::move(buffer);
                ok = true;
            }
        }
    }
    std::fclose(f);
    return ok;
}

// Writes a whole file through a temporary file in the same folder that is then
// renamed over the target, so a failed write never loses an existing file
// (the output may be the input's own path). A replaced file keeps its
// permissions; a new one honours the umask.
bool WriteWholeReplacing(const char* path, const unsigned char* data, size_t size)
{
    if (!path || !*path) return false;
    std::string temp;
    // The temporary file has to be a sibling because rename cannot cross file systems.
    const int fd = CreateSiblingTemp(path, temp);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < size)
    {
        // write may take fewer bytes than asked, so the loop goes on from done. An interrupted
        // call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    // The calls stand left of "&& ok" so that they run even after a failed write; otherwise the
    // descriptor would leak. Syncing before the rename puts the data on disk before the target
    // name refers to it.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

// Builds a container from plain bytes; an empty buffer on failure.
SecretBuffer Encrypt(const unsigned char* plain, size_t size, const char* password)
{
    // The cipher steps count in signed 32-bit integers.
    if (!plain || size == 0 || !password || size > static_cast<size_t>(INT_MAX) - kContainerOverhead)
        return {};
    // Salt and IV are drawn anew for each container, so the same file and password give different
    // bytes each time. GCM must not use one key and IV pair for two messages.
    unsigned char salt[kSaltSize], iv[kIvSize], tag[kTagSize];
    if (RAND_bytes(salt, sizeof salt) != 1 || RAND_bytes(iv, sizeof iv) != 1) return {};
    Key key;
    if (!derive_key(password, salt, key.bytes)) return {};
    SecretBuffer container(size + kContainerOverhead);
    if (!container.Data()) return {};
    unsigned char* p = container.Data();
    // The ciphertext is written straight into its place in the container. GCM does not pad, so the
    // count must equal the plain size.
    const int count = aes_gcm_encrypt(plain, static_cast<int>(size), key.bytes, iv, p + kCipherAt, tag);
    if (count <= 0 || static_cast<size_t>(count) != size) return {};
    std::memcpy(p, kContainerMagic, sizeof kContainerMagic);
    std::memcpy(p + 8, kVersion, sizeof kVersion);
    std::memcpy(p + kSaltAt, salt, sizeof salt);
    std::memcpy(p + kIvAt, iv, sizeof iv);
    // Widened to 64 bits so that shifts up to 56 are defined; the loop stores the lowest byte
    // first on any host. A size of 1000 (0x3E8) is stored as E8 03 and six zero bytes.
    const uint64_t n = size;
    for (int i = 0; i < 8; ++i)
        p[kLengthAt + i] = static_cast<unsigned char>(n >> (8 * i));
    std::memcpy(p + kCipherAt + size, tag, sizeof tag);
    return container;
}

// Opens a container; an empty buffer on any failure (wrong password, damaged data, too short).
SecretBuffer Decrypt(const unsigned char* data, size_t size, const char* password)
{
    // IsPasswordContainer also checks the minimum size, so the subtraction of the overhead below
    // cannot wrap.
    if (!data || !password || !IsPasswordContainer(data, size)) return {};
    ByteReader reader(data, size);
    std::span<const unsigned char> salt, iv, cipher, tag;
    // The ciphertext size follows from the total, 1068 bytes giving 1000; the stored length is
    // passed over by Skip(8).
    const size_t cipherSize = size - kContainerOverhead;
    if (cipherSize > static_cast<size_t>(INT_MAX) || !reader.Seek(kSaltAt) ||
        !reader.ReadSpan(kSaltSize, salt) || !reader.ReadSpan(kIvSize, iv) || !reader.Skip(8) ||
        !reader.ReadSpan(cipherSize, cipher) || !reader.ReadSpan(kTagSize, tag))
        return {};
    Key key;
    if (!derive_key(password, salt.data(), key.bytes)) return {};
    // For a container of exactly 68 bytes this is a non-null buffer of size 0, which is why the
    // callers test the size as well.
    SecretBuffer plain(cipherSize);
    if (!plain.Data()) return {};
    const int count = aes_gcm_decrypt(cipher.data(), static_cast<int>(cipherSize), key.bytes, iv.data(),
                                      tag.data(), plain.Data());
    if (count < 0 || static_cast<size_t>(count) != cipherSize)
        return {}; // the partly decrypted bytes are wiped with the buffer
    return plain;
}
} // namespace

bool IsPasswordContainer(const unsigned char* data, unsigned long size)
{
    return data && size >= kContainerOverhead &&
           std::memcmp(data, kContainerMagic, sizeof kContainerMagic) == 0;
}

bool IsPasswordContainerFile(const char* path)
{
    FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream) return false;
    unsigned char start[sizeof kContainerMagic] = {};
    // Only the magic is read, so the test stays cheap for large files. A file that cannot be
    // opened gives the same false as an unprotected one.
    const size_t got = std::fread(start, 1, sizeof start, stream);
    std::fclose(stream);
    return got == sizeof start && std::memcmp(start, kContainerMagic, sizeof start) == 0;
}

// Takes the password as the bytes up to its terminating zero, so the same characters in another
// encoding give another key. salt must hold kSaltSize bytes and key have room for kKeySize.
int derive_key(const char* password, const unsigned char* salt, unsigned char* key)
{
    if (!password || !salt || !key) return 0;
    return PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt, kSaltSize, kIterations,
                             EVP_sha256(), kKeySize, key);
}

// The order of the calls matters: the cipher is chosen first without a key, then the IV length is
// set, as GCM expects 12 bytes by default, and only then are key and IV given. The tag exists only
// after the final step. cipher needs room for length bytes.
int aes_gcm_encrypt(const unsigned char* plain, int length, const unsigned char* key, const unsigned char* iv,
                    unsigned char* cipher, unsigned char* tag)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return -1;
    int written = 0, finalWritten = 0;
    if (length < 0 || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &written, plain, length) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + written, &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1)
        return -1;
    return written + finalWritten;
}

// The tag has to be set before the final step, which compares it and fails on a wrong key or
// altered data. By then plain already holds unverified output, so the caller must discard it when
// the result is -1.
int aes_gcm_decrypt(const unsigned char* cipher, int length, const unsigned char* key,
                    const unsigned char* iv, const unsigned char* tag, unsigned char* plain)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return -1;
    int written = 0, finalWritten = 0;
    unsigned char expected[kTagSize];
    std::memcpy(expected, tag, kTagSize); // the ctrl call takes a non-const pointer
    if (length < 0 || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain, &written, cipher, length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, expected) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), plain + written, &finalWritten) != 1)
        return -1;
    return written + finalWritten;
}

bool EncryptFile(const char* input, const char* output, const char* password)
{
    SecretBuffer plain;
    if (!ReadWhole(input, plain)) return false;
    SecretBuffer container = Encrypt(plain.Data(), plain.Size(), password);
    // The plain bytes are no longer needed once sealed, so they are wiped before the slower file
    // write.
    plain.Reset();
    return container.Data() && WriteWholeReplacing(output, container.Data(), container.Size());
}

bool DecryptFile(const char* input, const char* output, const char* password)
{
    SecretBuffer container;
    if (!ReadWhole(input, container)) return false;
    SecretBuffer plain = Decrypt(container.Data(), container.Size(), password);
    return plain.Data() && plain.Size() > 0 && WriteWholeReplacing(output, plain.Data(), plain.Size());
}

unsigned int EncryptFile(unsigned char* data, unsigned long size, const char* password, unsigned char*& out,
                         unsigned long& outSize)
{
    out = nullptr;
    outSize = 0;
    SecretBuffer container = Encrypt(data, size, password);
    if (!container.Data()) return 0;
    // The size must be read before Release, which sets it to 0.
    outSize = container.Size();
    out = container.Release();
    // The cast loses nothing: Encrypt keeps the whole container within INT_MAX bytes.
    return static_cast<unsigned int>(outSize);
}

unsigned int DecryptFile(unsigned char* data, unsigned long size, const char* password, unsigned char*& out,
                         unsigned long& outSize)
{
    out = nullptr;
    outSize = 0;
    SecretBuffer plain = Decrypt(data, size, password);
    // An empty container decrypts to nothing, which every caller treats as failure.
    if (!plain.Data() || plain.Size() == 0) return 0;
    outSize = plain.Size();
    out = plain.Release();
    return static_cast<unsigned int>(outSize);
}

// size must be the outSize that came with the buffer, as it sets how many bytes are wiped. A
// second call with the same pointer variable does nothing.
void FreeDecryptedBuffer(unsigned char*& data, unsigned long size)
{
    if (!data) return;
    OPENSSL_cleanse(data, size);
    std::free(data);
    data = nullptr;
}
