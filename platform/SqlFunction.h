#pragma once
// A function of the program's own, callable from SQL on one open database
// while the object lives: registered on its connection when made, removed when
// it goes. It is callable only from statements the program runs directly,
// never from a view or trigger stored in the file, so a database file cannot
// make it run.

#include <string>

#include "platform/DaoDatabase.h"

struct sqlite3_context;
struct sqlite3_value;

class CSqlFunction {
public:
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

    // Registers name, taking arguments values, on database's connection;
    // function gets data as its user data. Throws the engine's error.
    CSqlFunction(CDaoDatabase& database, std::string name, int arguments, Function function, void* data);
    ~CSqlFunction();
    CSqlFunction(const CSqlFunction&) = delete;
    CSqlFunction& operator=(const CSqlFunction&) = delete;

private:
    CDaoDatabase& m_database;
    std::string m_name;
    int m_arguments;
};
