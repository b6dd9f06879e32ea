/*
 * Creates and checks the file that holds one account name and a salted password hash. Writing
 * draws a new salt, derives a key from the password and moves the finished text into place through
 * a temporary file. Checking parses the text line by line, derives a key again with the salt and
 * iteration count found there, and compares it with the stored hash. An unusable file and a wrong
 * account are reported with different codes.
 */
#include "platform/DaoWorkgroup.h"

#include "platform/FileCalls.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "platform/DaoException.h"

namespace {

const char kMagic[] = "Marvessa workgroup 1";
const char kKdf[] = "PBKDF2-HMAC-SHA256";
// Goes into new files only. A check uses the count stored in the file, so raising this leaves
// existing files valid.
const int kIterations = 60000;
// Bounds the work a file can demand, and keeps the later cast from long to int within range.
const long kMaxIterations = 10000000;
const size_t kSaltBytes = 16;
const size_t kHashBytes = 32;

std::vector<unsigned char> DeriveKey(const std::string& password, const std::vector<unsigned char>& salt,
                                     int iterations) {
    std::vector<unsigned char> key(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(key.size()),
                          key.data()) != 1)
        ThrowDaoException(daoWorkgroupUnusable, "The workgroup password hash could not be computed.");
    return key;
}

std::string ToHex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Accepts exactly two digits per byte, and only the lower-case ones ToHex writes. On false, out
// may already be partly filled.
bool FromHex(const std::string& text, size_t bytes, std::vector<unsigned char>& out) {
    if (text.size() != bytes * 2)
        return false;
    out.assign(bytes, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (v < 0)
            return false;
        // The first digit of a pair moves up to the high half: for "3f" the byte is 3, then 3 * 16
        // + 15 = 63.
        out[i / 2] = static_cast<unsigned char>(out[i / 2] << 4 | v);
    }
    return true;
}

[[noreturn]] void Unusable(const std::string& path) {
    ThrowDaoException(daoWorkgroupUnusable,
                      "The workgroup information file '" + path + "' is missing or cannot be read.");
}

}  // namespace

void WriteWorkgroupFile(const std::string& path, const std::string& user, const std::string& password) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        ThrowDaoException(daoWorkgroupUnusable, "No random salt for the workgroup file.");
    std::ostringstream text;
    text << kMagic << "\nuser " << user << "\nkdf " << kKdf << ' ' << kIterations << "\nsalt " << ToHex(salt)
         << "\nhash " << ToHex(DeriveKey(password, salt, kIterations)) << "\n";
    // The temporary file lies beside the target, so the rename stays within one folder and
    // replaces the old file in one step.
    std::string temporary = path + ".tmp";
    const int fd = FileCalls::Open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string bytes = text.str();
    // The order matters: the bytes are synced before the rename lets them take over the real name.
    // A failed open skips the write and the sync.
    const bool written = fd >= 0 && FileCalls::WriteAll(fd, bytes.data(), bytes.size()) && FileCalls::Sync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!written || FileCalls::Rename(temporary, path) != 0) {
        FileCalls::Remove(temporary);
        ThrowDaoException(daoWorkgroupUnusable, "The workgroup file '" + path + "' could not be written.");
    }
}

// The items must come in the order they are written. On false, account may hold the items read so
// far, so callers must not use it.
bool ParseWorkgroupText(const std::string& text, CWorkgroupAccount& account) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return false;
    if (!std::getline(in, line) || line.rfind("user ", 0) != 0)
        return false;
    account.user = line.substr(5);
    if (!std::getline(in, line))
        return false;
    std::istringstream fields(line);
    std::string key, kdf, rest;
    // Reading one more word must fail. With "60000x" the count reads as 60000 and "x" is left
    // over, so the line is refused.
    if (!(fields >> key >> kdf >> account.iterations) || key != "kdf" || kdf != kKdf || (fields >> rest) ||
        account.iterations < 1 || account.iterations > kMaxIterations)
        return false;
    if (!std::getline(in, line) || line.rfind("salt ", 0) != 0 || !FromHex(line.substr(5), kSaltBytes, account.salt))
        return false;
    if (!std::getline(in, line) || line.rfind("hash ", 0) != 0 || !FromHex(line.substr(5), kHashBytes, account.hash))
        return false;
    return true;
}

void CheckWorkgroupAccount(const std::string& path, const std::string& user, const std::string& password) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Unusable(path);
    std::ostringstream text;
    text << in.rdbuf();
    CWorkgroupAccount account;
    // An empty file ends here too, because the parser finds no first line.
    if (!in || !ParseWorkgroupText(text.str(), account))
        Unusable(path);
    std::vector<unsigned char> derived = DeriveKey(password, account.salt, static_cast<int>(account.iterations));
    // The comparison takes the same time wherever the bytes differ. Both sides have kHashBytes
    // bytes, since the parser accepts no other length.
    bool passwordMatches = CRYPTO_memcmp(derived.data(), account.hash.data(), account.hash.size()) == 0;
    bool userMatches = strcasecmp(account.user.c_str(), user.c_str()) == 0;
    // One message serves both cases, so it does not tell which of the two was wrong.
    if (!userMatches || !passwordMatches)
        ThrowDaoException(daoBadAccount, "Not a valid account name or password.");
}
