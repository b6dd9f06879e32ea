#pragma once
// The database exception: every failure of the election database, whether the
// engine refused a statement or the record-set layer found the fault itself.
// It carries a code and the text; the text is what handlers show.

#include <string>

#include "platform/Exception.h"

// Codes the record-set layer raises itself. They keep the numbers the
// database engine of the original platform used for the same faults, so a
// caller that tests a code tests the familiar one.
enum DaoErrorCode : long {
    daoNoCurrentRecord = 3021,     // a move, edit or read without a current row
    daoObjectNotFound = 3011,      // no table or saved query of that name
    daoReadOnly = 3027,            // a write to a saved query that writes nowhere
    daoWorkgroupUnusable = 3028,   // the workgroup file is missing or unreadable
    daoBadAccount = 3029,          // user or password not those of the workgroup file
    daoFileNotFound = 3024,        // the database file does not exist
    daoTooFewParameters = 3061,    // a saved query's parameter was not given
    daoItemNotFound = 3265,        // a parameter the saved query does not have
    daoTypeMismatch = 3464,        // a stored value that does not fit its bound type
    daoNotOpen = 3420,             // the object is closed
    daoUpdateWithoutEdit = 3020,   // Update without AddNew or Edit
};

class CDaoException : public CException {
public:
    // source is "SQLite" when the engine reported the fault (code is then its
    // extended result code) and "DAO" when this layer found it.
    CDaoException(long code, std::string description, std::string source = "DAO")
        : m_code(code), m_description(std::move(description)), m_source(std::move(source)) {}

    long GetErrorCode() const { return m_code; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetSource() const { return m_source; }
    bool IsEngineError() const { return m_source == "SQLite"; }

    std::string GetMessage() const override { return m_description; }

private:
    long m_code;
    std::string m_description;
    std::string m_source;
};

// Throws the layer's own fault.
[[noreturn]] void ThrowDaoException(long code, const std::string& description);
