/*
 * Presents a table, view or saved query as rows with a current position. Open resolves the name,
 * builds a SELECT from the DoFieldExchange table, binds filter and parameter values and copies the
 * whole result into m_rows; moves then load the current row into the members without asking the
 * engine. To write, call AddNew or Edit, set the members, then call Update, or CancelUpdate to
 * give up. Rows read from a table carry their rowid, which Edit and Delete depend on.
 */
#include "platform/DaoRecordset.h"

#include <sqlite3.h>
#include <strings.h>

#include <memory>

#include "platform/DaoDatabase.h"
#include "platform/DaoException.h"

namespace {

// The saved queries of a database: their text (none for a query kept as a
// view), the order their rows come in, and the table a new row goes to.
const char kQueryDefsTable[] = "MSysQueryDefs";

// SQLite reads a bracketed name as an identifier, so names with spaces or reserved words work.
std::string Bracketed(const std::string& name) {
    return "[" + name + "]";
}

[[noreturn]] void NoCurrentRecord() {
    ThrowDaoException(daoNoCurrentRecord, "No current record.");
}

[[noreturn]] void ReadOnly() {
    ThrowDaoException(daoReadOnly, "Cannot update. Database or object is read-only.");
}

}  // namespace

CDaoRecordset::CDaoRecordset(CDaoDatabase* database) : m_pDatabase(database) {}

// Close touches only this object's own state, so no connection is needed at this point.
CDaoRecordset::~CDaoRecordset() {
    Close();
}

// Values have to come in the order of the ? markers in the text. The filter is read by the next
// Open or Requery; rows already loaded stay.
void CDaoRecordset::AppendFilter(const std::string& text, const std::vector<CDaoValue>& values) {
    m_strFilter += text;
    m_filterValues.insert(m_filterValues.end(), values.begin(), values.end());
}

// "A = ?" followed by "B = ?" gives "A = ? AND B = ?". No parentheses are added, so a condition
// containing OR has to bring its own.
void CDaoRecordset::AndJoinFilter(const std::string& condition, const std::vector<CDaoValue>& values) {
    if (!m_strFilter.empty())
        m_strFilter += " AND ";
    AppendFilter(condition, values);
}

// Finds what the name stands for and sets the kind, source name, query text, default order and
// update table that Open and Update build on. Names match without regard to case.
void CDaoRecordset::ResolveSource(const std::string& name) {
    CDaoDatabase& db = *m_pDatabase;
    std::string wanted = DaoStripBrackets(name);
    m_querySql.clear();
    m_defaultOrder.clear();
    m_updateTable.clear();

    std::string objectType;
    bool hasQueryDefs = false;
    {
        // One lookup answers two questions: what the wanted name is, and whether the saved-query
        // table exists. Preparing the second SELECT without that table would fail.
        CDaoStatement statement(db.Prepare("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') AND "
                                       "(name = ?1 COLLATE NOCASE OR name = ?2)"));
        DaoBindValue(db, statement.get(), 1, CDaoValue(wanted));
        DaoBindValue(db, statement.get(), 2, CDaoValue(std::string(kQueryDefsTable)));
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            std::string type = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
            std::string found = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
            if (found == kQueryDefsTable)
                hasQueryDefs = true;
            // Tested separately from the name above, since the wanted object may be MSysQueryDefs
            // itself. The database's own spelling is kept.
            if (strcasecmp(found.c_str(), wanted.c_str()) == 0) {
                objectType = type;
                m_sourceName = found;
            }
        }
        if (rc != SQLITE_DONE)
            db.ThrowEngineError(rc);
    }
    bool hasDefinition = false;
    if (hasQueryDefs) {
        CDaoStatement statement(db.Prepare("SELECT SQL, DefaultOrder, UpdateTable FROM MSysQueryDefs "
                                       "WHERE Name = ?1 COLLATE NOCASE"));
        DaoBindValue(db, statement.get(), 1, CDaoValue(wanted));
        int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_ROW) {
            hasDefinition = true;
            // A null column reads as empty text, which the code below takes as "none".
            auto text = [&](int column) {
                const unsigned char* value = sqlite3_column_text(statement.get(), column);
                return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
            };
            m_querySql = text(0);
            m_defaultOrder = text(1);
            m_updateTable = text(2);
        } else if (rc != SQLITE_DONE) {
            db.ThrowEngineError(rc);
        }
    }
    // A real table wins over a saved query of the same name, and the definition is dropped. A view
    // keeps its default order and update table, but its text is not needed, as it is selected from
    // by name.
    if (objectType == "table") {
        m_kind = SourceKind::Table;
        m_querySql.clear();
        m_defaultOrder.clear();
        m_updateTable.clear();
    } else if (objectType == "view") {
        m_kind = SourceKind::View;
        m_querySql.clear();
    } else if (hasDefinition && !m_querySql.empty()) {
        m_kind = SourceKind::Query;
        m_sourceName = wanted;
    } else {
        ThrowDaoException(daoObjectNotFound, "The database engine cannot find the input table or query '" + wanted +
                                                 "'. Make sure it exists and that its name is spelled correctly.");
    }
}

