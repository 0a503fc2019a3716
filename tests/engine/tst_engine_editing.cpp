// Dataset states, events with the silent abort, old and new values, cached updates with an
// update object, in-memory tables and the signals for views.
#include <QSignalSpy>
#include <QTest>

#include "tests/engine/EngineFixture.h"
#include "engine/Field.h"
#include "engine/Transaction.h"
#include "engine/UpdateSql.h"

using namespace dbe;

namespace {
// The parameters carry the names of the fields. A plain name takes the current value and the OLD_
// prefix the value as fetched, so a changed key can still find its row.
const QStringList kInsert{QStringLiteral("INSERT INTO ITENS (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)")};
// Two list entries form one statement. The WHERE compares VALOR as well as the key, so a row whose
// VALOR was changed elsewhere matches nothing and the apply fails.
const QStringList kModify{QStringLiteral("UPDATE ITENS SET ID = :ID, NOME = :NOME, VALOR = :VALOR"),
                          QStringLiteral("WHERE ID = :OLD_ID AND VALOR = :OLD_VALOR")};
const QStringList kDelete{QStringLiteral("DELETE FROM ITENS WHERE ID = :OLD_ID")};
}

// Each test builds its own EngineFixture and fills ITENS, with keys from 1 and names "Item 1",
// "Item 2" and so on. It then drives a Query through edits and compares two sides: what the query
// holds in memory, and what the fixture reads back from the table. The fixture and any UpdateSql
// are declared before the query that uses them, so they are destroyed after it.
class TestEngineEditing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("DBE_PLUGINS", ""); }

    void states_data();
    void states();
    void editOnEmptyInserts();
    void insertPositions();
    void navigationPostsOrCancels();
    void eventsOrder();
    void silentAbortKeepsState_data();
    void silentAbortKeepsState();
    void otherExceptionsPropagate();
    void setValueNeedsEditState();
    void oldAndNewValues();
    void blobModifiedFlag();
    void deleteRecord();
    void nonCachedPostChangesMemoryOnly();
    void nonCachedWithUpdateObjectWritesAtOnce();

    void cachedUpdatesApply();
    void cachedUpdatesOrderAndOldValues();
    void updateFailedWhenNotExactlyOneRow_data();
    void updateFailedWhenNotExactlyOneRow();
    void applyIsAtomicWithoutTransaction();
    void applyLeavesNothingInsideCallerTransaction_data();
    void applyLeavesNothingInsideCallerTransaction();
    void cancelUpdatesRestores();
    void inMemoryTable();
    void applyNeedsUpdateObject();

    void signalsForViews();
};

// The tests address columns by position, ID being 0 and NOME 1, and expect record n to hold key n,
// so neither the column list nor the ORDER BY can change without them.
static void openItems(Query &q)
{
    q.setSql(QStringLiteral("SELECT ID, NOME, VALOR, DATA, ANEXO FROM ITENS ORDER BY ID"));
    q.open();
}

// Cached updates through `upd`, with the first row renamed and posted (one pending change).
static void renameFirstCached(Query &q, UpdateSql &upd, const QString &name)
{
    // With cached updates on, post() only records the change in the query; the table is untouched
    // until applyUpdates().
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    openItems(q);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(name);
    q.post();
}

void TestEngineEditing::states_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<int>("rowsAfterPost");
    // insert and append share a state and differ in where the row goes, which insertPositions()
    // checks. Both turn 3 rows into 4, while an edit keeps 3.
    QTest::newRow("insert") << "insert" << int(DataSetState::Insert) << 4;
    QTest::newRow("append") << "append" << int(DataSetState::Insert) << 4;
    QTest::newRow("edit") << "edit" << int(DataSetState::Edit) << 3;
}

