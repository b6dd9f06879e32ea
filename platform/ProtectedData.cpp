/*
 * Encrypts short secrets into prefixed Base64 text and opens them again with AES-256-GCM.
 * ProtectSecret fetches or creates the machine key, fills a blob laid out as nonce, ciphertext and
 * tag, and encodes it; UnprotectSecret takes the same layout apart and returns the text only after
 * the tag has matched. The key is read from its file again for each operation. Failures are thrown
 * as CProtectedDataException through Fail.
 */
#include "platform/ProtectedData.h"

#include "platform/FileCalls.h"
#include "platform/Registry.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Sizes in bytes. Nonce and tag add 28 to a secret: one of 10 bytes gives a blob of 38, which is
// 52 Base64 characters. Changing a size or the prefix makes existing protected forms unreadable.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr const char* kPrefix = "protected:v1:";

using Bytes = std::vector<unsigned char>;

[[noreturn]] void Fail(const std::string& text) {
    throw CProtectedDataException(text);
}

// Closes the descriptor on each way out, including an exception from Fail. A negative fd, from a
// failed open, is left alone.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            close(fd);
    }
};

// Reads the key from an open file after checking that only this user can
// reach it.
Bytes ReadKey(int fd) {
    // fstat looks at the file already opened, so the checks and the reads below concern the same
    // file even if the path is replaced meanwhile.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        Fail("The machine key file cannot be read");
    // The mask 077 covers the group and other bits: mode 0600 passes, 0640 leaves 040 and is
    // refused.
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0)
        Fail("The machine key file can be read by other users");
    Bytes key(kKeySize);
    std::size_t got = 0;
    while (got < key.size()) {
        ssize_t n = read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file before 32 bytes also lands here, so a short key is not used.
        if (n <= 0)
            Fail("The machine key file is damaged");
        got += static_cast<std::size_t>(n);
    }
    return key;
}

// Makes the key whole beside its place and links it in only then, so the key
// file appears whole or not at all: a process that dies while writing it
// leaves at most a stray "<path>.<pid>.new", never a short key. Empty when
// another process linked its key first (that one is read) or none can be made.
Bytes CreateKey(const std::string& path) {
    FileCalls::MakeFolder(FileCalls::ParentFolder(path), 0700);
    const std::string draft = path + "." + std::to_string(getpid()) + ".new";
    // A draft left by an earlier process with the same pid would make the O_EXCL open fail.
    FileCalls::Remove(draft);
    FdCloser file{FileCalls::Open(draft, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600)};
    if (file.fd < 0)
        return {};
    Bytes key(kKeySize);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        FileCalls::Remove(draft);
        Fail("No random key could be made");
    }
    const bool written = FileCalls::WriteAll(file.fd, key.data(), key.size()) && FileCalls::Sync(file.fd) == 0;
    // link() never replaces: of two processes making the key at once, one wins.
    const bool linked = written && FileCalls::Link(draft, path) == 0;
    // Kept before Remove can overwrite errno; EEXIST below tells a lost race from a real failure.
    const int linkError = errno;
    FileCalls::Remove(draft);
    if (!linked) {
        if (written && linkError == EEXIST)
            return {};
        Fail("The machine key file cannot be written");
    }
    FileCalls::SyncParentFolder(path);
    return key;
}

// A key file left empty by a program that died making it, before keys were
// made whole first: nothing can have been protected under an empty key.
void RemoveEmptyKey(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        FileCalls::Remove(path);
}

// With create false a missing key is an error, since a new key could not open an existing form.
Bytes MachineKey(bool create) {
    const std::string path = MachineKeyPath();
    if (create)
        RemoveEmptyKey(path);
    // The second pass serves the process that lost the race: CreateKey returned empty, and the
    // winner's file can now be read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FdCloser file{open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
        if (file.fd >= 0)
            return ReadKey(file.fd);
        if (errno != ENOENT || !create)
            Fail("The machine key file cannot be read");
        Bytes key = CreateKey(path);
        if (!key.empty())
            return key;
    }
    Fail("The machine key file cannot be made");
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

std::string Base64(const Bytes& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends; resize drops it.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

bool FromBase64(const std::string& text, Bytes& bytes) {
    if (text.size() % 4 != 0)
        return false;
    bytes.assign(text.size() / 4 * 3 + 1, 0);
    int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts padding as decoded zero bytes: 52 characters with one '=' give 39, of
    // which 38 are data.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() > 1 && text[text.size() - 2] == '=' ? 2 : 1;
    bytes.resize(static_cast<std::size_t>(n) - padding);
    return true;
}

}  // namespace

std::string MachineKeyPath() {
    return RegistryRootFolder() + "/machine.key";
}

bool IsProtectedSecret(const std::string& text) {
    return text.rfind(kPrefix, 0) == 0;
}

std::string ProtectSecret(const std::string& secret, const std::string& purpose) {
    const Bytes key = MachineKey(true);
    Bytes blob(kNonceSize + secret.size() + kTagSize);
    // GCM must not see the same nonce twice under one key, so each call draws a new one. The same
    // secret therefore gives different text from call to call.
    if (RAND_bytes(blob.data(), kNonceSize) != 1)
        Fail("No random nonce could be made");
    Cipher ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    // The order matters: cipher, nonce length, then key and nonce. The update with a null output
    // feeds purpose in as authenticated data; it is not stored, so UnprotectSecret must be given
    // the same purpose. The tag can be fetched only after the final step.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), blob.data()) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(purpose.data()),
                                static_cast<int>(purpose.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), blob.data() + kNonceSize, &n,
                                reinterpret_cast<const unsigned char*>(secret.data()), static_cast<int>(secret.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), blob.data() + kNonceSize + n, &n) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, blob.data() + kNonceSize + secret.size()) == 1;
    if (!ok)
        Fail("The secret could not be protected");
    return kPrefix + Base64(blob);
}

std::string UnprotectSecret(const std::string& protectedForm, const std::string& purpose) {
    Bytes blob;
    // The length check keeps the subtraction below from wrapping; exactly 28 bytes is an empty
    // secret.
    if (!IsProtectedSecret(protectedForm) || !FromBase64(protectedForm.substr(std::string(kPrefix).size()), blob) ||
        blob.size() < kNonceSize + kTagSize)
        Fail("The protected secret is damaged");
    const Bytes key = MachineKey(false);
    const std::size_t length = blob.size() - kNonceSize - kTagSize;
    std::string secret(length, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    Bytes tag(blob.end() - kTagSize, blob.end());
    // The decrypted text is unverified until EVP_DecryptFinal_ex compares the tag, so the tag is
    // set before that call and secret is not returned unless the whole chain succeeds.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), blob.data()) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(purpose.data()),
                                static_cast<int>(purpose.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &n, blob.data() + kNonceSize,
                                static_cast<int>(length)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()) + n, &n) == 1;
    if (!ok)
        Fail("The protected secret is damaged or was made on another machine");
    return secret;
}