// Runs the table without touching the members. The order matches the SELECT list and the values
// storeRow collects, which lets columns and values be paired by position.
std::vector<CDaoBoundField> CDaoRecordset::OutputFields() {
    CDaoFieldExchange fx(CDaoFieldExchange::collectFields);
    DoFieldExchange(fx);
    std::vector<CDaoBoundField> outputs;
    for (const CDaoBoundField& field : fx.fields)
        if (!field.isParam)
            outputs.push_back(field);
    return outputs;
}

// Names go in as written in DoFieldExchange, so one with a space has to be bracketed there.
std::string CDaoRecordset::ColumnList(const std::vector<CDaoBoundField>& fields) const {
    std::string list;
    for (const CDaoBoundField& field : fields) {
        if (!list.empty())
            list += ", ";
        list += field.name;
    }
    return list;
}

// An empty source falls back to GetDefaultSQL; either text is looked up as the name of a table,
// view or query, not run as SQL. Set the filter, sort and parameter members beforehand, since they
// are read here.
void CDaoRecordset::Open(int openType, const std::string& source, int) {
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        ThrowDaoException(daoNotOpen, "The database is not open.");
    Close();
    m_openType = openType;
    m_openSource = source;
    ResolveSource(source.empty() ? GetDefaultSQL() : source);

    CDaoFieldExchange collect(CDaoFieldExchange::collectFields);
    DoFieldExchange(collect);
    // Takes the parameter values from the members as they stand now.
    CDaoFieldExchange bind(CDaoFieldExchange::bindParams);
    DoFieldExchange(bind);
    std::vector<CDaoBoundField> outputs = OutputFields();

    bool isTable = m_kind == SourceKind::Table;
    // For table T with columns Id and Name, filter "Id = ?" and sort "Name", this builds "SELECT
    // rowid, Id, Name FROM [T] WHERE (Id = ?) ORDER BY Name".
    std::string sql = "SELECT ";
    if (isTable)
        sql += "rowid, ";
    sql += ColumnList(outputs) + " FROM ";
    // A saved query becomes a sub-select, so filter and sort apply to its result. Its text
    // therefore must not end in a semicolon.
    sql += m_kind == SourceKind::Query ? "(" + m_querySql + ")" : Bracketed(m_sourceName);
    if (!m_strFilter.empty())
        sql += " WHERE (" + m_strFilter + ")";
    // The caller's sort replaces the default order; the two are not combined.
    const std::string& order = m_strSort.empty() ? m_defaultOrder : m_strSort;
    if (!order.empty())
        sql += " ORDER BY " + order;

    CDaoStatement statement(m_pDatabase->Prepare(sql));
    int count = sqlite3_bind_parameter_count(statement.get());
    std::size_t nextFilterValue = 0;
    std::vector<bool> paramUsed(bind.params.size(), false);
    for (int index = 1; index <= count; ++index) {
        const char* marker = sqlite3_bind_parameter_name(statement.get(), index);
        // A marker without a name is a plain ? and takes the next filter value; named ones are
        // matched to parameters below.
        if (!marker) {
            if (nextFilterValue >= m_filterValues.size())
                ThrowDaoException(daoTooFewParameters, "The filter has fewer values than markers.");
            DaoBindValue(*m_pDatabase, statement.get(), index, m_filterValues[nextFilterValue++]);
            continue;
        }
        bool bound = false;
        for (std::size_t i = 0; i < bind.params.size() && !bound; ++i) {
            // Case is ignored here: SQLite counts :Id and :ID as two markers, and both take the
            // one parameter's value.
            if (strcasecmp(DaoStripBrackets(bind.params[i].first).c_str(), marker + 1) == 0) {
                DaoBindValue(*m_pDatabase, statement.get(), index, bind.params[i].second);
                paramUsed[i] = true;
                bound = true;
            }
        }
        if (!bound)
            ThrowDaoException(daoTooFewParameters, std::string("Too few parameters. Expected ") + (marker + 1) + ".");
    }
    // Leftover values are refused too, since one without a marker means filter text and values are
    // out of step.
    if (nextFilterValue != m_filterValues.size())
        ThrowDaoException(daoItemNotFound, "The filter has more values than markers.");
    for (std::size_t i = 0; i < bind.params.size(); ++i)
        if (!paramUsed[i])
            ThrowDaoException(daoItemNotFound, "Item not found in this collection: " + bind.params[i].first + ".");

    // Skips the rowid, so that values[0] is the first listed column, as loadRow expects.
    int first = isTable ? 1 : 0;
    int columns = sqlite3_column_count(statement.get());
    int rc;
    // The result is read to its end now, so changes made elsewhere stay unseen until Requery.
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        Row row;
        if (isTable)
            row.rowid = sqlite3_column_int64(statement.get(), 0);
        row.values.reserve(static_cast<std::size_t>(columns - first));
        for (int column = first; column < columns; ++column)
            row.values.push_back(DaoColumnValue(statement.get(), column));
        m_rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        m_pDatabase->ThrowEngineError(rc);

    m_open = true;
    m_position = 0;
    m_currentDeleted = false;
    // An empty result is no error: the set is open, at both BOF and EOF, and the members keep what
    // they held.
    if (!m_rows.empty()) {
        try {
            LoadCurrent();
        } catch (...) {
            // A first row that does not fit the members fails the whole Open, so the set must not
            // stay open.
            Close();
            throw;
        }
    }
}