void TestEngineEditing::states()
{
    QFETCH(QString, action);
    QFETCH(int, stateAfter);
    QFETCH(int, rowsAfterPost);
    EngineFixture f;
    f.createItems(3);
    Query q;
    QCOMPARE(q.state(), DataSetState::Inactive);
    openItems(q);
    QCOMPARE(q.state(), DataSetState::Browse);
    if (action == QLatin1String("insert"))
        q.insert();
    else if (action == QLatin1String("append"))
        q.append();
    else
        q.edit();
    QCOMPARE(int(q.state()), stateAfter);
    q.fieldByName(QStringLiteral("ID")).setAsInteger(10);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("novo"));
    q.post();
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(q.recordCount(), rowsAfterPost);
    // The posted row stays the current one, also when it was inserted.
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("novo"));
    // cancel returns to browse and drops the change
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("descartado"));
    q.cancel();
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("novo"));
    // Cancelling an insert takes the new row away again, so the count returns to what it was after
    // the post.
    q.insert();
    q.cancel();
    QCOMPARE(q.recordCount(), rowsAfterPost);
}

// With no row to edit, edit() turns into an insert and fires afterInsert exactly once, so defaults
// set in that event also reach a row begun this way.
void TestEngineEditing::editOnEmptyInserts()
{
    EngineFixture f;
    f.createItems(0);
    Query q;
    openItems(q);
    int inserts = 0;
    q.afterInsert = [&](Query &) { ++inserts; };
    q.edit();
    QCOMPARE(q.state(), DataSetState::Insert);
    QCOMPARE(inserts, 1);
}

// insert() puts the new row before the current one and append() puts it at the end; a post does
// not sort again, whatever the ORDER BY says. Record numbers start at 1 and rowValue() rows at 0.
// Inserting at record 2 gives the keys 1, 99, 2, 3, so 99 is record 2 but row 1, and the appended
// 100 is record 5 but row 4.
void TestEngineEditing::insertPositions()
{
    EngineFixture f;
    f.createItems(3);
    Query q;
    openItems(q);
    q.setRecNo(2);
    q.insert();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(99);
    q.post();
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(q.rowValue(1, 0).toInt(), 99);
    QCOMPARE(q.rowValue(2, 0).toInt(), 2);
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(100);
    q.post();
    QCOMPARE(q.recNo(), 5);
    QCOMPARE(q.rowValue(4, 0).toInt(), 100);
}

// Moving off a row under edit ends the edit first. A changed row is posted, while an inserted row
// in which nothing was set is cancelled, leaving the original 3 rows.
void TestEngineEditing::navigationPostsOrCancels()
{
    EngineFixture f;
    f.createItems(3);
    Query q;
    openItems(q);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("mudado"));
    q.next();   // posts the change
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(q.rowValue(0, 1).toString(), QStringLiteral("mudado"));
    q.insert();
    q.first();  // nothing typed: the new row goes away
    QCOMPARE(q.recordCount(), 3);
}

void TestEngineEditing::eventsOrder()
{
    EngineFixture f;
    f.createItems(2);
    Query q;
    QStringList log;
    q.beforeOpen = [&](Query &) { log << "beforeOpen"; };
    q.afterOpen = [&](Query &) { log << "afterOpen"; };
    q.beforeInsert = [&](Query &) { log << "beforeInsert"; };
    // The dataset is already in the Insert state when this event fires, so the handler can set
    // field values.
    q.afterInsert = [&](Query &x) {
        log << "afterInsert";
        x.fieldByName(QStringLiteral("VALOR")).setAsFloat(1);   // a default
    };
    q.beforeEdit = [&](Query &) { log << "beforeEdit"; };
    q.afterEdit = [&](Query &) { log << "afterEdit"; };
    q.beforePost = [&](Query &) { log << "beforePost"; };
    q.afterPost = [&](Query &) { log << "afterPost"; };
    q.afterCancel = [&](Query &) { log << "afterCancel"; };
    q.beforeDelete = [&](Query &) { log << "beforeDelete"; };
    q.afterDelete = [&](Query &) { log << "afterDelete"; };
    q.afterClose = [&](Query &) { log << "afterClose"; };
    openItems(q);
    q.insert();
    q.post();
    q.edit();
    q.cancel();
    q.deleteRecord();
    q.close();
    // The whole list is compared, so an event that fires twice, or at the wrong moment, fails the
    // test too. The cancelled edit must log no post events.
    QCOMPARE(log, (QStringList{"beforeOpen", "afterOpen", "beforeInsert", "afterInsert", "beforePost",
                               "afterPost", "beforeEdit", "afterEdit", "afterCancel", "beforeDelete",
                               "afterDelete", "afterClose"}));
}

