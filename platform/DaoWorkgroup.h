#pragma once
// The workgroup file: the database engine's system database, which names the
// one workspace user and holds a salted hash of its password (PBKDF2 with
// HMAC-SHA-256), never the password itself.
//
// File layout, one item per line:
//   Marvessa workgroup 1
//   user <name>
//   kdf PBKDF2-HMAC-SHA256 <iterations>
//   salt <32 hex digits>
//   hash <64 hex digits>

#include <string>
#include <vector>

// Writes a workgroup file for user and password with a fresh random salt,
// replacing any file of that name. Throws CDaoException when it cannot.
void WriteWorkgroupFile(const std::string& path, const std::string& user, const std::string& password);

// Checks user (compared without regard to case, as account names are) and
// password (exactly) against the workgroup file. Throws CDaoException
// daoWorkgroupUnusable when the file is missing or malformed and daoBadAccount
// when user or password is wrong.
void CheckWorkgroupAccount(const std::string& path, const std::string& user, const std::string& password);

// The content of a workgroup file.
struct CWorkgroupAccount {
    std::string user;
    long iterations = 0;
    std::vector<unsigned char> salt;  // 16 bytes
    std::vector<unsigned char> hash;  // 32 bytes
};

// Reads the text of a workgroup file; false when it is not one (wrong first
// line, a missing or malformed item, an iteration count outside 1 to
// 10000000).
bool ParseWorkgroupText(const std::string& text, CWorkgroupAccount& account);
