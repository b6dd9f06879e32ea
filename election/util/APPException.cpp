/*
 * Throws and reports application errors, and copies exception texts through a local buffer.
 */
#include "election/util/APPException.h"

#include "platform/MessageBox.h"

int CAPPException::ReportError(unsigned type, unsigned) const {
    return PlatformMessageBox(m_message, "Exception", type | MB_ICONERROR);
}

void ThrowInternalError() {
    throw CAPPException("Internal Error");
}

std::string CaughtErrorText(const CException& e, std::size_t maxChars) {
    char buffer[256] = {};
    // Keeps GetErrorMessage within the buffer: a request for 1000 characters becomes 256.
    if (maxChars > sizeof(buffer))
        maxChars = sizeof(buffer);
    e.GetErrorMessage(buffer, maxChars);
    return buffer;
}