void TestEngineEditing::silentAbortKeepsState_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("expectedState");
    QTest::addColumn<int>("expectedRows");
    // The aborted insert still counts its unposted row, 2 + 1 = 3. In the other cases the dataset
    // keeps its 2 rows, and an abort in beforeInsert, beforeEdit or beforeDelete leaves it
    // browsing as if nothing had been asked.
    QTest::newRow("beforePost on insert") << "beforePostInsert" << int(DataSetState::Insert) << 3;
    QTest::newRow("beforePost on edit") << "beforePostEdit" << int(DataSetState::Edit) << 2;
    QTest::newRow("beforeInsert") << "beforeInsert" << int(DataSetState::Browse) << 2;
    QTest::newRow("beforeEdit") << "beforeEdit" << int(DataSetState::Browse) << 2;
    QTest::newRow("beforeDelete") << "beforeDelete" << int(DataSetState::Browse) << 2;
}

void TestEngineEditing::silentAbortKeepsState()
{
    QFETCH(QString, event);
    QFETCH(int, expectedState);
    QFETCH(int, expectedRows);
    EngineFixture f;
    f.createItems(2);
    Query q;
    openItems(q);
    // Leaves the handler by throwing Abort. The engine lets it through to the caller, and the test
    // has to catch it itself.
    auto abortNow = [](Query &) { abortSilently(); };
    bool aborted = false;
    try {
        if (event == QLatin1String("beforePostInsert")) {
            q.beforePost = abortNow;
            q.insert();
            q.fieldByName(QStringLiteral("ID")).setAsInteger(5);
            q.post();
        } else if (event == QLatin1String("beforePostEdit")) {
            q.beforePost = abortNow;
            q.edit();
            q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
            q.post();
        } else if (event == QLatin1String("beforeInsert")) {
            q.beforeInsert = abortNow;
            q.insert();
        } else if (event == QLatin1String("beforeEdit")) {
            q.beforeEdit = abortNow;
            q.edit();
        } else {
            q.beforeDelete = abortNow;
            q.deleteRecord();
        }
    } catch (const Abort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    QCOMPARE(int(q.state()), expectedState);
    QCOMPARE(q.recordCount(), expectedRows);
    if (expectedState != int(DataSetState::Browse)) {
        // The values typed are still there, and a second post without the abort goes through.
        q.beforePost = nullptr;
        // With the handler removed, the same edit can be posted; the abort did not spoil it.
        q.post();
        QCOMPARE(q.state(), DataSetState::Browse);
    }
}

void TestEngineEditing::otherExceptionsPropagate()
{
    EngineFixture f;
    f.createItems(2);
    Query q;
    openItems(q);
    // An ordinary error from a handler reaches the caller with its message, and the edit stays
    // open so that the user can correct the value.
    q.beforePost = [](Query &) { throw Error(QStringLiteral("Campo obrigatório")); };
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
    QCOMPARE(errorOf([&] { q.post(); }), QStringLiteral("Campo obrigatório"));
    QCOMPARE(q.state(), DataSetState::Edit);
    q.afterOpen = [](Query &) { throw std::runtime_error("boom"); };
    // The beforePost handler is still set and would throw, so close() has to end the open edit
    // without posting it.
    q.close();
    // An exception type that is not the engine's own must also come out as it is, not wrapped or
    // swallowed.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, q.open());
}

// Setting a field does not start an edit by itself: while browsing it is refused, and the caller
// must call edit() or insert() first.
void TestEngineEditing::setValueNeedsEditState()
{
    EngineFixture f;
    f.createItems(1);
    Query q;
    openItems(q);
    QCOMPARE(errorOf([&] { q.field(1).setAsString(QStringLiteral("x")); }),
             QStringLiteral("Dataset not in edit or insert mode"));
}

void TestEngineEditing::oldAndNewValues()
{
    EngineFixture f;
    f.createItems(2);
    Query q;
    openItems(q);
    // Switched on after the open, which still counts for the edits that follow.
    q.setCachedUpdates(true);
    // One reference serves the whole test: the field reads whatever row is current, so after
    // insert() below it shows the new row.
    Field &nome = q.fieldByName(QStringLiteral("NOME"));
    QCOMPARE(nome.oldValue().toString(), QStringLiteral("Item 1"));
    q.edit();
    nome.setAsString(QStringLiteral("Novo"));
    QCOMPARE(nome.newValue().toString(), QStringLiteral("Novo"));
    QCOMPARE(nome.oldValue().toString(), QStringLiteral("Item 1"));
    QCOMPARE(nome.asString(), QStringLiteral("Novo"));
    q.post();
    // With cached updates the old value stays the fetched one until the updates are committed.
    QCOMPARE(nome.oldValue().toString(), QStringLiteral("Item 1"));
    QCOMPARE(nome.value().toString(), QStringLiteral("Novo"));
    // Takes the current values as the new old ones. Nothing is written here, as applyUpdates() was
    // not called.
    q.commitUpdates();
    QCOMPARE(nome.oldValue().toString(), QStringLiteral("Novo"));
    // An inserted row has no old values.
    q.insert();
    nome.setAsString(QStringLiteral("Inserido"));
    QVERIFY(nome.oldValue().isNull());
    // ID was not given a value in the new row, so it has no new value either.
    QVERIFY(q.fieldByName(QStringLiteral("ID")).newValue().isNull());
    // "" stores NULL
    nome.setAsString(QString());
    QVERIFY(nome.isNull());
}

// modified() is about the edit in progress, field by field. Loading the blob or entering edit()
// does not set it, assigning a value does, and post() clears it while the new bytes stay.
void TestEngineEditing::blobModifiedFlag()
{
    EngineFixture f;
    f.createItems(2);
    f.exec("UPDATE ITENS SET ANEXO = x'0102'");
    Query q;
    openItems(q);
    Field &anexo = q.fieldByName(QStringLiteral("ANEXO"));
    QVERIFY(anexo.isBlob());
    QCOMPARE(anexo.asBytes(), QByteArray("\x01\x02", 2));
    QVERIFY(!anexo.modified());   // loaded, not changed
    q.edit();
    QVERIFY(!anexo.modified());
    anexo.setValue(QByteArray("abc"));
    QVERIFY(anexo.modified());
    QVERIFY(!q.fieldByName(QStringLiteral("NOME")).modified());
    q.post();
    QVERIFY(!anexo.modified());
    QCOMPARE(anexo.asBytes(), QByteArray("abc"));
}

// After a delete the row that followed becomes current, or the new last row if there was none.
// Deleting record 3 leads to key 2; deleting key 1 then leads to key 2 again. The third delete
// empties the dataset, and one more is an error.
void TestEngineEditing::deleteRecord()
{
    EngineFixture f;
    f.createItems(3);
    Query q;
    openItems(q);
    q.setRecNo(3);
    q.deleteRecord();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.field(0).asInteger(), 2);   // the new last row
    q.first();
    q.deleteRecord();
    QCOMPARE(q.field(0).asInteger(), 2);
    q.deleteRecord();
    QVERIFY(q.isEmpty());
    QVERIFY(!errorOf([&] { q.deleteRecord(); }).isEmpty());
    QCOMPARE(f.count("ITENS"), 3);   // no update object, not cached: memory only
}

