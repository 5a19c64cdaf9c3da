// The password-protected container of DICOM files and DICOMDIRs: an AES-256-GCM
// encryption of the whole plain file under a key derived from the user's password.
//
// Layout (little endian): "KDCMENC\0", version 01 01 01 00, 16-byte salt,
// 16-byte IV, 64-bit plain length n, n bytes of ciphertext, 16-byte tag.
#pragma once

#include <cstddef>

constexpr unsigned long kContainerOverhead = 68;
constexpr unsigned char kContainerMagic[8] = {'K', 'D', 'C', 'M', 'E', 'N', 'C', 0};

// True when the bytes start with the container's magic (with its zero byte).
bool IsPasswordContainer(const unsigned char* data, unsigned long size);

// True when the file at the path starts with the whole 8-byte magic, zero byte and all: the loaders'
// test of whether a file is protected (one too short to decrypt then fails its decryption).
bool IsPasswordContainerFile(const char* path);

// File forms. The output may be the input's path; it is replaced only once the
// whole container (or plain file) has been written.
bool EncryptFile(const char* input, const char* output, const char* password);
bool DecryptFile(const char* input, const char* output, const char* password);

// Memory forms. On success `out` is a new malloc'ed buffer of `outSize` bytes
// and the result is its length; on failure the result is 0, `out` null and
// `outSize` 0. Release decrypted data with FreeDecryptedBuffer so that the
// plain bytes do not linger in freed memory.
unsigned int EncryptFile(unsigned char* data, unsigned long size, const char* password, unsigned char*& out,
                         unsigned long& outSize);
unsigned int DecryptFile(unsigned char* data, unsigned long size, const char* password, unsigned char*& out,
                         unsigned long& outSize);

// Wipes and frees a buffer that DecryptFile handed out; the pointer becomes null.
void FreeDecryptedBuffer(unsigned char*& data, unsigned long size);

// Key derivation and cipher steps (PBKDF2-HMAC-SHA256 with 100,000 rounds; AES-256-GCM
// with a 16-byte IV and tag). Results: nonzero on success for derive_key; the byte
// count or -1 for the cipher steps.
int derive_key(const char* password, const unsigned char* salt, unsigned char* key);
int aes_gcm_encrypt(const unsigned char* plain, int length, const unsigned char* key, const unsigned char* iv,
                    unsigned char* cipher, unsigned char* tag);
int aes_gcm_decrypt(const unsigned char* cipher, int length, const unsigned char* key,
                    const unsigned char* iv, const unsigned char* tag, unsigned char* plain);
