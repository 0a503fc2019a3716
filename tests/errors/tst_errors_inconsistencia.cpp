// The accounting-inconsistency path of the error dialog: an error carrying "CTB_ONLINE" records
// the user's pending inconsistencies, lists them modally and resets them afterwards, each block
// in a transaction of its own; with nothing to list the error is shown translated; a listing
// that fails still resets; the lower-case marker is an ordinary error.

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

#include "data/Utilities.h"
#include "engine/Connection.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "report/Report.h"
#include "tests/module/ModuleFixture.h"
#include "tests/report/PdfReader.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"
#include "ui/EventGuard.h"
#include "ui/LanguageDispatcher.h"

namespace {

using Form = TF_ProcessarContabilizacaoInconsistencia;

// Rows stored under this name are the ones the tests expect to see listed and reset. Rows of
// another user must survive.
const QString Usuario = QStringLiteral("COMPRADOR");

// A description longer than the list's 250 characters, with accents and the "Nº" sign.
QString descricaoLonga()
{
    // Each piece is 65 characters, so the loop stops after 31 of them (2015 characters) and the
    // cut below leaves exactly 2000. The running number makes every piece different, so a lost or
    // swapped part shows up in a comparison.
    QString text;
    for (int i = 1; text.size() < 2000; ++i)
        text += QStringLiteral("Nº %1: lançamento sem objeto de custo na conta contábil 3.1.04; ").arg(i, 3, 10, QLatin1Char('0'));
    return text.left(2000);
}

// The statements the connection runs on the database, reduced to the transactions and the two
// blocks of the inconsistency package.
class BlockTrace
{
public:
    // Watches one connection from construction to destruction. Statements run before or after that
    // span are not recorded, so tests finish their set-up first.
    explicit BlockTrace(dbe::Connection &connection) : m_db(connection.sqliteHandle())
    {
        // SQLite keeps one trace callback per connection, so this replaces any earlier one. The
        // callback gets this object's address, which must therefore stay put while the trace is
        // on.
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &BlockTrace::onStatement, this);
    }
    // A zero mask and null callback switch tracing off. Without this the connection, which
    // outlives the trace, would call into a destroyed object. The connection must still be open
    // here.
    ~BlockTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // A copy would not be the object registered with SQLite, yet its destructor would end the
    // original's trace.
    BlockTrace(const BlockTrace &) = delete;
    BlockTrace &operator=(const BlockTrace &) = delete;

    const QStringList &events() const { return m_events; }

private:
    // Static because SQLite takes a plain C function pointer. For a statement event the third
    // argument is the sqlite3_stmt about to run.
    static int onStatement(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<BlockTrace *>(context);
        // sqlite3_sql gives the text with its placeholders, not the bound values, so user data
        // cannot match a pattern below. Upper-casing makes the comparisons independent of how the
        // SQL was written.
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))).trimmed().toUpper();
        if (sql == QLatin1String("BEGIN IMMEDIATE"))   // a write transaction takes its lock at once
            self->m_events << QStringLiteral("BEGIN");
        else if (sql == QLatin1String("BEGIN") || sql == QLatin1String("COMMIT") || sql == QLatin1String("ROLLBACK"))
            self->m_events << sql;
        else if (sql.contains(QLatin1String("PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA")))
            self->m_events << QStringLiteral("grava");
        else if (sql.contains(QLatin1String("PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA")))
            self->m_events << QStringLiteral("zera");
        else if (sql.startsWith(QLatin1String("DELETE FROM DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO")))
            self->m_events << QStringLiteral("delete");
        // SQLite asks trace callbacks to return zero.
        return 0;
    }

    // Borrowed from the connection and never closed here.
    sqlite3 *m_db;
    QStringList m_events;
};

// Two separate write transactions, in this order. The first must be committed before the reset
// begins, and a ROLLBACK or a missing COMMIT in either makes the comparison fail.
const QStringList BothBlocks{QStringLiteral("BEGIN"), QStringLiteral("grava"), QStringLiteral("COMMIT"),
                             QStringLiteral("BEGIN"), QStringLiteral("zera"),  QStringLiteral("delete"),
                             QStringLiteral("COMMIT")};