void TestEngineEditing::nonCachedPostChangesMemoryOnly()
{
    EngineFixture f;
    f.createItems(2);
    Query q;
    openItems(q);
    q.edit();
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(99);
    q.post();
    QCOMPARE(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 99.0);
    // Without cached updates a post settles the row at once: the old value becomes 99 too, and
    // nothing is pending. The table still has 1.5, as there is no update object to write it.
    QCOMPARE(q.fieldByName(QStringLiteral("VALOR")).oldValue().toDouble(), 99.0);
    QCOMPARE(f.scalar("SELECT VALOR FROM ITENS WHERE ID = 1"), QStringLiteral("1.5"));
    QVERIFY(!q.updatesPending());
}

void TestEngineEditing::nonCachedWithUpdateObjectWritesAtOnce()
{
    EngineFixture f;
    f.createItems(2);
    UpdateSql upd;
    upd.insertSql = kInsert;
    upd.modifySql = kModify;
    upd.deleteSql = kDelete;
    Query q;
    q.setUpdateObject(&upd);
    openItems(q);
    // With an update object and no cached updates, each post or delete runs its statement
    // immediately, without applyUpdates(). The name is in the table right after the post, and the
    // delete leaves one row of two.
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("gravado"));
    q.post();
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("gravado"));
    q.deleteRecord();
    QCOMPARE(f.count("ITENS"), 1);
}

