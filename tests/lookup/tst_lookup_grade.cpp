// The lookups as a clerk uses them, on development databases whose dates carry times (SQLite, and
// PostgreSQL in the _pg variant): date-time columns compared by day, columns that show their
// content and fill the dialog, a width the user drags kept through searches, and a double click on
// the blank area under the rows.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "engine/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/C_PesquisaGlobal5Report.h"
#include "tests/lookup/LookupTestDriver.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/FixtureMain.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "ui/DataGrid.h"

using lookuptest::codigos;
using lookuptest::quandoAbrir;
using testsupport::FixtureDatabase;

namespace {

// The service orders of a company as the editors look them up.
const QString OrdensServico = QStringLiteral(
    "SELECT SEQUENCIAL_ORDEM_SERVICO \"Código\", DATA_ABERTURA \"Data Abertura\","
    " DESCRICAO_ORDEM_SERVICO \"Descrição\" FROM DURVO_MAN.ORDEM_SERVICO"
    " WHERE CODIGO_EMPRESA = :EMPRESA ORDER BY SEQUENCIAL_ORDEM_SERVICO");
constexpr int ColunaCodigo = 1;
constexpr int ColunaDescricao = 3;
constexpr int Contendo = 3;
constexpr int Empresa = 1;

// Orders opened at several times of 11, 12 and 13 May 2025, one without a date, and names long
// enough to be cut in a column of a hundred pixels.
struct Ambiente
{
    FixtureDatabase db;
    testsupport::ReportedErrors errors;

    Ambiente()
    {
        db.bindAlias();
        const QList<std::pair<QDateTime, QString>> ordens{
            {QDateTime(QDate(2025, 5, 11), QTime(23, 59, 59)), QStringLiteral("BOMBA CENTRIFUGA DA LINHA DE ENVASE NUMERO 2")},
            {QDateTime(QDate(2025, 5, 12), QTime(0, 0)), QStringLiteral("COMPRESSOR DE AR DO ALMOXARIFADO CENTRAL")},
            {QDateTime(QDate(2025, 5, 12), QTime(14, 35)), QStringLiteral("CORREIA TRANSPORTADORA DA EXPEDICAO")},
            {QDateTime(QDate(2025, 5, 13), QTime(8, 0)), QStringLiteral("MOTOR DA PRENSA HIDRAULICA")},
            {QDateTime(), QStringLiteral("ROLAMENTO AUTOCOMPENSADOR DE ESFERAS SEM DATA")},
        };
        int codigo = 0;
        for (const auto &[abertura, descricao] : ordens) {
            db.exec(QStringLiteral("INSERT INTO DURVO_MAN__ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA,"
                                   " DATA_ABERTURA, DESCRICAO_ORDEM_SERVICO) VALUES (?1, ?2, ?3, ?4)"),
                    {++codigo, Empresa, abertura.isValid() ? QVariant(abertura) : QVariant(), descricao});
        }
    }

    QVariant abrir(TF_PesquisaGlobal5 &dialog, int comparacao = Contendo, pgStyle estilo = pgWordSearch)
    {
        return dialog.Open(OrdensServico, ColunaCodigo, ColunaDescricao, comparacao, estilo, QString(),
                           {{QStringLiteral("EMPRESA"), Empresa}});
    }
};

// A search as the user makes it: the column and comparison chosen, the text typed, Enter.
void pesquisar(TF_PesquisaGlobal5 &d, const QString &coluna, const QString &comparacao, const QString &texto)
{
    d.ComboBox1->setFocus();
    d.ComboBox1->setCurrentText(coluna);
    QCOMPARE(d.ComboBox1->currentText(), coluna);
    d.ComboBox2->setCurrentText(comparacao);
    QCOMPARE(d.ComboBox2->currentText(), comparacao);
    d.Word_Search->setFocus();
    d.Word_Search->selectAll();
    QTest::keyClick(d.Word_Search, Qt::Key_Delete);
    QTest::keyClicks(d.Word_Search, texto);
    QTest::keyClick(d.Word_Search, Qt::Key_Return);
}

// A point of the grid's blank area under its last row.
QPoint areaVazia(ui::DataGrid &grid)
{
    const QPoint ponto(10, grid.viewport()->height() - 5);
    return grid.indexAt(ponto).isValid() ? QPoint() : ponto;
}

// The user's double click there (press, release, press, double click, release).
void duploCliqueNaAreaVazia(ui::DataGrid &grid)
{
    const QPoint ponto = areaVazia(grid);
    QVERIFY2(!ponto.isNull(), "the rows fill the grid");
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, ponto);
}

// The user drags the right edge of a column title by `dx` pixels.
void arrastarBorda(QHeaderView *header, int column, int dx)
{
    const int y = header->height() / 2;
    const QPoint borda(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, y);
    QWidget *area = header->viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, borda);
    QMouseEvent move(QEvent::MouseMove, QPointF(borda + QPoint(dx, 0)), area->mapToGlobal(QPointF(borda + QPoint(dx, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, borda + QPoint(dx, 0));
}

// Visible columns of the grid, left to right.
QList<int> colunasVisiveis(ui::DataGrid &grid)
{
    QList<int> colunas;
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        if (!grid.isColumnHidden(c))
            colunas << c;
    }
    return colunas;
}

} // namespace

class TestLookupGrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ui::clearModalCallbacks(); }
    void cleanup() { lookup::freeLookupDialogs(); }

    void datasComparadasPeloDia_data();
    void datasComparadasPeloDia();
    void colunasMostramOConteudo();
    void larguraDoUsuarioFicaNaPesquisa();
    void duploCliqueAbaixoDasLinhasAceita_data();
    void duploCliqueAbaixoDasLinhasAceita();
    void relatorioDuploCliqueAbaixoDasLinhas_data();
    void relatorioDuploCliqueAbaixoDasLinhas();
};

// --- dates ---------------------------------------------------------------------------------------

void TestLookupGrade::datasComparadasPeloDia_data()
{
    QTest::addColumn<QString>("comparacao");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QList<int>>("achadas");

    // 12/05/2025 holds orders 2 (midnight) and 3 (14:35); 1 is the last second of the 11th.
    QTest::newRow("=") << "=" << "12/05/2025" << QList<int>{2, 3};
    QTest::newRow("= um achado") << "=" << "13/05/2025" << QList<int>{4};
    QTest::newRow("<>") << "<>" << "12/05/2025" << QList<int>{1, 4};
    QTest::newRow("<") << "<" << "12/05/2025" << QList<int>{1};
    QTest::newRow("<= o dia todo") << "<=" << "12/05/2025" << QList<int>{1, 2, 3};
    QTest::newRow(">") << ">" << "12/05/2025" << QList<int>{4};
    QTest::newRow(">= o dia todo") << ">=" << "12/05/2025" << QList<int>{2, 3, 4};
    QTest::newRow("> da vespera") << ">" << "11/05/2025" << QList<int>{2, 3, 4};
    QTest::newRow("nenhuma") << "=" << "14/05/2025" << QList<int>{};
    // A LIKE reads the date as its text: by day too.
    QTest::newRow("Iniciado") << "Iniciado" << "12/05" << QList<int>{2, 3};
}

// "Data Abertura = 12/05/2025" finds every order of that day whatever its time; one order found
// is returned at once, several stay listed.
void TestLookupGrade::datasComparadasPeloDia()
{
    QFETCH(QString, comparacao);
    QFETCH(QString, data);
    QFETCH(QList<int>, achadas);
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    QList<int> vistas;
    bool ficouAberto = false;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        pesquisar(d, QStringLiteral("Data Abertura"), comparacao, data);
        ficouAberto = d.isVisible();
        vistas = codigos(*d.Query);
    });
    const QVariant result = ambiente.abrir(dialog);
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    if (achadas.size() == 1) {
        QVERIFY(!ficouAberto);
        QCOMPARE(result.toInt(), achadas.first());
    } else {
        QVERIFY(ficouAberto);
        std::sort(vistas.begin(), vistas.end());
        QCOMPARE(vistas, achadas);
    }
}

// --- columns ---------------------------------------------------------------------------------------

// The columns show whole codes, dates and descriptions, and together they fill the grid's width.
void TestLookupGrade::colunasMostramOConteudo()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        ui::DataGrid &grade = *d.DBGrid1;
        QHeaderView *cabecalho = grade.horizontalHeader();
        const QAbstractItemView &vista = grade;
        int total = 0;
        for (const int c : colunasVisiveis(grade)) {
            const int conteudo = std::max(vista.sizeHintForColumn(c), cabecalho->sectionSizeHint(c));
            QVERIFY2(cabecalho->sectionSize(c) >= conteudo,
                     qPrintable(QStringLiteral("column %1: %2 < %3").arg(c).arg(cabecalho->sectionSize(c)).arg(conteudo)));
            total += cabecalho->sectionSize(c);
        }
        QVERIFY2(total >= grade.viewport()->width(),
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(total).arg(grade.viewport()->width())));
        // The dialog did not outgrow the screen.
        QVERIFY(d.frameGeometry().width() <= d.screen()->availableGeometry().width());
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
    });
    QVERIFY(ambiente.abrir(dialog).isNull());
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
}

