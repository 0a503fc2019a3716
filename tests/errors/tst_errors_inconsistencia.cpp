// The accounting-inconsistency path of the error dialog: an error carrying "CTB_ONLINE" records
// the user's pending inconsistencies, lists them modally and resets them afterwards, each block
// in a transaction of its own; with nothing to list the error is shown translated; a listing
// that fails still resets; the lower-case marker is an ordinary error.

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <sqlite3.h>

#include "data/Utilities.h"
#include "engine/Connection.h"
#include "engine/DateTime.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "tests/module/ModuleFixture.h"
#include "tests/support/ModalDriver.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/EventGuard.h"

namespace {

using Form = TF_ProcessarContabilizacaoInconsistencia;

const QString Usuario = QStringLiteral("COMPRADOR");

// A description longer than the list's 250 characters, with accents and the "Nº" sign.
QString descricaoLonga()
{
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
    explicit BlockTrace(dbe::Connection &connection) : m_db(connection.sqliteHandle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &BlockTrace::onStatement, this);
    }
    ~BlockTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    BlockTrace(const BlockTrace &) = delete;
    BlockTrace &operator=(const BlockTrace &) = delete;

    const QStringList &events() const { return m_events; }

private:
    static int onStatement(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<BlockTrace *>(context);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))).trimmed().toUpper();
        if (sql == QLatin1String("BEGIN") || sql == QLatin1String("COMMIT") || sql == QLatin1String("ROLLBACK"))
            self->m_events << sql;
        else if (sql.contains(QLatin1String("PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA")))
            self->m_events << QStringLiteral("grava");
        else if (sql.contains(QLatin1String("PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA")))
            self->m_events << QStringLiteral("zera");
        else if (sql.startsWith(QLatin1String("DELETE FROM DURVO_FIS__INCONSISTENCIA_CONTABILIZACAO")))
            self->m_events << QStringLiteral("delete");
        return 0;
    }

    sqlite3 *m_db;
    QStringList m_events;
};

const QStringList BothBlocks{QStringLiteral("BEGIN"), QStringLiteral("grava"), QStringLiteral("COMMIT"),
                             QStringLiteral("BEGIN"), QStringLiteral("zera"),  QStringLiteral("delete"),
                             QStringLiteral("COMMIT")};

// What the list showed while it was open.
struct ListSeen
{
    bool opened = false;
    bool modal = false;
    QString caption;
    QStringList headers;
    QStringList rows;              // the grid's cells of each row joined by "|"
    QString total;
    QString empresa;
    QString periodo;
    int sessionRows = -1;          // rows of the session's list table while the list is open
    QString gridName;              // the grid's accessible name
    bool imprimeCaption = false;
};

} // namespace