void TestEngineEditing::cachedUpdatesApply()
{
    EngineFixture f;
    f.createItems(3);
    UpdateSql upd;
    upd.insertSql = kInsert;
    upd.modifySql = kModify;
    upd.deleteSql = kDelete;
    Query q;
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    QCOMPARE(q.updateObject(), &upd);
    openItems(q);
    QVERIFY(!q.updatesPending());
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("alterado"));
    q.post();
    QVERIFY(q.updatesPending());
    // Together with the edit above this leaves one change of each kind pending: row 1 modified,
    // row 3 deleted, key 7 inserted. The count of 3 below is therefore still the original rows.
    q.last();
    q.deleteRecord();
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(7);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("novo"));
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(2.5);
    q.post();
    // nothing reached the database yet
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("Item 1"));
    QCOMPARE(f.count("ITENS"), 3);
    {
        Transaction save(*f.database);   // one save, one transaction
        q.applyUpdates();
        save.commit();
    }
    // Comes after the transaction's own commit. It clears the pending changes, so running it
    // earlier would lose them if the save then failed.
    q.commitUpdates();
    QVERIFY(!q.updatesPending());
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("alterado"));
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM ITENS WHERE ID = 3"), QStringLiteral("0"));
    QCOMPARE(f.scalar("SELECT VALOR FROM ITENS WHERE ID = 7"), QStringLiteral("2.5"));
    // Applying again does nothing.
    q.applyUpdates();
}

void TestEngineEditing::cachedUpdatesOrderAndOldValues()
{
    // The log table records the statements in the order they ran, with the bound values.
    EngineFixture f;
    f.createItems(3);
    f.exec("CREATE TABLE LOG (N INTEGER PRIMARY KEY AUTOINCREMENT, TXT TEXT)");
    f.exec("CREATE TRIGGER TI AFTER INSERT ON ITENS BEGIN INSERT INTO LOG (TXT) VALUES ('I' || NEW.ID); END");
    f.exec("CREATE TRIGGER TU AFTER UPDATE ON ITENS BEGIN INSERT INTO LOG (TXT) VALUES ('U' || OLD.ID || '>' || NEW.ID); END");
    f.exec("CREATE TRIGGER TD AFTER DELETE ON ITENS BEGIN INSERT INTO LOG (TXT) VALUES ('D' || OLD.ID); END");
    UpdateSql upd;
    upd.insertSql = kInsert;
    upd.modifySql = kModify;
    upd.deleteSql = kDelete;
    Query q;
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    openItems(q);
    // Changes are applied in the order in which each row was first changed, not grouped by kind
    // and not by position in the list.
    q.setRecNo(2);
    q.edit();                                             // 1st: key 2 becomes 20 (OLD_ID = 2)
    // The key itself changes, so the statement must set ID to 20 and look for 2. Using the new key
    // in the WHERE would find no row.
    q.fieldByName(QStringLiteral("ID")).setAsInteger(20);
    q.post();
    q.insert();                                           // 2nd: insert 9
    q.fieldByName(QStringLiteral("ID")).setAsInteger(9);
    q.post();
    q.first();
    q.deleteRecord();                                     // 3rd: delete 1
    // The rows are now 9, 20 and 3, since 9 went in before 20 and row 1 is deleted. The last
    // record is the original row 3.
    q.setRecNo(q.recordCount());
    q.edit();                                             // 4th: row 3, edited twice: one update
    q.fieldByName(QStringLiteral("VALOR")).setAsFloat(100);
    q.post();
    // The second edit joins the pending one. The single update still has to compare VALOR with the
    // value first fetched, not with the 100 just posted, or it would match nothing.
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("duas vezes"));
    q.post();
    q.applyUpdates();
    // Reads the log back as one line: U2>20 is the changed key, I9 the insert, D1 the delete, and
    // U3>3 the one update for both edits of row 3.
    QCOMPARE(f.scalar("SELECT GROUP_CONCAT(TXT, ',') FROM (SELECT TXT FROM LOG ORDER BY N)"),
             QStringLiteral("U2>20,I9,D1,U3>3"));
    QCOMPARE(f.scalar("SELECT NOME || '/' || VALOR FROM ITENS WHERE ID = 3"), QStringLiteral("duas vezes/100"));
}