// A description column the user widened by dragging keeps its width through a search and a
// title click; the next opening fits the columns again.
void TestLookupGrade::larguraDoUsuarioFicaNaPesquisa()
{
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    int arrastada = 0;
    int depoisDaPesquisa = 0;
    int depoisDoTitulo = 0;
    QList<int> achadas;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        QHeaderView *cabecalho = d.DBGrid1->horizontalHeader();
        const int descricao = ColunaDescricao - 1;
        const int antes = cabecalho->sectionSize(descricao);
        arrastarBorda(cabecalho, descricao, 90);
        arrastada = cabecalho->sectionSize(descricao);
        QVERIFY2(arrastada > antes, qPrintable(QStringLiteral("%1 -> %2").arg(antes).arg(arrastada)));
        pesquisar(d, QStringLiteral("Descrição"), QStringLiteral("Contendo"), QStringLiteral("DA"));
        achadas = codigos(*d.Query);
        depoisDaPesquisa = cabecalho->sectionSize(descricao);
        const QPoint titulo(cabecalho->sectionViewportPosition(0) + cabecalho->sectionSize(0) / 2, cabecalho->height() / 2);
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, titulo);
        depoisDoTitulo = cabecalho->sectionSize(descricao);
        QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
    });
    QVERIFY(ambiente.abrir(dialog).isNull());
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    QCOMPARE(achadas.size() > 1, true);
    QCOMPARE(depoisDaPesquisa, arrastada);
    QCOMPARE(depoisDoTitulo, arrastada);
}

// --- double click under the rows ------------------------------------------------------------------

void TestLookupGrade::duploCliqueAbaixoDasLinhasAceita_data()
{
    QTest::addColumn<int>("estilo");
    QTest::newRow("so a grade") << int(pgSingle);
    QTest::newRow("com o painel de pesquisa") << int(pgWordSearch);
}

// The user moves to the second order and double-clicks the blank area under the rows: that order
// is accepted, as a double click on it would.
void TestLookupGrade::duploCliqueAbaixoDasLinhasAceita()
{
    QFETCH(int, estilo);
    Ambiente ambiente;
    TF_PesquisaGlobal5 dialog;
    quandoAbrir<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 &d) {
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QCOMPARE(d.DBGrid1->currentRow(), 1);
        duploCliqueNaAreaVazia(*d.DBGrid1);
    });
    const QVariant result = ambiente.abrir(dialog, Contendo, pgStyle(estilo));
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    QCOMPARE(result.toInt(), 2);
}

void TestLookupGrade::relatorioDuploCliqueAbaixoDasLinhas_data()
{
    QTest::addColumn<bool>("multipla");
    QTest::addColumn<QString>("pesquisa");
    QTest::addColumn<QStringList>("resultado");   // "<nenhuma>": still open, then cancelled

    QTest::newRow("multipla: marca a linha e aceita") << true << QString() << QStringList{"2"};
    QTest::newRow("simples: aceita a linha") << false << QString() << QStringList{"2", "COMPRESSOR DE AR DO ALMOXARIFADO CENTRAL"};
    QTest::newRow("sem linhas: fica aberto") << true << QStringLiteral("XYZ") << QStringList{"<nenhuma>"};
}

// In the report lookup a double click under the rows does what a double click on the grid does:
// with rows, the current one is ticked (multiple selection) and accepted; with none, nothing.
void TestLookupGrade::relatorioDuploCliqueAbaixoDasLinhas()
{
    QFETCH(bool, multipla);
    QFETCH(QString, pesquisa);
    QFETCH(QStringList, resultado);
    Ambiente ambiente;
    TF_PesquisaGlobal5Report dialog;
    dialog.parametrosPesquisa.Sql = multipla
        ? QStringLiteral("SELECT 0 SEL, SEQUENCIAL_ORDEM_SERVICO \"Código\", DESCRICAO_ORDEM_SERVICO \"Descrição\""
                         " FROM DURVO_MAN.ORDEM_SERVICO ORDER BY SEQUENCIAL_ORDEM_SERVICO")
        : QStringLiteral("SELECT SEQUENCIAL_ORDEM_SERVICO \"Código\", DESCRICAO_ORDEM_SERVICO \"Descrição\""
                         " FROM DURVO_MAN.ORDEM_SERVICO ORDER BY SEQUENCIAL_ORDEM_SERVICO");
    dialog.parametrosPesquisa.utilizaMultiplasSelecao = multipla;
    dialog.parametrosPesquisa.ResultField = 1;
    dialog.parametrosPesquisa.DefaultField = 2;
    bool ficouAberto = false;
    quandoAbrir<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report &d) {
        if (!pesquisa.isEmpty()) {
            d.Word_Search->setFocus();
            QTest::keyClicks(d.Word_Search, pesquisa);
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            QVERIFY(d.Query->isEmpty());
        } else {
            d.DBGrid1->setFocus();
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
            QCOMPARE(d.DBGrid1->currentRow(), 1);
        }
        duploCliqueNaAreaVazia(*d.DBGrid1);
        ficouAberto = d.isVisible();
    });
    const std::unique_ptr<QStringList> result = dialog.Open();
    QVERIFY2(ambiente.errors.isEmpty(), qPrintable(ambiente.errors.join('\n')));
    QCOMPARE(ficouAberto, !result);
    QCOMPARE(result ? *result : QStringList{QStringLiteral("<nenhuma>")}, resultado);
}

FIXTURE_TEST_MAIN(TestLookupGrade)
#include "tst_lookup_grade.moc"
