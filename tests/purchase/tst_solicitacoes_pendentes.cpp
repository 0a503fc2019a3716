// The pending requests viewer (TF_SolicitacoesPendentes) on a small development database: which
// requests of a material it lists with and without write-off, their pending quantities, the
// order, the footer total, the number formats, and the keyboard and screen-reader view of it.

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include "engine/DateTime.h"
#include "purchase/U_SolicitacoesPendentes.h"
#include "tests/support/FixtureDatabase.h"
#include "tests/support/ScreenDriver.h"
#include "ui/Actions.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"

using testsupport::FixtureDatabase;

namespace {

constexpr int Material = 10;
constexpr int OutroMaterial = 20;
constexpr int Ano = 2026;
const QDateTime DataBase(QDate(2026, 6, 15), QTime(14, 30));

double dia(int mes, int dia, const QTime &hora = QTime(0, 0))
{
    return dbe::toDays(QDateTime(QDate(Ano, mes, dia), hora));
}

struct Solicitacao
{
    int numero;
    int empresa;
    int almoxarifado;
    double data;
    QVariant quantidade;
    const char *aprovado;
    QVariant baixa = {};           // DATA_BAIXA
    QVariant numeroProcesso = {};  // a purchase order's number, same year
    QVariant itemCompra = {};
    int material = Material;
};

// Requests of the material in company 1, warehouse 1 unless said otherwise; the base date is
// 15/06 at 14:30.
const QList<Solicitacao> &solicitacoes()
{
    static const QList<Solicitacao> rows{
        {1, 1, 1, dia(6, 1), 10, "S"},
        {2, 1, 2, dia(6, 10), 5, "P"},                           // another warehouse
        {3, 2, 1, dia(6, 12), 7, "S"},                           // another company
        {4, 1, 1, dia(6, 15, QTime(18, 0)), 3, "S"},             // the base day, later hour
        {5, 1, 1, dia(6, 16), 4, "S"},                           // after the base day
        {6, 1, 1, dia(6, 2), 8, "N"},                            // rejected
        {7, 1, 1, dia(6, 3), 9, "S", {}, {}, 55},                // already has a purchase item
        {8, 1, 1, dia(6, 4), 6, "S", dia(6, 5)},                 // written off before the base date
        {9, 1, 1, dia(6, 5), 2, "S", dia(6, 20)},                // written off after it
        {10, 1, 1, dia(6, 6), 11, "S", {}, 500},                 // covered by purchase order 500
        {11, 1, 1, dia(6, 7), 1.5, "P"},                         // the request being edited
        {12, 1, 1, dia(6, 8), 100, "S", {}, {}, {}, OutroMaterial},
        {14, 1, 1, dia(6, 9), 12, "S", {}, 501},                 // order 501 does not exist
    };
    return rows;
}

struct Ambiente
{
    FixtureDatabase db;
    explicit Ambiente(int baixa, bool emEstoque)
    {
        db.bindAlias();
        db.exec(QStringLiteral("UPDATE DURVO__CONFIG_DURVO SET UTILIZA_BAIXA_SOLICIT_COMPRA = ?1"), {baixa});
        if (emEstoque)
            db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (?1, 1)"),
                    {Material});
        db.exec(QStringLiteral("INSERT INTO DURVO_MAT__ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, "
                               "DATA_EMISSAO) VALUES (?1, 500, 1, ?2)"),
                {Ano, dia(6, 6)});
        for (const Solicitacao &s : solicitacoes()) {
            db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, "
                                   "CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, DATA, CODIGO_MATERIAL, QUANTIDADE, APROVADO, "
                                   "DATA_BAIXA, ANO_PROCESSO, NUMERO_PROCESSO, ID_ITEM_COMPRA) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"),
                    {Ano, s.numero, s.empresa, s.almoxarifado, s.data, s.material, s.quantidade,
                     QString::fromLatin1(s.aprovado), s.baixa, s.numeroProcesso.isNull() ? QVariant() : QVariant(Ano),
                     s.numeroProcesso, s.itemCompra});
        }
    }
};

// The grid's rows as shown: "number: quantity", in order.
QStringList linhas(ui::DataGrid &grid)
{
    QStringList rows;
    const int numero = grid.columnOf(QStringLiteral("NUMERO_SOLICITACAO"));
    const int quantidade = grid.columnOf(QStringLiteral("QUANTIDADE"));
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        rows << grid.model()->index(row, numero).data().toString() + QStringLiteral(": ")
                + grid.model()->index(row, quantidade).data().toString();
    return rows;
}

} // namespace

class TestSolicitacoesPendentes : public QObject
{
    Q_OBJECT

private slots:
    void listaPendentes_data();
    void listaPendentes();
    void nuloValeQualquer_data();
    void nuloValeQualquer();
    void formatos_data();
    void formatos();
    void somenteSairPeloTeclado();
};