void TestEngineEditing::updateFailedWhenNotExactlyOneRow_data()
{
    QTest::addColumn<QString>("interference");
    QTest::newRow("row changed by someone else") << "UPDATE ITENS SET VALOR = 77 WHERE ID = 1";
    QTest::newRow("row deleted by someone else") << "DELETE FROM ITENS WHERE ID = 1";
    // This statement is not run. Its ending is a marker that makes the test insert a second row
    // with key 1 and VALOR 1.5 instead.
    QTest::newRow("statement hits two rows") << "UPDATE ITENS SET ID = 1, VALOR = 1.5 WHERE ID = 2 AND 0";
}

void TestEngineEditing::updateFailedWhenNotExactlyOneRow()
{
    QFETCH(QString, interference);
    EngineFixture f;
    // Made by hand without a primary key, since the third case needs two rows with the same key.
    f.exec("CREATE TABLE ITENS (ID NUMBER(10), NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE, ANEXO BLOB)");
    f.exec("INSERT INTO ITENS VALUES (1, 'a', 1.5, NULL, NULL)");
    f.exec("INSERT INTO ITENS VALUES (2, 'b', 3, NULL, NULL)");
    UpdateSql upd;
    upd.modifySql = kModify;
    Query q;
    renameFirstCached(q, upd, QStringLiteral("meu"));
    if (interference.endsWith(QLatin1String("AND 0")))   // a duplicate key: the WHERE matches 2 rows
        f.exec("INSERT INTO ITENS VALUES (1, 'dup', 1.5, NULL, NULL)");
    else
        f.exec(interference.toUtf8().constData());
    // Exactly one row must be affected. The changed VALOR and the deleted row both give 0, the
    // duplicate key gives 2, and all three end in the same message.
    QCOMPARE(errorOf([&] { q.applyUpdates(); }), QStringLiteral("Update failed"));
    QVERIFY(q.updatesPending());   // still there to retry or cancel
    // In the duplicate case the statement did rename both rows before the count was checked, so
    // this also shows that it was undone.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM ITENS WHERE NOME = 'meu'"), QStringLiteral("0"));
}

void TestEngineEditing::applyIsAtomicWithoutTransaction()
{
    EngineFixture f;
    f.createItems(2);
    UpdateSql upd;
    upd.modifySql = kModify;
    // Row 2 is deleted in the query, so the statement looks for key 1002 and finds nothing. The
    // rename of row 1, applied before it, succeeds.
    upd.deleteSql = QStringList{QStringLiteral("DELETE FROM ITENS WHERE ID = :OLD_ID + 1000")};   // affects 0 rows
    Query q;
    renameFirstCached(q, upd, QStringLiteral("primeiro"));
    q.last();
    q.deleteRecord();
    QCOMPARE(errorOf([&] { q.applyUpdates(); }), QStringLiteral("Update failed"));
    // The apply worked without a transaction of the caller's and must not leave one open after
    // failing.
    QVERIFY(!f.connection->inTransaction());
    // The first statement succeeded but was undone with the failing one.
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("Item 1"));
}

