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

// Writes a workgroup file for user and password with a fresh random salt,
// replacing any file of that name. Throws CDaoException when it cannot.
void WriteWorkgroupFile(const std::string& path, const std::string& user, const std::string& password);

// Checks user (compared without regard to case, as account names are) and
// password (exactly) against the workgroup file. Throws CDaoException
// daoWorkgroupUnusable when the file is missing or malformed and daoBadAccount
// when user or password is wrong.
void CheckWorkgroupAccount(const std::string& path, const std::string& user, const std::string& password);