void TestSolicitacoesPendentes::listaPendentes_data()
{
    QTest::addColumn<int>("baixa");
    QTest::addColumn<bool>("emEstoque");
    QTest::addColumn<int>("empresa");
    QTest::addColumn<int>("almoxarifado");
    QTest::addColumn<QVariant>("numeroEditado");
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<QString>("total");

    // Without write-off: up to the base day (its later hour included), approved or awaiting,
    // without purchase item, not covered by an existing order, the edited request left out;
    // written-off requests count in full (the write-off is not in use).
    QTest::newRow("sem baixa") << 0 << true << 1 << 1 << QVariant(11)
                               << QStringList{"1: 10,00", "8: 6,00", "9: 2,00", "14: 12,00", "4: 3,00"} << " 33,00";
    QTest::newRow("sem baixa, sem estoque") << 0 << false << 1 << 1 << QVariant(11)
                                            << QStringList{"1: 10,00", "8: 6,00", "9: 2,00", "14: 12,00", "4: 3,00"}
                                            << " 33,00";
    QTest::newRow("sem baixa, almoxarifado 0: todos") << 0 << true << 1 << 0 << QVariant(11)
                                                      << QStringList{"1: 10,00", "8: 6,00", "9: 2,00", "14: 12,00",
                                                                     "2: 5,00", "4: 3,00"}
                                                      << " 38,00";
    QTest::newRow("sem baixa, empresa 0: todas, por empresa") << 0 << true << 0 << 1 << QVariant(11)
                                                              << QStringList{"1: 10,00", "8: 6,00", "9: 2,00",
                                                                             "14: 12,00", "4: 3,00", "3: 7,00"}
                                                              << " 40,00";
    QTest::newRow("sem baixa, solicitacao ainda sem numero") << 0 << true << 1 << 1 << QVariant()
                                                             << QStringList{"1: 10,00", "8: 6,00", "9: 2,00",
                                                                            "11: 1,50", "14: 12,00", "4: 3,00"}
                                                             << " 34,50";
    // With write-off: the quantity less what was written off up to the base day (request 8 in
    // full: 0; request 9 written off later: in full); orders do not matter; the edited request
    // is left out here too (it is not pending for itself).
    QTest::newRow("com baixa") << 1 << true << 1 << 1 << QVariant(11)
                               << QStringList{"1: 10,00", "8: 0,00", "9: 2,00", "10: 11,00", "14: 12,00", "4: 3,00"}
                               << " 38,00";
    QTest::newRow("com baixa, solicitacao ainda sem numero") << 1 << true << 1 << 1 << QVariant()
                                                             << QStringList{"1: 10,00", "8: 0,00", "9: 2,00", "10: 11,00",
                                                                            "11: 1,50", "14: 12,00", "4: 3,00"}
                                                             << " 39,50";
    QTest::newRow("com baixa, material fora do estoque") << 1 << false << 1 << 1 << QVariant(11) << QStringList{}
                                                         << " 0,00";
}

void TestSolicitacoesPendentes::listaPendentes()
{
    QFETCH(int, baixa);
    QFETCH(bool, emEstoque);
    QFETCH(int, empresa);
    QFETCH(int, almoxarifado);
    QFETCH(QVariant, numeroEditado);
    QFETCH(QStringList, esperado);
    QFETCH(QString, total);

    Ambiente ambiente(baixa, emEstoque);
    const QStringList antes = ambiente.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA"));
    TF_SolicitacoesPendentes tela;
    tela.atualiza_Grid(Material, empresa, almoxarifado, DataBase, numeroEditado.isNull() ? QVariant() : QVariant(Ano),
                       numeroEditado);
    QVERIFY(testsupport::showActive(&tela));
    QCOMPARE(linhas(*tela.cxGrid1), esperado);
    QCOMPARE(tela.cxGrid1Rodape->summaryText(QStringLiteral("QUANTIDADE")), total);
    // Read-only: nothing changed.
    QCOMPARE(ambiente.db.tableRows(QStringLiteral("DURVO_MAT__SOLICITACAO_COMPRA")), antes);
}

void TestSolicitacoesPendentes::nuloValeQualquer_data()
{
    QTest::addColumn<QVariant>("empresa");
    QTest::addColumn<QVariant>("almoxarifado");
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<QString>("total");
    const QStringList daEmpresa1NoAlmoxarifado1{"1: 10,00", "8: 6,00", "9: 2,00", "14: 12,00"};
    QTest::newRow("sem empresa nem almoxarifado") << QVariant() << QVariant()
                                                  << daEmpresa1NoAlmoxarifado1 + QStringList{"2: 5,00", "4: 3,00", "3: 7,00"}
                                                  << " 45,00";
    QTest::newRow("sem almoxarifado") << QVariant(1) << QVariant()
                                      << daEmpresa1NoAlmoxarifado1 + QStringList{"2: 5,00", "4: 3,00"} << " 38,00";
    QTest::newRow("sem empresa") << QVariant() << QVariant(1)
                                 << daEmpresa1NoAlmoxarifado1 + QStringList{"4: 3,00", "3: 7,00"} << " 40,00";
}