void TestEngineEditing::applyLeavesNothingInsideCallerTransaction_data()
{
    // The 1st pending change (row 1 renamed) succeeds, the 2nd fails: the caller's own write
    // before the apply must survive, the apply's 1st statement must not.
    QTest::addColumn<QStringList>("failingInsert");
    QTest::addColumn<QString>("error");
    // An update stands in for the insert here. It runs without a database error but touches no
    // row, so the failure comes from the row count, while the second case fails in the database
    // itself.
    QTest::newRow("statement hits no row") << QStringList{QStringLiteral("UPDATE ITENS SET NOME = :NOME WHERE ID = -1")}
                                           << QStringLiteral("Update failed");
    QTest::newRow("constraint") << kInsert << QStringLiteral("UNIQUE constraint failed: ITENS.ID");
}

void TestEngineEditing::applyLeavesNothingInsideCallerTransaction()
{
    QFETCH(QStringList, failingInsert);
    QFETCH(QString, error);
    EngineFixture f;
    f.createItems(2);
    UpdateSql upd;
    upd.modifySql = kModify;
    upd.insertSql = failingInsert;
    Query q;
    renameFirstCached(q, upd, QStringLiteral("primeiro"));
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(2);   // a key that exists
    q.post();
    {
        Transaction t(*f.database);
        // The caller's own write, which has to come through the failed apply and be committed
        // below. The apply can therefore not simply roll back the whole transaction.
        f.connection->execute(QStringLiteral("UPDATE ITENS SET VALOR = 9 WHERE ID = 2"));
        const QString message = errorOf([&] { q.applyUpdates(); });
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(f.connection->inTransaction());   // the caller's transaction goes on
        t.commit();
    }
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("Item 1"));
    QCOMPARE(f.scalar("SELECT VALOR FROM ITENS WHERE ID = 2"), QStringLiteral("9"));
    QCOMPARE(f.count("ITENS"), 2);
    // Still pending: the user corrects the new row and saves again.
    QVERIFY(q.updatesPending());
    // Puts a working statement in place for the first case; in the second it is already this one,
    // and only the key needs correcting.
    upd.insertSql = kInsert;
    q.last();
    // Editing a new row that is still pending keeps it an insert. Sent as an update it would find
    // no row to change, and the table would not reach 3 rows.
    q.edit();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(3);
    q.post();
    {
        Transaction t(*f.database);
        q.applyUpdates();
        t.commit();
    }
    // Needed after the successful save: applyUpdates() alone does not settle the changes, as the
    // queries here can still be cancelled until this call.
    q.commitUpdates();
    QVERIFY(!q.updatesPending());
    QCOMPARE(f.scalar("SELECT NOME FROM ITENS WHERE ID = 1"), QStringLiteral("primeiro"));
    QCOMPARE(f.count("ITENS"), 3);
}

void TestEngineEditing::cancelUpdatesRestores()
{
    EngineFixture f;
    f.createItems(600);   // more than one rowset
    Query q;
    q.setCachedUpdates(true);
    openItems(q);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
    q.post();
    q.next();
    q.deleteRecord();
    // After the delete of row 2 the current row is 3, so the new row goes in before it: 1, -1, 3
    // and so on. Record 500 is therefore still key 500.
    q.insert();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(-1);
    q.post();
    q.setRecNo(500);   // fetches rows after the first change
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("y"));
    q.post();
    QVERIFY(q.updatesPending());
    // Has to undo an edit, a delete and an insert near the start and an edit far down, including
    // rows that were fetched after the first changes were made.
    q.cancelUpdates();
    QVERIFY(!q.updatesPending());
    QCOMPARE(q.recordCount(), 600);
    // Checks each row, not just the changed ones, so a restored row in the wrong place is found:
    // row 0 must be key 1 with "Item 1", row 599 key 600.
    for (int i = 0; i < 600; ++i) {
        QCOMPARE(q.rowValue(i, 0).toInt(), i + 1);
        QCOMPARE(q.rowValue(i, 1).toString(), QStringLiteral("Item %1").arg(i + 1));
    }
}

