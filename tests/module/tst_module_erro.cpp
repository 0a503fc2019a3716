// TF_Erro: the database's text for the technical message, the clipboard copy, closing by Enter
// and OK, and the errors that reach it from guarded event handlers.

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "tests/module/ModuleFixture.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "errors/U_Erro.h"
#include "ui/EventGuard.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScriptedMessages.h"

namespace {

// What the dialog showed while it was open.
struct Seen
{
    bool opened = false;
    QString memo;
    bool memoHasFocus = false;
};

void closeWhenOpen(Seen &seen, const std::function<void(TF_Erro *)> &close)
{
    ui::whenModalOpens([&seen, close](QWidget *window) {
        auto *dialog = qobject_cast<TF_Erro *>(window);
        QVERIFY(dialog);
        seen.opened = true;
        seen.memo = dialog->Memo1->toPlainText();
        seen.memoHasFocus = dialog->Memo1->hasFocus();
        close(dialog);
    });
}

} // namespace

class TestErro : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ModuleFixture> m_fixture;

    void addErrorText(int id, const QString &pattern, const QString &message)
    {
        m_fixture->db->exec(QStringLiteral("INSERT INTO DURVO__MENSAGEM_ERRO (ID_MENSAGEM_ERRO, PADRAO, MENSAGEM) VALUES (?1, ?2, ?3)"),
                            {id, pattern, message});
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("ERP_MODULE_CONFIG", "/nonexistent/module.conf");
        m_fixture = std::make_unique<ModuleFixture>();
        module::dbSync(&m_fixture->db->connection());
        // Checked before the seeded texts (lower ID).
        addErrorText(1, QStringLiteral("TESTE-DUAS-LINHAS"), QStringLiteral("Primeira linha\nSegunda linha"));
        addErrorText(2, QStringLiteral("TESTE-SEM-TEXTO"), QString());
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void cleanup() { ui::clearModalCallbacks(); }

    void dialogAsTheUserSeesIt()
    {
        QVERIFY(F_Erro);
        QCOMPARE(F_Erro->size(), QSize(479, 208));
        QVERIFY(F_Erro->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(F_Erro->windowTitle(), QStringLiteral("Mensagem"));
        QCOMPARE(F_Erro->SpeedButton1->text(), QStringLiteral("&OK"));
        QVERIFY(F_Erro->Memo1->isReadOnly());
        QCOMPARE(F_Erro->PopupMenu1->actions(),
                 (QList<QAction *>{F_Erro->Copiarinformaestcnicas1, F_Erro->Fechar1}));
        QCOMPARE(F_Erro->Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
        QCOMPARE(F_Erro->Fechar1->text(), QStringLiteral("Fechar"));
        QCOMPARE(F_Erro->Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
    }

    void memoShowsTheDatabaseText_data()
    {
        QTest::addColumn<QString>("technical");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unique key")
            << "ORA-00001: unique constraint (DURVO_MAT.PK_SOLICITACAO_COMPRA) violated"
            << "Já existe um registro com esta chave (DURVO_MAT.PK_SOLICITACAO_COMPRA). Verifique os dados informados.";
        QTest::newRow("no translation: the technical text") << "Falha sem tradução" << "Falha sem tradução";
        QTest::newRow("two lines") << "TESTE-DUAS-LINHAS no servidor" << "Primeira linha\nSegunda linha";
        QTest::newRow("null result: empty memo") << "TESTE-SEM-TEXTO" << "";
        // Only the exact upper-case marker is the accounting path (tests/errors covers it).
        QTest::newRow("marker in lower case")
            << "ctb_online: falha" << "A contabilização on-line falhou: falha";
    }

    void memoShowsTheDatabaseText()
    {
        QFETCH(QString, technical);
        QFETCH(QString, shown);
        Seen seen;
        closeWhenOpen(seen, [](TF_Erro *dialog) { dialog->SpeedButton1->click(); });
        F_Erro->Translate(nullptr, dbe::Error(technical));
        QVERIFY(seen.opened);
        QCOMPARE(seen.memo, shown);
        QCOMPARE(F_Erro->sMensagemTecnica, technical);
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
    }

    void enterClosesTheDialog_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void enterClosesTheDialog()
    {
        QFETCH(int, key);
        Seen seen;
        closeWhenOpen(seen, [key](TF_Erro *dialog) {
            QTest::keyClick(dialog->Memo1, Qt::Key(key));
            // Still open here means Enter did not close it: close it so the test goes on.
            if (dialog->isVisible()) {
                QTest::qFail("Enter did not close the dialog", __FILE__, __LINE__);
                dialog->reject();
            }
        });
        F_Erro->Translate(nullptr, dbe::Error(QStringLiteral("Falha")));
        QVERIFY(seen.opened);
        QVERIFY(seen.memoHasFocus);
        QCOMPARE(F_Erro->result(), int(QDialog::Accepted));
    }

    void copyPutsFiveLinesOnTheClipboard()
    {
        const QString technical = QStringLiteral("TESTE-DUAS-LINHAS em DURVO_MAT.SOLICITACAO_COMPRA");
        Seen seen;
        closeWhenOpen(seen, [](TF_Erro *dialog) {
            dialog->Copiarinformaestcnicas1->trigger();
            dialog->Fechar1->trigger();
        });
        QGuiApplication::clipboard()->clear();
        F_Erro->Translate(nullptr, dbe::Error(technical));
        QVERIFY(seen.opened);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("****** Mensagem Exibida ******\nPrimeira linha\nSegunda linha\n\n"
                                "****** Mensagem Técnica ******\n")
                     + technical);
    }

    // A real database error raised inside an event handler ends in the dialog, translated.
    void databaseErrorInAnEventHandler()
    {
        m_fixture->db->exec(QStringLiteral("INSERT INTO DURVO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (5, 'Cinco')"));
        Seen seen;
        closeWhenOpen(seen, [](TF_Erro *dialog) { dialog->SpeedButton1->click(); });
        ui::guard([] {
            dbe::Query insert;
            insert.setSql(QStringLiteral("INSERT INTO DURVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:c, :r)"));
            insert.paramByName(QStringLiteral("c")).setAsFloat(5);
            insert.paramByName(QStringLiteral("r")).setAsString(QStringLiteral("Outra cinco"));
            insert.execSql();
        });
        QVERIFY(seen.opened);
        QVERIFY2(seen.memo.startsWith(QStringLiteral("Já existe um registro com esta chave")), qPrintable(seen.memo));
        QVERIFY(F_Erro->sMensagemTecnica != seen.memo);
        QVERIFY(!F_Erro->sMensagemTecnica.isEmpty());
    }

    void silentAbortShowsNothing()
    {
        ui::ScriptedMessages messages;
        Seen seen;
        closeWhenOpen(seen, [](TF_Erro *dialog) { dialog->reject(); });
        ui::guard([] { dbe::abortSilently(); });
        QVERIFY(!seen.opened);
        QVERIFY(messages.shown().isEmpty());
    }

    // The translation query fails: the failure propagates, the dialog is not shown, the technical
    // message is kept. From an event handler both messages reach the plain error box.
    void translationQueryFails()
    {
        dbe::Database &database = m_fixture->database1();
        dbe::Connection *handle = database.handle();
        const QStringList params = database.params();
        database.setHandle(nullptr);
        database.setParams({});

        Seen seen;
        closeWhenOpen(seen, [](TF_Erro *dialog) { dialog->reject(); });
        QString failure;
        try {
            F_Erro->Translate(nullptr, dbe::Error(QStringLiteral("Erro original")));
        } catch (const dbe::Error &error) {
            failure = error.message();
        }
        QVERIFY(!failure.isEmpty());
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("Erro original"));

        {
            ui::ScriptedMessages messages;
            messages.expect(ui::MessageType::Error, QStringLiteral("Erro original\n") + failure);
            ui::guard([] { throw dbe::Error(QStringLiteral("Erro original")); });
        }
        QVERIFY(!seen.opened);

        database.setParams(params);
        database.setHandle(handle);
    }
};

QTEST_MAIN(TestErro)
#include "tst_module_erro.moc"