// Filter, sort, open type and source stay, so Requery works after a Close. The members keep their
// last values.
void CDaoRecordset::Close() {
    m_rows.clear();
    m_open = false;
    m_position = 0;
    m_currentDeleted = false;
    m_editMode = EditMode::None;
}

// Builds the SELECT anew, so changed filters, sorts and parameter members take effect; the
// position returns to the first row.
void CDaoRecordset::Requery() {
    Open(m_openType, m_openSource);
}

// Does not check the position, so callers make sure that the set is not at EOF.
void CDaoRecordset::LoadCurrent() {
    CDaoFieldExchange fx(CDaoFieldExchange::loadRow);
    fx.row = &m_rows[static_cast<std::size_t>(m_position)].values;
    DoFieldExchange(fx);
}

bool CDaoRecordset::IsEOF() const {
    return m_rows.empty() || m_position >= static_cast<long>(m_rows.size());
}

// The methods here do not take the position below 0, so only an empty set counts as before its
// first row.
bool CDaoRecordset::IsBOF() const {
    return m_rows.empty();
}

// After a Delete the position already points at the following row. With rows A, B, C, deleting B
// at 1 leaves A, C with C at 1, so only the flag is cleared and C is loaded. Stepping past the
// last row reaches EOF and leaves the members alone; one more step throws.
void CDaoRecordset::MoveNext() {
    RequireOpen();
    // Moving drops a pending AddNew or Edit without writing it.
    m_editMode = EditMode::None;
    if (m_currentDeleted)
        m_currentDeleted = false;
    else if (IsEOF())
        NoCurrentRecord();
    else
        ++m_position;
    if (!IsEOF())
        LoadCurrent();
}

void CDaoRecordset::MoveFirst() {
    RequireOpen();
    if (m_rows.empty())
        NoCurrentRecord();
    m_editMode = EditMode::None;
    m_position = 0;
    m_currentDeleted = false;
    LoadCurrent();
}

// Clears the output members and leaves the position alone; nothing is written until Update. A view
// or query accepts new rows only if it names an update table.
void CDaoRecordset::AddNew() {
    RequireOpen();
    if (m_kind != SourceKind::Table && m_updateTable.empty())
        ReadOnly();
    CDaoFieldExchange fx(CDaoFieldExchange::resetFields);
    DoFieldExchange(fx);
    m_editMode = EditMode::AddNew;
}

void CDaoRecordset::RequireOpen() const {
    if (!m_open)
        ThrowDaoException(daoNotOpen, "The record set is not open.");
}

