/*
 * Passes audit entries to the document and holds back a failure until ReportFailure. The failure
 * is not cleared, so each run needs its own object.
 */
#include "checkin/CardRunAudit.h"

#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"

CCardRunAudit::CCardRunAudit(CElectionDoc& doc) : m_doc(doc) {}

void CCardRunAudit::Write(const std::string& text) {
    Write(text, "The audit log could not be written: ");
}

void CCardRunAudit::WriteForWrittenCard(const std::string& text) {
    Write(text, "The voter's card was written, but the audit log could not be written: ");
}

void CCardRunAudit::Write(const std::string& text, const char* context) {
    try {
        m_doc.WriteAudit(text);
    } catch (const CException& e) {
        // A later failure is dropped; exceptions other than CException pass through to the caller.
        if (m_failure.empty())
            m_failure = context + e.GetMessage();
    }
}

void CCardRunAudit::ReportFailure() const {
    if (!m_failure.empty())
        throw CAPPException(m_failure);
}
