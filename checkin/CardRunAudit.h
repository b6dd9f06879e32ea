#pragma once
// The audit entries of one card run. Once a card is written, an entry that
// cannot be written must not stop the rest of the run (the voter-history row
// above all), so a failure is kept and reported when the run is over.

#include <string>

class CElectionDoc;

class CCardRunAudit {
public:
    explicit CCardRunAudit(CElectionDoc& doc);

    void Write(const std::string& text);
    // An entry about a card already written: its failure says so.
    void WriteForWrittenCard(const std::string& text);
    // Throws the first failure as a CAPPException, if there was one.
    void ReportFailure() const;
    // The first failure's text, empty when there was none.
    const std::string& Failure() const { return m_failure; }

private:
    void Write(const std::string& text, const char* context);

    CElectionDoc& m_doc;
    std::string m_failure;
};
