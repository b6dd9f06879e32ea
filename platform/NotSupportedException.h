#pragma once
// The platform's exception for an operation that an object does not offer
// (seeking on a stream that can only be read or written in order).

#include <string>

#include "platform/Exception.h"

class CNotSupportedException : public CException {
public:
    std::string GetMessage() const override { return "An unsupported operation was attempted."; }
};