// A request without a company or warehouse (null) is read as any company or warehouse, as the
// editor's stock panel reads it, not as none.
void TestSolicitacoesPendentes::nuloValeQualquer()
{
    QFETCH(QVariant, empresa);
    QFETCH(QVariant, almoxarifado);
    QFETCH(QStringList, esperado);
    QFETCH(QString, total);
    Ambiente ambiente(0, true);
    TF_SolicitacoesPendentes tela;
    tela.atualiza_Grid(Material, empresa, almoxarifado, DataBase, Ano, 11);
    QVERIFY(testsupport::showActive(&tela));
    QCOMPARE(linhas(*tela.cxGrid1), esperado);
    QCOMPARE(tela.cxGrid1Rodape->summaryText(QStringLiteral("QUANTIDADE")), total);
}

void TestSolicitacoesPendentes::formatos_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("quantidade");
    QTest::addColumn<QString>("total");
    QTest::newRow("zero") << 0.0 << "0,00" << " 0,00";
    QTest::newRow("milhares") << 1234567.891 << "1.234.567,89" << " 1.234.567,89";
    QTest::newRow("negativo") << -1234.5 << "-1.234,50" << "- 1.234,50";
    QTest::newRow("fracao") << 0.125 << "0,13" << " 0,13";
}

// "###,##0.00" in the grid, " ,0.00;- ,0.00" in the footer, with the Brazilian separators.
void TestSolicitacoesPendentes::formatos()
{
    QFETCH(double, valor);
    QFETCH(QString, quantidade);
    QFETCH(QString, total);
    FixtureDatabase db;
    db.bindAlias();
    db.exec(QStringLiteral("INSERT INTO DURVO_MAT__SOLICITACAO_COMPRA (ANO_SOLICITACAO, NUMERO_SOLICITACAO, CODIGO_EMPRESA, "
                           "CODIGO_ALMOXARIFADO, DATA, CODIGO_MATERIAL, QUANTIDADE, APROVADO) "
                           "VALUES (?1, 1, 1, 1, ?2, ?3, ?4, 'S')"),
            {Ano, dia(6, 1), Material, valor});
    TF_SolicitacoesPendentes tela;
    tela.atualiza_Grid(Material, 1, 1, DataBase, Ano, 99);
    QVERIFY(testsupport::showActive(&tela));
    QCOMPARE(linhas(*tela.cxGrid1), QStringList{QStringLiteral("1: ") + quantidade});
    QCOMPARE(tela.cxGrid1Rodape->summaryText(QStringLiteral("QUANTIDADE")), total);
}

// Only "Sair" on the tool bar; the grid is announced by name, the total by its own name with
// its figure; Esc closes.
void TestSolicitacoesPendentes::somenteSairPeloTeclado()
{
    Ambiente ambiente(0, true);
    TF_SolicitacoesPendentes tela;
    tela.atualiza_Grid(Material, 1, 1, DataBase, Ano, 11);
    QVERIFY(testsupport::showActive(&tela));
    QCOMPARE(tela.windowTitle(), QString::fromUtf8("Solicitações Pendentes"));
    for (QWidget *oculto : QList<QWidget *>{tela.B_Localiza, tela.b_detalhe, tela.b_imprime, tela.b_grafico})
        QVERIFY2(!oculto->isVisible(), qPrintable(oculto->objectName()));
    QVERIFY(tela.B_Sair->isVisible());
    const QStringList titulos{"Empresa", "Data", "Ano", "Número", "Quantidade"};
    for (int column = 0; column < titulos.size(); ++column)
        QCOMPARE(tela.cxGrid1->model()->headerData(column, Qt::Horizontal).toString(), titulos.at(column));

    QAccessibleInterface *total =
        QAccessible::queryAccessibleInterface(tela.cxGrid1Rodape->summaryCell(QStringLiteral("QUANTIDADE")));
    QVERIFY(total);
    QCOMPARE(total->text(QAccessible::Name), QStringLiteral("Total da Quantidade"));
    QCOMPARE(total->text(QAccessible::Description), QStringLiteral(" 33,00"));
    QAccessibleInterface *grade = QAccessible::queryAccessibleInterface(tela.cxGrid1);
    QVERIFY(grade);
    QCOMPARE(grade->text(QAccessible::Name), QString::fromUtf8("Solicitações Pendentes"));

    QTest::keyClick(tela.cxGrid1, Qt::Key_Escape);
    QVERIFY(!tela.isVisible());
}

QTEST_MAIN(TestSolicitacoesPendentes)
#include "tst_solicitacoes_pendentes.moc"
