#pragma once
// Secrets at rest (the dial-up password in the settings and in the election
// database): authenticated encryption, AES-256-GCM, under a machine key kept
// in a file that only the system's user can read. The protected form is text,
// so it fits a string setting or a text column; it is made readable again
// only where the secret is used.

#include <string>

#include "platform/Exception.h"

class CProtectedDataException : public CException {
public:
    explicit CProtectedDataException(std::string message) : m_message(std::move(message)) {}
    std::string GetMessage() const override { return m_message; }

private:
    std::string m_message;
};

// The machine key file: <settings root>/machine.key, the settings root being
// the folder named by MARVESSA_REGISTRY (default /var/lib/marvessa/registry).
std::string MachineKeyPath();

// The protected form of secret. purpose names the secret's use (such as
// "PPPPassword") and is bound into the form, so a form made for one use is
// refused for another. The machine key is created (mode 600) on first use.
std::string ProtectSecret(const std::string& secret, const std::string& purpose);

// The secret back from its protected form. A form that was changed, made for
// another purpose or under another machine key, or a key file that others
// could read, raises CProtectedDataException; the secret is never guessed.
std::string UnprotectSecret(const std::string& protectedForm, const std::string& purpose);

// True when text has the shape of a protected form (it may still fail to open).
bool IsProtectedSecret(const std::string& text);
