#pragma once
// A record set over a table or a saved query of an open database.
//
// A derived class names its source (GetDefaultSQL) and lists its columns and
// parameters in DoFieldExchange. Opening selects exactly the listed columns,
// with the filter and sort of the set, and makes the first row current; the
// members then hold the current row. Values in the filter are written as ?
// markers and given in m_filterValues; saved-query parameters are bound by
// name. Rows of a table can be added, edited and deleted; a saved query is
// read-only unless it names the table its new rows go to.
//
// The set holds the rows it selected (values and row identity) from Open
// until Close: edits made through the set are kept in step with the
// database; rows others add meanwhile are not seen until Requery.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoFieldExchange.h"

class CDaoDatabase;

enum { dbOpenDynaset = 2, dbOpenTable = 1, dbOpenSnapshot = 4 };

class CDaoRecordset {
public:
    explicit CDaoRecordset(CDaoDatabase* database);
    virtual ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // The table or saved query, "[Name]" or Name.
    virtual std::string GetDefaultSQL() = 0;
    virtual void DoFieldExchange(CDaoFieldExchange& fx) = 0;

    // Opens source (default: GetDefaultSQL) with m_strFilter, m_filterValues
    // and m_strSort (default for a saved query: its own order). Throws
    // CDaoException for a missing source, a missing column or parameter, or
    // any engine error.
    virtual void Open(int openType = dbOpenDynaset, const std::string& source = "", int options = 0);
    void Close();
    bool IsOpen() const { return m_open; }
    void Requery();

    bool IsEOF() const;
    bool IsBOF() const;
    // Moving past the last row, or to the first row of an empty set, throws
    // daoNoCurrentRecord.
    void MoveNext();
    void MoveFirst();
    long GetRecordCount() const { return static_cast<long>(m_rows.size()); }

    // AddNew clears the members; Update writes every bound column of the new
    // row (or, after Edit, of the current row). Yes/No values are written as
    // -1 and 0.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

    // Appends text to the filter and its values to m_filterValues.
    void AppendFilter(const std::string& text, const std::vector<CDaoValue>& values = {});
    // Appends " AND " first when the filter already holds a condition.
    void AndJoinFilter(const std::string& condition, const std::vector<CDaoValue>& values);

    CDaoDatabase* m_pDatabase;
    std::string m_strFilter;
    std::vector<CDaoValue> m_filterValues;
    std::string m_strSort;
    int m_nFields = 0;
    int m_nParams = 0;
    int m_nDefaultType = dbOpenDynaset;

private:
    enum class SourceKind { Table, View, Query };
    enum class EditMode { None, Edit, AddNew };
    struct Row {
        std::int64_t rowid = 0;
        std::vector<CDaoValue> values;
    };

    void RequireOpen() const;
    void RequireWritableCurrentRow() const;
    void ResolveSource(const std::string& name);
    void LoadCurrent();
    std::vector<CDaoBoundField> OutputFields();
    std::string ColumnList(const std::vector<CDaoBoundField>& fields) const;

    bool m_open = false;
    SourceKind m_kind = SourceKind::Table;
    std::string m_sourceName;   // table or view name, or the saved query's name
    std::string m_querySql;     // a saved query's text
    std::string m_defaultOrder; // a saved query's own order
    std::string m_updateTable;  // where a saved query's new rows go, or empty
    std::string m_openSource;
    int m_openType = dbOpenDynaset;
    std::vector<Row> m_rows;
    long m_position = 0;        // index into m_rows; m_rows.size() at the end
    bool m_currentDeleted = false;
    EditMode m_editMode = EditMode::None;
};