class TestInconsistencia : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ModuleFixture> m_fixture;
    QDate m_today;

    testsupport::FixtureDatabase &db() { return *m_fixture->db; }

    void addPending(int id, const QString &user, int company, const QDate &date, const QString &chave,
                    const QString &especie, const QString &documento, const QString &descricao)
    {
        db().exec(QStringLiteral("INSERT INTO DURVO_FIS__INCONSISTENCIA_PENDENTE (ID_INCONSISTENCIA_PENDENTE, "
                                 "USUARIO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                  {id, user, company, dbe::toDays(QDateTime(date, QTime())), chave, especie, documento, descricao});
    }

    // The user's three postings (inserted out of order) and one of another user.
    void addUserRows()
    {
        addPending(1, Usuario, 1, m_today, QStringLiteral("K-3"), QStringLiteral("NFE"), QStringLiteral("DOC-3"),
                   QStringLiteral("Período contábil fechado."));
        addPending(2, Usuario, 3, m_today.addDays(-1), QStringLiteral("K-2"), QStringLiteral("NFE"),
                   QStringLiteral("DOC-2"), QStringLiteral("Conta 1.1.3.02 não encontrada."));
        addPending(3, Usuario, 1, m_today.addDays(-1), QStringLiteral("K-1"), QStringLiteral("CTE"),
                   QStringLiteral("DOC-1"), descricaoLonga());
    }

    QStringList pendingKeys()
    {
        const QVariant keys = db().value(QStringLiteral(
            "SELECT group_concat(CHAVE, ',') FROM (SELECT CHAVE FROM DURVO_FIS__INCONSISTENCIA_PENDENTE ORDER BY CHAVE)"));
        return keys.isNull() ? QStringList() : keys.toString().split(QLatin1Char(','));
    }

    int sessionRows()
    {
        dbe::Query count;
        count.setSql(QStringLiteral("SELECT COUNT(*) N FROM DURVO_FIS.INCONSISTENCIA_CONTABILIZACAO"));
        count.open();
        return count.fieldByName(QStringLiteral("N")).asInteger();
    }

    // Raises the error as the database does (its substitute routine fails with the marker) or as
    // a plain error with the given text, from inside an event handler.
    static void raise(bool viaDatabase, const QString &text)
    {
        ui::guard([&] {
            if (!viaDatabase)
                throw dbe::Error(text);
            dbe::Query falha;
            falha.setSql(QStringLiteral("BEGIN DURVO_FIS.PKG_TESTE_CONTABIL.falha_ctb_online(:motivo); END;"));
            falha.paramByName(QStringLiteral("motivo")).setAsString(text);
            falha.execSql();
        });
    }

    void watchTheList(ListSeen &seen)
    {
        ui::whenModalOpens([this, &seen](QWidget *window) {
            auto *form = qobject_cast<Form *>(window);
            QVERIFY2(form, qPrintable(window->objectName()));
            seen.opened = true;
            seen.modal = form->isModal();
            seen.caption = form->windowTitle();
            ui::DataGrid *grid = form->cxGrid1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                seen.headers << grid->model()->headerData(c, Qt::Horizontal).toString();
            while (grid->model()->canFetchMore({}))
                grid->model()->fetchMore({});
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    cells << grid->model()->index(r, c).data().toString();
                seen.rows << cells.join(QLatin1Char('|'));
            }
            seen.total = form->cxGrid1Rodape->text();
            seen.empresa = form->sEmpresaContabil;
            seen.periodo = form->sPeriodoContabil;
            seen.sessionRows = sessionRows();
            seen.gridName = QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name);
            seen.imprimeCaption = form->B_Imprime->caption() == QStringLiteral("&Imprime");
            // The user closes the list with Esc from the grid.
            QVERIFY(QTest::qWaitForWindowActive(form));
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Escape);
            if (form->isVisible()) {
                QTest::qFail("Esc did not close the list", __FILE__, __LINE__);
                form->reject();
            }
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("ERP_MODULE_CONFIG", "/nonexistent/module.conf");
        m_fixture = std::make_unique<ModuleFixture>();
        module::dbSync(&db().connection());
        m_today = DataHoraServidor().date();
        db().exec(QStringLiteral("INSERT INTO DURVO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Usinagem Três Irmãos')"));
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void init()
    {
        db().exec(QStringLiteral("DELETE FROM DURVO_FIS__INCONSISTENCIA_PENDENTE"));
        addPending(9, QStringLiteral("GERENTE"), 1, m_today, QStringLiteral("G-1"), QStringLiteral("NFE"),
                   QStringLiteral("DOC-9"), QStringLiteral("De outro usuário."));
    }

    void cleanup() { ui::clearModalCallbacks(); }

    void markerPath_data()
    {
        QTest::addColumn<bool>("viaDatabase");
        QTest::addColumn<QString>("raised");
        QTest::addColumn<bool>("userRows");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QString>("shown");           // the error dialog's text; empty: not shown
        QTest::addColumn<QStringList>("pendingAfter");

        const QStringList everyKey{"G-1", "K-1", "K-2", "K-3"};
        QTest::newRow("marker with rows: listed, then reset")
            << true << "Lote 12 sem conta" << true << true << BothBlocks << QString() << QStringList{"G-1"};
        QTest::newRow("marker without rows: both blocks, then the translated error")
            << true << "Lote 12 sem conta" << false << false << BothBlocks
            << "A contabilização on-line falhou: Lote 12 sem conta" << QStringList{"G-1"};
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
        ui::whenModalOpens([&secondWindow](QWidget *window) {
            secondWindow = true;
            window->close();
        });
        F_Erro->sMensagemTecnica.clear();
        BlockTrace trace(db().connection());
        raise(viaDatabase, raised);

        QVERIFY(!secondWindow);
        QCOMPARE(ui::pendingModalCallbacks(), 1);
        QCOMPARE(trace.events(), blocks);
        QCOMPARE(sessionRows(), 0);
        QCOMPARE(pendingKeys(), pendingAfter);
        if (!listed) {
            QVERIFY(dialogOpened);
            QCOMPARE(dialogText, shown);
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
        QCOMPARE(list.sessionRows, 3);
        QCOMPARE(list.empresa, QStringLiteral("USINAGEM TRêS IRMãOS"));
        QCOMPARE(list.periodo, hoje + QStringLiteral(" a ") + hoje);
        QCOMPARE(list.gridName, QStringLiteral("Inconsistências Contábeis"));
        QVERIFY(list.imprimeCaption);
    }

    // The list cannot be made (here its company name cannot be read): the reset block still runs,
    // the user's rows are done with, and the failure goes on to the caller.
    void listingFailsResetStillRuns()
    {
        addUserRows();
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
                F_Erro->Translate(nullptr, dbe::Error(QStringLiteral("ORA-20100: CTB_ONLINE - Lote 12 sem conta")));
            } catch (const dbe::Error &error) {
                failure = error.message();
            }
            QCOMPARE(trace.events(), BothBlocks);
        }
        db().exec(QStringLiteral("ALTER TABLE DURVO_FIS__EMPRESA_AUSENTE RENAME TO DURVO_FIS__EMPRESA"));
        QVERIFY2(failure.contains(QLatin1String("EMPRESA"), Qt::CaseInsensitive), qPrintable(failure));
        QVERIFY(!opened);
        QCOMPARE(sessionRows(), 0);
        QCOMPARE(pendingKeys(), QStringList{"G-1"});
    }
};

QTEST_MAIN(TestInconsistencia)
#include "tst_errors_inconsistencia.moc"
