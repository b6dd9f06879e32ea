/*
 * Ties an SQL function's registration on a connection to the life of a C++ object.
 */
#include "platform/SqlFunction.h"

#include <sqlite3.h>

#include <utility>

CSqlFunction::CSqlFunction(CDaoDatabase& database, std::string name, int arguments, Function function, void* data)
    : m_database(database), m_name(std::move(name)), m_arguments(arguments) {
    const int rc = sqlite3_create_function_v2(database.Handle(), m_name.c_str(), arguments,
                                              SQLITE_UTF8 | SQLITE_DIRECTONLY, data, function, nullptr, nullptr,
                                              nullptr);
    // A throw here leaves no object, so the destructor does not run.
    if (rc != SQLITE_OK)
        database.ThrowEngineError(rc);
}

CSqlFunction::~CSqlFunction() {
    // Null callbacks delete the function; name, argument count and encoding must match the
    // registration.
    sqlite3_create_function_v2(m_database.Handle(), m_name.c_str(), m_arguments, SQLITE_UTF8, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
}
