#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "engine/EngineExport.h"
#include "engine/Field.h"

namespace dbe {

class Database;
class UpdateSql;
class QueryPrivate;

// A named parameter of a query (":name"); every occurrence of the name takes this one value.
class DBENGINE_EXPORT Param
{
public:
    const QString &name() const { return m_name; }
    QVariant value() const { return m_value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    bool isSet() const { return m_set; }
    void setValue(const QVariant &v) { m_value = v; m_set = true; }
    void setAsString(const QString &v) { setValue(v); }   // bound as text
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(int v) { setValue(double(v)); }
    void setAsDateTime(const QDateTime &v) { setValue(v); }
    void clear() { setValue(QVariant()); }                // binds SQL NULL

private:
    friend class Query;
    friend class QueryPrivate;
    explicit Param(QString name) : m_name(std::move(name)) {}
    QString m_name;
    QVariant m_value;
    bool m_set = false;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { None = 0, CaseInsensitive = 1, PartialKey = 2 };

// A query bound to a database alias, the engine's dataset. Rows are fetched lazily; with cached
// updates, inserted, changed and deleted rows stay in memory until applyUpdates().
class DBENGINE_EXPORT Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    // --- statement -----------------------------------------------------------------------
    void setDatabaseName(const QString &alias);    // default "Data_Base"
    QString databaseName() const;
    Database *database() const;                     // the component serving the alias

    // SQL as lines; the framework edits marker lines. Changing the SQL closes the query and
    // rebuilds the parameter list (values of parameters that keep their name are kept).
    QStringList sql() const;
    void setSql(const QStringList &lines);
    void setSql(const QString &text);
    void addSql(const QString &line);
    void clearSql();

    QList<Param *> params() const;
    Param &paramByName(const QString &name);        // throws "Parameter 'X' not found"
    Param *findParam(const QString &name) const;

    // --- opening -------------------------------------------------------------------------
    void open();                                    // SELECT; a parameter never set fails
    void close();
    bool isActive() const;
    void execSql();                                 // DML, DDL or PL/SQL block
    int rowsAffected() const;

    // --- fields --------------------------------------------------------------------------
    int fieldCount() const;
    Field &field(int index);
    Field &fieldByName(const QString &name);        // case-insensitive; throws when missing
    Field *findField(const QString &name);
    QStringList fieldNames() const;

    // --- navigation ----------------------------------------------------------------------
    void first();
    void next();
    void prior();
    void last();                                    // fetches everything
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recNo() const;                              // 1-based; 0 when empty
    void setRecNo(int recNo);
    int recordCount();                              // fetches everything
    bool locate(const QStringList &fieldNames, const QVariantList &values, int options = 0);

    // Row access without moving (for grids). Rows are the visible rows (deleted ones hidden).
    int fetchedRowCount() const;
    bool canFetchMore() const;
    void fetchMore(int rows = 0);                   // 0 = one rowset
    QVariant rowValue(int row, int column) const;   // 0-based row

    // --- editing -------------------------------------------------------------------------
    DataSetState state() const;
    void insert();                                  // new row before the current one
    void append();                                  // new row at the end
    void edit();                                    // on an empty dataset this inserts
    void post();
    void cancel();
    void deleteRecord();

    void setCachedUpdates(bool on);
    bool cachedUpdates() const;
    void setUpdateObject(UpdateSql *update);
    UpdateSql *updateObject() const;
    void applyUpdates();                            // runs the update object's statements
    void commitUpdates();                           // forgets the applied changes
    void cancelUpdates();                           // restores the rows as fetched
    bool updatesPending() const;

    // --- events (a handler may raise the silent abort; the state is then kept) -------------
    using Handler = std::function<void(Query &)>;
    Handler beforeOpen, afterOpen, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, afterCancel, beforeDelete, afterDelete, afterScroll;

    // --- controls ------------------------------------------------------------------------
    void disableControls();
    void enableControls();                          // signals a reset when the count reaches 0
    bool controlsDisabled() const;

Q_SIGNALS:
    // For data-aware controls and grid models; not emitted while controls are disabled.
    void opened();
    void closed();
    void rowsAppended(int first, int last);         // more rows fetched
    void rowsReset();                               // the whole row set changed
    void rowChanged(int row);                       // values of one row changed
    void fieldChanged(int column);                  // a field of the current row was assigned
    void currentRowChanged(int row);
    void stateChanged(dbe::DataSetState state);

protected:
    // Counts listeners of currentRowChanged, so moving through rows stays cheap without any.
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class Field;
    friend class QueryPrivate;
    std::unique_ptr<QueryPrivate> d;
};

} // namespace dbe