// What the list showed while it was open.
struct ListSeen
{
    // The callback copies everything into this struct because the window is closed by the time the
    // test checks it. If the list never opens, the defaults stay and the checks fail.
    bool opened = false;
    bool modal = false;
    QString caption;
    QStringList headers;
    QStringList rows;              // the grid's cells of each row joined by "|"
    // The footer's text under the company column, for example "Total:3".
    QString total;
    QString empresa;
    QString periodo;
    // Starts at -1 so that "never read" differs from an empty table.
    int sessionRows = -1;          // rows of the session's list table while the list is open
    QString gridName;              // the grid's accessible name
    bool imprimeCaption = false;
};

} // namespace

// One database serves all the tests. Before each one, init() leaves a single pending row of
// another user; after each one, cleanup() empties the session's list and drops unused window
// callbacks, so tests do not depend on their order.
class TestInconsistencia : public QObject
{
    Q_OBJECT

private:
    // Exists from initTestCase() to cleanupTestCase(); db() dereferences it unchecked and is valid
    // only in between.
    std::unique_ptr<ModuleFixture> m_fixture;
    // Read once, so the inserted dates and the expected texts are built from the same day.
    QDate m_today;

    testsupport::FixtureDatabase &db() { return *m_fixture->db; }

    void addPending(int id, const QString &user, int company, const QDate &date, const QString &chave,
                    const QString &especie, const QString &documento, const QString &descricao)
    {
        // Writes the physical table, whose name joins schema and table with two underscores. The
        // date is bound as a day number; the invalid QTime makes QDateTime use midnight, so the
        // value carries no time of day.
        db().exec(QStringLiteral("INSERT INTO DURVO_FIS__INCONSISTENCIA_PENDENTE (ID_INCONSISTENCIA_PENDENTE, "
                                 "USUARIO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                  {id, user, company, dbe::toDays(QDateTime(date, QTime())), chave, especie, documento, descricao});
    }

    // The user's three postings (inserted out of order) and one of another user.
    void addUserRows()
    {
        // Keys go in as K-3, K-2, K-1 while the list must show K-1, K-2, K-3, so neither insertion
        // order nor id order can pass for the right sorting. K-2 belongs to company 3, which shows
        // that the list is not limited to company 1.
        addPending(1, Usuario, 1, m_today, QStringLiteral("K-3"), QStringLiteral("NFE"), QStringLiteral("DOC-3"),
                   QStringLiteral("Período contábil fechado."));
        addPending(2, Usuario, 3, m_today.addDays(-1), QStringLiteral("K-2"), QStringLiteral("NFE"),
                   QStringLiteral("DOC-2"), QStringLiteral("Conta 1.1.3.02 não encontrada."));
        addPending(3, Usuario, 1, m_today.addDays(-1), QStringLiteral("K-1"), QStringLiteral("CTE"),
                   QStringLiteral("DOC-1"), descricaoLonga());
    }

    // A row of the session's list, as the package records it.
    void addListed(int company, const QDate &date, const QString &chave, const QString &especie,
                   const QString &documento, const QString &descricao)
    {
        // Fills the connection's own temporary table directly, so the report tests need neither
        // the error path nor the recording block.
        db().exec(QStringLiteral("INSERT INTO temp.DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, "
                                 "CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                  {company, dbe::toDays(QDateTime(date, QTime())), chave, especie, documento, descricao});
    }

    QStringList pendingKeys()
    {
        // group_concat over no rows gives NULL, which becomes an empty list; splitting an empty
        // string would give a list with one empty entry instead. The inner query sorts the keys,
        // so expected lists must be sorted too, and a key may not contain a comma.
        const QVariant keys = db().value(QStringLiteral(
            "SELECT group_concat(CHAVE, ',') FROM (SELECT CHAVE FROM DURVO_FIS__INCONSISTENCIA_PENDENTE ORDER BY CHAVE)"));
        return keys.isNull() ? QStringList() : keys.toString().split(QLatin1Char(','));
    }

    int sessionRows()
    {
        // Counts through the engine's own query and the dotted table name, as application code
        // does. The SELECT matches none of the patterns in BlockTrace, so calling this under a
        // trace adds no event.
        dbe::Query count;
        count.setSql(QStringLiteral("SELECT COUNT(*) N FROM DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO"));
        count.open();
        return count.fieldByName(QStringLiteral("N")).asInteger();
    }

    // Raises the error as the database does (its substitute routine fails with the marker) or as
    // a plain error with the given text, from inside an event handler.
    static void raise(bool viaDatabase, const QString &text)
    {
        // There is no catch here: callers rely on the guard to take the exception, and go straight
        // on to their checks.
        ui::guard([&] {
            // On this way the text must already be the complete message, code and marker included.
            // On the database way it is just the reason.
            if (!viaDatabase)
                throw dbe::Error(text);
            dbe::Query falha;
            falha.setSql(QStringLiteral("BEGIN DURVO_FIS.PKG_TESTE_CONTABIL.falha_ctb_online(:motivo); END;"));
            falha.paramByName(QStringLiteral("motivo")).setAsString(text);
            falha.execSql();
        });
    }

    // Only registers the callback, so it must be called before the error is raised. The struct is
    // captured by reference and must live until the list has closed.
    void watchTheList(ListSeen &seen)
    {
        ui::whenModalOpens([this, &seen](QWidget *window) {
            auto *form = qobject_cast<Form *>(window);
            // A failed check here returns from the callback, not from the test function; the
            // fields not yet filled then keep their defaults.
            QVERIFY2(form, qPrintable(window->objectName()));
            seen.opened = true;
            seen.modal = form->isModal();
            seen.caption = form->windowTitle();
            ui::DataGrid *grid = form->cxGrid1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                seen.headers << grid->model()->headerData(c, Qt::Horizontal).toString();
            // The model may load its rows in portions, and rowCount() covers just those loaded so
            // far. Fetching to the end first keeps the copy and its row count complete.
            while (grid->model()->canFetchMore({}))
                grid->model()->fetchMore({});
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    cells << grid->model()->index(r, c).data().toString();
                seen.rows << cells.join(QLatin1Char('|'));
            }
            seen.total = form->cxGrid1Rodape->summaryText(QStringLiteral("CODIGO_EMPRESA"));
            seen.empresa = form->sEmpresaContabil;
            seen.periodo = form->sPeriodoContabil;
            // Read while the window is still open, because the reset that follows empties this
            // table.
            seen.sessionRows = sessionRows();
            seen.gridName = QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name);
            seen.imprimeCaption = form->B_Imprime->caption() == QStringLiteral("&Imprime");
            // The user closes the list with Esc from the grid.
            QVERIFY(QTest::qWaitForWindowActive(form));
            // Esc is sent to the grid itself, which checks that the grid does not keep the key
            // from closing the window.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Escape);
            // qFail records the failure without leaving the function. The reject() after it ends
            // the modal loop, which would otherwise keep the test waiting.
            if (form->isVisible()) {
                QTest::qFail("Esc did not close the list", __FILE__, __LINE__);
                form->reject();
            }
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the fixture is created, so that anything reading the variable during start-up
        // already sees a path that is not expected to exist.
        qputenv("ERP_MODULE_CONFIG", "/nonexistent/module.conf");
        m_fixture = std::make_unique<ModuleFixture>();
        module::dbSync(&db().connection());
        m_today = DataHoraServidor().date();
        // Mixed case and accents are deliberate: the tests below check how the name comes out in
        // capitals.
        db().exec(QStringLiteral("INSERT INTO DURVO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Usinagem Três Irmãos')"));
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void init()
    {
        db().exec(QStringLiteral("DELETE FROM DURVO_FIS__INCONSISTENCIA_PENDENTE"));
        // G-1 must still be pending after every reset, which proves that the reset is confined to
        // the user's own rows.
        addPending(9, QStringLiteral("GERENTE"), 1, m_today, QStringLiteral("G-1"), QStringLiteral("NFE"),
                   QStringLiteral("DOC-9"), QStringLiteral("De outro usuário."));
    }

    void cleanup()
    {
        // markerPath leaves its second callback unused when it passes. Left in place, it would
        // take the first window of the next test.
        ui::clearModalCallbacks();
        db().exec(QStringLiteral("DELETE FROM temp.DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO"));
    }

    void markerPath_data()
    {
        QTest::addColumn<bool>("viaDatabase");
        QTest::addColumn<QString>("raised");
        QTest::addColumn<bool>("userRows");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QString>("shown");           // the error dialog's text; empty: not shown
        QTest::addColumn<QStringList>("pendingAfter");

        // The expected result when no reset runs: all four rows, in the sorted order pendingKeys()
        // gives.
        const QStringList everyKey{"G-1", "K-1", "K-2", "K-3"};
        QTest::newRow("marker with rows: listed, then reset")
            << true << "Lote 12 sem conta" << true << true << BothBlocks << QString() << QStringList{"G-1"};
        // The other user's row is pending here too, but it does not count as something to list.
        QTest::newRow("marker without rows: both blocks, then the translated error")
            << true << "Lote 12 sem conta" << false << false << BothBlocks
            << "A contabilização on-line falhou: Lote 12 sem conta" << QStringList{"G-1"};
        // Lower case runs neither block and keeps the user's rows, yet the text is translated just
        // as for the upper-case marker.
        QTest::newRow("marker in lower case: an ordinary error")
            << false << "ORA-20100: ctb_online - Lote 12 sem conta" << true << false << QStringList()
            << "A contabilização on-line falhou: Lote 12 sem conta" << everyKey;
    }

    void markerPath()
    {
        QFETCH(bool, viaDatabase);
        QFETCH(QString, raised);
        QFETCH(bool, userRows);
        QFETCH(bool, listed);
        QFETCH(QStringList, blocks);
        QFETCH(QString, shown);
        QFETCH(QStringList, pendingAfter);
        if (userRows)
            addUserRows();

        ListSeen list;
        QString dialogText;
        bool dialogOpened = false;
        if (listed) {
            watchTheList(list);
        } else {
            ui::whenModalOpens([&](QWidget *window) {
                auto *dialog = qobject_cast<TF_Erro *>(window);
                QVERIFY2(dialog, qPrintable(window->objectName()));
                dialogOpened = true;
                dialogText = dialog->Memo1->toPlainText();
                dialog->SpeedButton1->click();
            });
        }
        // Only one window may open: a second one is noted and closed.
        bool secondWindow = false;
        // Callbacks are used up one per window, in the order registered, so this one runs only if
        // a second window appears.
        ui::whenModalOpens([&secondWindow](QWidget *window) {
            secondWindow = true;
            window->close();
        });
        // F_Erro is shared between tests and keeps its last technical message; a leftover would
        // falsify both checks on it below.
        F_Erro->sMensagemTecnica.clear();
        // Starts after the set-up inserts, so the events belong to the raised error alone.
        BlockTrace trace(db().connection());
        raise(viaDatabase, raised);

        QVERIFY(!secondWindow);
        // Exactly one left means that the first callback was used and the second was not. Two
        // would mean that no window opened at all.
        QCOMPARE(ui::pendingModalCallbacks(), 1);
        QCOMPARE(trace.events(), blocks);
        QCOMPARE(sessionRows(), 0);
        QCOMPARE(pendingKeys(), pendingAfter);
        if (!listed) {
            QVERIFY(dialogOpened);
            QCOMPARE(dialogText, shown);
            // The translated text goes to the dialog, while the technical message keeps the reason
            // given by the database or the thrown error.
            QVERIFY2(F_Erro->sMensagemTecnica.contains(QLatin1String("Lote 12 sem conta")),
                     qPrintable(F_Erro->sMensagemTecnica));
            return;
        }
        // The error itself is not shown on this path: the list stands for it.
        QVERIFY(F_Erro->sMensagemTecnica.isEmpty());
        QVERIFY(list.opened);
        QVERIFY(list.modal);
        QCOMPARE(list.caption, QStringLiteral("Inconsistências Contábeis"));
        QCOMPARE(list.headers, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        const QString ontem = m_today.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        const QString hoje = m_today.toString(QStringLiteral("dd/MM/yyyy"));
        // By date and kind; the grid's description stops at 250 characters.
        QCOMPARE(list.rows, (QStringList{
                                QStringLiteral("1|%1|K-1|CTE|DOC-1|%2").arg(ontem, descricaoLonga().left(250)),
                                QStringLiteral("3|%1|K-2|NFE|DOC-2|Conta 1.1.3.02 não encontrada.").arg(ontem),
                                QStringLiteral("1|%1|K-3|NFE|DOC-3|Período contábil fechado.").arg(hoje),
                            }));
        QCOMPARE(list.total, QStringLiteral("Total:3"));
        // Three rows while the list was open, against none once the error has been handled.
        QCOMPARE(list.sessionRows, 3);
        // Only unaccented letters are raised, as SQLite's upper() does: "Três" becomes "TRêS".
        QCOMPARE(list.empresa, QStringLiteral("USINAGEM TRêS IRMãOS"));
        // The period runs from today to today even though two of the rows are dated yesterday, so
        // it is not derived from the rows.
        QCOMPARE(list.periodo, hoje + QStringLiteral(" a ") + hoje);
        QCOMPARE(list.gridName, QStringLiteral("Inconsistências Contábeis"));
        QVERIFY(list.imprimeCaption);
    }

    // The report read back from its PDF: A4, the header with company and period, the column
    // titles, every row over two pages with the footer on each, and the long description whole.
    void reportPrintsEveryRowWhole()
    {
        const QString longa = descricaoLonga();
        addListed(1, m_today.addDays(-30), QStringLiteral("K-LONGA"), QStringLiteral("NFE"), QStringLiteral("DOC-LONGO"), longa);
        // In C++ the remainder keeps the sign of -i, so the offsets run from 0 to -6 days: i = 10
        // gives -3. The long row, 30 days back, is therefore the oldest. Odd numbers go to company
        // 1, even ones to company 3.
        for (int i = 1; i <= 60; ++i)
            addListed(i % 2 ? 1 : 3, m_today.addDays(-i % 7), QStringLiteral("K-%1").arg(i, 3, 10, QLatin1Char('0')),
                      QStringLiteral("NFE"), QStringLiteral("D-%1").arg(i, 3, 10, QLatin1Char('0')),
                      QStringLiteral("Falha %1.").arg(i));
        Form form;
        const QString hoje = m_today.toString(QStringLiteral("dd/MM/yyyy"));
        // The form is never shown; the report is rendered directly from it.
        const testreport::PdfReader pdf(form.Relatorio->toPdf());

        QCOMPARE(pdf.pageSize(), QStringLiteral("595 x 842"));     // A4 in points
        // At least one page break is needed, or the footer and row checks below would say nothing
        // about continuation pages.
        QVERIFY2(pdf.pageCount() >= 2, qPrintable(pdf.info()));
        const QStringList first = pdf.lines(1);
        QVERIFY2(first.value(0).endsWith(QStringLiteral("Relação Inconsistências Contabilização")), qPrintable(first.join('\n')));
        QVERIFY(first.contains(QStringLiteral("Empresa: USINAGEM TRêS IRMãOS")));
        QVERIFY(first.contains(QStringLiteral("Período: %1 a %1").arg(hoje)));
        QVERIFY(first.contains(QStringLiteral("Empresa Data Chave Espécie Documento Descrição")));
        for (int page = 1; page <= pdf.pageCount(); ++page) {
            const QStringList lines = pdf.lines(page);
            QVERIFY2(lines.last() == QStringLiteral("DOVRENTA Software Emissão: %1 Pag.: %2").arg(hoje).arg(page),
                     qPrintable(lines.last()));
        }

        const QStringList words = pdf.words();
        // Exactly one occurrence catches a row lost at a page break as well as one printed twice.
        QCOMPARE(words.count(QStringLiteral("K-LONGA")), 1);
        for (int i = 1; i <= 60; ++i) {
            const QString chave = QStringLiteral("K-%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY2(words.count(chave) == 1, qPrintable(chave));
        }
        // The oldest row comes first, its description whole and in order over many lines.
        const QString raw = pdf.rawText();
        // The description wraps at places the test cannot predict, so white space is removed from
        // both sides before comparing.
        const QString compacto = QString(raw).remove(QRegularExpression(QStringLiteral("\\s")));
        // The match must be unbroken from the date to the last character of the description. Text
        // of another row or a page footer in between would make it fail.
        QVERIFY(compacto.contains(QStringLiteral("%1K-LONGANFEDOC-LONGO").arg(m_today.addDays(-30).toString(QStringLiteral("dd/MM/yyyy")))
                                  + QString(longa).remove(QRegularExpression(QStringLiteral("\\s")))));
        // The description holds this phrase 31 times; asking for 20 on page one shows that the
        // bulk of it is printed there.
        QVERIFY(pdf.text(1).count(QStringLiteral("lançamento sem objeto")) >= 20);
    }

    // "Imprime" shows the report on screen, from where it prints or becomes a PDF.
    void imprimeShowsTheReport()
    {
        addListed(1, m_today, QStringLiteral("K-1"), QStringLiteral("NFE"), QStringLiteral("DOC-1"), QStringLiteral("Falha."));
        Form form;
        QString title;
        bool maximised = false;
        ui::whenModalOpens([&](QWidget *window) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
            QVERIFY2(preview, qPrintable(window->metaObject()->className()));
            title = preview->windowTitle();
            maximised = preview->windowState() & Qt::WindowMaximized;
            preview->close();
        });
        // Alt+I, the button's mnemonic, from the grid.
        QVERIFY(testsupport::showActive(&form));
        QTest::keyClick(form.cxGrid1, Qt::Key_I, Qt::AltModifier);   // an animated click
        // The click is completed later by the event loop, so the title is polled. The callback
        // sets both values without returning to the loop in between, so the window state is ready
        // once the title is.
        QTRY_COMPARE(title, QStringLiteral("Relação Inconsistências Contabilização"));
        QVERIFY(maximised);
    }

    // The list and its report follow the dispatcher's language; screen readers name the grid,
    // the print button and the total.
    void textsInEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");   // caption, print button, first column, total, report title
        QTest::newRow("Portuguese") << int(ui::LanguageDispatcher::Portuguese)
                                    << QStringList{"Inconsistências Contábeis", "Imprime", "Empresa", "Total",
                                                   "Relação Inconsistências Contabilização"};
        QTest::newRow("Spanish") << int(ui::LanguageDispatcher::Spanish)
                                 << QStringList{"Inconsistencias Contables", "Imprime", "Empresa", "Total",
                                                "Relación de Inconsistencias de Contabilización"};
        QTest::newRow("English") << int(ui::LanguageDispatcher::English)
                                 << QStringList{"Accounting Inconsistencies", "Print", "Company", "Total",
                                                "Accounting Posting Inconsistencies"};
    }

    void textsInEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // Built before the language changes, so the test covers the retranslation of an existing
        // form, not just its construction.
        Form form;
        ui::LanguageDispatcher::instance()->setActiveLanguage(language);
        // The accessible name carries no mnemonic sign: the button's caption is "&Imprime", its
        // name "Imprime".
        const auto name = [](QObject *object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); };
        const QStringList seen{form.windowTitle(), name(form.B_Imprime),
                               form.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), name(form.cxGrid1Rodape->summaryCell(QStringLiteral("CODIGO_EMPRESA"))),
                               form.Relatorio->title};
        const QString gridName = name(form.cxGrid1);
        // Portuguese is restored before the comparisons, because a failing QCOMPARE leaves the
        // function at once and would pass the language on to the next test.
        ui::LanguageDispatcher::instance()->setActiveLanguage(ui::LanguageDispatcher::Portuguese);
        QCOMPARE(seen, texts);
        QCOMPARE(gridName, texts.first());
    }

    // The list cannot be made (here its company name cannot be read): the reset block still runs,
    // the user's rows are done with, and the failure goes on to the caller.
    void listingFailsResetStillRuns()
    {
        addUserRows();
        // With the table renamed, reading the company name fails in the database, after the first
        // block has recorded the rows.
        db().exec(QStringLiteral("ALTER TABLE DURVO_FIS__EMPRESA RENAME TO DURVO_FIS__EMPRESA_AUSENTE"));
        bool opened = false;
        ui::whenModalOpens([&opened](QWidget *window) {
            opened = true;
            window->close();
        });
        QString failure;
        {
            BlockTrace trace(db().connection());
            try {
                // Translate is called directly, without ui::guard, so that the listing's failure
                // reaches this catch. A plain dbe::Error is enough, since the marker is recognised
                // in the message text.
                F_Erro->Translate(nullptr, dbe::Error(QStringLiteral("ORA-20100: CTB_ONLINE - Lote 12 sem conta")));
            } catch (const dbe::Error &error) {
                failure = error.message();
            }
            // The same events as on the normal path: the failure between the two blocks neither
            // rolls back the first nor prevents the second.
            QCOMPARE(trace.events(), BothBlocks);
        }
        db().exec(QStringLiteral("ALTER TABLE DURVO_FIS__EMPRESA_AUSENTE RENAME TO DURVO_FIS__EMPRESA"));
        // The original message does not contain "EMPRESA", so finding it shows that the caller
        // received the listing's own failure.
        QVERIFY2(failure.contains(QLatin1String("EMPRESA"), Qt::CaseInsensitive), qPrintable(failure));
        QVERIFY(!opened);
        QCOMPARE(sessionRows(), 0);
        QCOMPARE(pendingKeys(), QStringList{"G-1"});
    }
};

QTEST_MAIN(TestInconsistencia)
#include "tst_errors_inconsistencia.moc"