void TestEngineEditing::inMemoryTable()
{
    // A query that selects nothing plus comment-only statements: an in-memory table.
    EngineFixture f;
    f.createItems(3);
    UpdateSql upd;
    // Three ways to write a statement with nothing to run: a block comment, a line comment with an
    // empty line, and blanks. The apply must skip them and count them as done; an affected-row
    // check would fail with "Update failed".
    upd.insertSql = QStringList{QStringLiteral("/* nada */")};
    upd.modifySql = QStringList{QStringLiteral("-- nada"), QString()};
    upd.deleteSql = QStringList{QStringLiteral("  ")};
    Query q;
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    // The condition is never true, so the query brings the columns and their types but no rows.
    q.setSql(QStringLiteral("SELECT ID, NOME FROM ITENS WHERE 1 = 0"));
    q.open();
    QVERIFY(q.isEmpty());
    for (int i = 1; i <= 3; ++i) {
        q.append();
        q.fieldByName(QStringLiteral("ID")).setAsInteger(i);
        q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("crit %1").arg(i));
        q.post();
    }
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("mudado"));
    q.post();
    q.last();
    // The third row was itself only a pending insert, so deleting it leaves two rows.
    q.deleteRecord();
    // Runs no SQL, yet has to succeed, so that commitUpdates() can make the rows in memory
    // permanent. ITENS keeps its 3 rows.
    q.applyUpdates();
    q.commitUpdates();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.rowValue(0, 1).toString(), QStringLiteral("mudado"));
    QCOMPARE(f.count("ITENS"), 3);
    QVERIFY(f.scalar("SELECT COUNT(*) FROM ITENS WHERE NOME = 'mudado'") == QLatin1String("0"));
    // committed in-memory rows survive a later cancel
    q.append();
    q.fieldByName(QStringLiteral("ID")).setAsInteger(9);
    q.post();
    // Goes back to the last commitUpdates(), not to the empty result that was opened: only the new
    // row 9 disappears.
    q.cancelUpdates();
    QCOMPARE(q.recordCount(), 2);
}

// Changes may be collected without an update object, but applying them needs one; with a change
// pending the call must fail and not pass silently.
void TestEngineEditing::applyNeedsUpdateObject()
{
    EngineFixture f;
    f.createItems(1);
    Query q;
    q.setCachedUpdates(true);
    openItems(q);
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("x"));
    q.post();
    QVERIFY(!errorOf([&] { q.applyUpdates(); }).isEmpty());
}

void TestEngineEditing::signalsForViews()
{
    EngineFixture f;
    f.createItems(3);
    Query q;
    QSignalSpy reset(&q, &Query::rowsReset);
    QSignalSpy changed(&q, &Query::rowChanged);
    QSignalSpy current(&q, &Query::currentRowChanged);
    QSignalSpy state(&q, &Query::stateChanged);
    QSignalSpy opened(&q, &Query::opened);
    openItems(q);
    QCOMPARE(opened.size(), 1);
    QVERIFY(reset.size() >= 1);
    // The calls are counted, so two of them need two enableControls() before the views hear
    // anything again.
    q.disableControls();
    q.disableControls();
    QVERIFY(q.controlsDisabled());
    reset.clear();
    current.clear();
    state.clear();
    changed.clear();
    // Moves, edits, posts and cancels with the controls disabled, so that each of the four signals
    // had an occasion to fire. None may get out.
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("z"));
    q.post();
    q.insert();
    q.cancel();
    QCOMPARE(reset.size(), 0);
    QCOMPARE(current.size(), 0);
    QCOMPARE(state.size(), 0);
    QCOMPARE(changed.size(), 0);
    q.enableControls();
    QCOMPARE(reset.size(), 0);   // count not yet 0
    q.enableControls();
    // Whatever happened meanwhile is announced as one full reset, and the views read everything
    // again.
    QCOMPARE(reset.size(), 1);
    QVERIFY(!q.controlsDisabled());
    q.next();
    QCOMPARE(current.size(), 2);   // one from enableControls, one from next
    q.edit();
    // One signal, from edit() alone: enabling the controls did not report a change of state.
    QCOMPARE(state.size(), 1);
    q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("w"));
    // Sent as soon as the value is set, before any post, so a view shows what is being typed.
    QCOMPARE(changed.size(), 1);
    // The signal carries the row counted from 0. The first next() led to record 2 and the later
    // one to record 3, which is row 2.
    QCOMPARE(changed[0][0].toInt(), 2);
}

QTEST_GUILESS_MAIN(TestEngineEditing)
#include "tst_engine_editing.moc"