// Views and queries are refused even with an update table, because their rows have no rowid to
// find the stored row by.
void CDaoRecordset::RequireWritableCurrentRow() const {
    RequireOpen();
    if (m_kind != SourceKind::Table)
        ReadOnly();
    if (IsEOF() || m_currentDeleted)
        NoCurrentRecord();
}

void CDaoRecordset::Edit() {
    RequireWritableCurrentRow();
    m_editMode = EditMode::Edit;
}

// Writes all listed columns, changed or not. If the engine refuses, the edit mode stays set, so
// the caller can correct the members and call Update again, or cancel.
void CDaoRecordset::Update() {
    if (m_editMode == EditMode::None)
        ThrowDaoException(daoUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    std::vector<CDaoBoundField> outputs = OutputFields();
    CDaoFieldExchange fx(CDaoFieldExchange::storeRow);
    DoFieldExchange(fx);

    std::string sql;
    // With columns Id and Name the two forms are "INSERT INTO [T] (Id, Name) VALUES (?, ?)" and
    // "UPDATE [T] SET Id = ?, Name = ? WHERE rowid = ?".
    if (m_editMode == EditMode::AddNew) {
        std::string target = m_kind == SourceKind::Table ? m_sourceName : DaoStripBrackets(m_updateTable);
        std::string markers;
        for (std::size_t i = 0; i < outputs.size(); ++i)
            markers += i ? ", ?" : "?";
        sql = "INSERT INTO " + Bracketed(target) + " (" + ColumnList(outputs) + ") VALUES (" + markers + ")";
    } else {
        sql = "UPDATE " + Bracketed(m_sourceName) + " SET ";
        for (std::size_t i = 0; i < outputs.size(); ++i)
            sql += (i ? ", " : "") + outputs[i].name + " = ?";
        sql += " WHERE rowid = ?";
    }
    CDaoStatement statement(m_pDatabase->Prepare(sql));
    int index = 1;
    for (const CDaoValue& value : fx.values)
        DaoBindValue(*m_pDatabase, statement.get(), index++, value);
    // After the loop index is one past the last column, 3 for two columns, which is the rowid
    // marker.
    if (m_editMode == EditMode::Edit)
        DaoBindValue(*m_pDatabase, statement.get(), index,
                     CDaoValue(m_rows[static_cast<std::size_t>(m_position)].rowid));
    int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE)
        m_pDatabase->ThrowEngineError(rc);

    if (m_editMode == EditMode::AddNew) {
        // The new row goes to the end of the loaded rows, whatever the sort or filter. A row added
        // through a view or query shows only after Requery.
        if (m_kind == SourceKind::Table)
            m_rows.push_back(Row{sqlite3_last_insert_rowid(m_pDatabase->Handle()), std::move(fx.values)});
        m_editMode = EditMode::None;
        // AddNew cleared the members, so the current row is loaded back. If the set was empty or
        // at its end, the appended row is now the current one.
        if (!IsEOF() && !m_currentDeleted)
            LoadCurrent();
    } else {
        // Keeps the loaded copy in step with the table, so a later MoveFirst does not bring back
        // old values.
        m_rows[static_cast<std::size_t>(m_position)].values = std::move(fx.values);
        m_editMode = EditMode::None;
    }
}

// Reloading from m_rows undoes changes to the output members. Without a current row they keep what
// they hold.
void CDaoRecordset::CancelUpdate() {
    if (m_editMode == EditMode::None)
        ThrowDaoException(daoUpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit.");
    m_editMode = EditMode::None;
    if (!IsEOF() && !m_currentDeleted)
        LoadCurrent();
}

// The members still show the deleted row until the next move.
void CDaoRecordset::Delete() {
    RequireWritableCurrentRow();
    CDaoStatement statement(m_pDatabase->Prepare("DELETE FROM " + Bracketed(m_sourceName) + " WHERE rowid = ?"));
    DaoBindValue(*m_pDatabase, statement.get(), 1, CDaoValue(m_rows[static_cast<std::size_t>(m_position)].rowid));
    int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE)
        m_pDatabase->ThrowEngineError(rc);
    // Done only after the engine has agreed, so a refused deletion leaves the loaded rows as they
    // were. The flag then bars Edit and Delete from the row that slid into this position.
    m_rows.erase(m_rows.begin() + m_position);
    m_currentDeleted = true;
    m_editMode = EditMode::None;
}
