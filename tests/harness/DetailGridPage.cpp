// Harness pages of the record detail screen: a list of the demo's material families whose
// commands hand the current family to a small detail screen (name and the family's groups), in
// either generation, through the detail protocol: new, change, delete with its question, consult.

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>
#include <type_traits>

#include "engine/Query.h"
#include "engine/UpdateSql.h"
#include "framework/C_DetailGrid2.h"
#include "framework/C_DetailGrid5.h"
#include "tests/harness/HarnessRegistry.h"
#include "ui/DataControls.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/EventGuard.h"

namespace {

// Shows the material families in a list and passes the list's own query to a detail screen for
// each command. The button handler notes the current family code, calls the detail method, then
// re-runs the query and looks for that code again. When the detail screen is shown, FormShow binds
// its edits to MainTable and loads the groups of the family found there. Both parts are templates,
// so the two framework generations share the code and differ only in the base class and the
// arguments of the delete call.
constexpr int LarguraNome = 240;   // names are read whole

// The detail screen: the family's code and name, and its groups ordered by a clicked title.
template <class Base>
class FamiliaDetalhe : public Base
{
public:
    explicit FamiliaDetalhe(QWidget *parent)
        : Base(parent)
    {
        // Base is a template parameter, so its members are found only through this->; the bare
        // names would not compile.
        this->setWindowTitle(QStringLiteral("Família de Materiais"));
        QVBoxLayout *l = this->ClientLayout;
        const std::tuple<ui::DBEdit *, const char *, const char *> campos[] = {
            {m_codigo, "&Código", "CODIGO_FAMILIA"}, {m_nome, "&Nome", "NOME"}};
        for (const auto &[edit, legenda, campo] : campos) {
            l->addWidget(ui::captionLabel(QString::fromUtf8(legenda), edit, this->ClientArea));
            l->addWidget(edit);
            // The source has no data set yet; FormShow supplies it once MainTable can be used.
            edit->setDataSource(m_fonte);
            edit->setDataField(QLatin1String(campo));
        }
        m_nome->setCharCase(ui::CharCase::Upper);
        l->addWidget(ui::captionLabel(QStringLiteral("&Grupos"), m_grupos, this->ClientArea));
        l->addWidget(m_grupos);
        // Left closed here because the family code for the parameter is known only when the screen
        // is shown.
        m_queryGrupos->setSql(QStringList{
            QStringLiteral("SELECT CODIGO_GRUPO, NOME, ATIVO FROM DURVO_MAT.GRUPO WHERE CODIGO_FAMILIA = :CODIGO_FAMILIA")});
        m_grupos->setClassic(true);
        m_grupos->setColumns({{QStringLiteral("CODIGO_GRUPO"), QStringLiteral("Grupo")},
                              {QStringLiteral("NOME"), QStringLiteral("Nome"), -1, LarguraNome},
                              {QStringLiteral("ATIVO"), QStringLiteral("Ativo")}});
        m_grupos->setDataSource(m_fonteGrupos);
        QObject::connect(m_grupos, &ui::DataGrid::headerClicked, this,
                         [this](int column) { ui::guard([this, column] { this->CliqueTitulo(m_grupos, column); }); });
        this->FirstTabField = m_codigo;
        this->resize(460, 380);
    }

    void FormShow() override
    {
        // The base runs first, and only then is MainTable bound and read for the family code.
        Base::FormShow();
        m_fonte->setDataSet(this->MainTable);
        // One detail screen serves every command of its window, so the query may still hold the
        // previous family's groups. It is closed before the parameter changes and reopened with
        // the new code.
        m_queryGrupos->close();
        m_queryGrupos->paramByName(QStringLiteral("CODIGO_FAMILIA"))
            .setValue(this->MainTable->fieldByName(QStringLiteral("CODIGO_FAMILIA")).value());
        m_queryGrupos->open();
    }

private:
    ui::DataSource *m_fonte = new ui::DataSource(this);
    ui::DBEdit *m_codigo = new ui::DBEdit;
    ui::DBEdit *m_nome = new ui::DBEdit;
    // Must stay above m_fonteGrupos, whose initialiser uses this pointer.
    dbe::Query *m_queryGrupos = new dbe::Query(this);
    ui::DataSource *m_fonteGrupos = new ui::DataSource(this, m_queryGrupos);
    ui::DataGrid *m_grupos = new ui::DataGrid;
};

// The caller: the families with cached updates and their update statements, and the commands
// that hand the current row to the detail screen and re-run the query afterwards.
template <class Detalhe>
void abreFamilias(QWidget *parent, const QString &titulo)
{
    // Owns the queries, update statements, grid and detail screen as their parent, so closing the
    // window deletes them all together.
    auto *janela = new QDialog(parent);
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setWindowTitle(titulo);
    auto *familias = new dbe::Query(janela);
    familias->setSql(QStringLiteral("SELECT CODIGO_FAMILIA, NOME FROM DURVO_MAT.FAMILIA ORDER BY CODIGO_FAMILIA"));
    familias->setCachedUpdates(true);
    auto *atualiza = new dbe::UpdateSql(janela);
    atualiza->insertSql = {QStringLiteral("INSERT INTO DURVO_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (:CODIGO_FAMILIA, :NOME)")};
    // The code itself can be edited, so the row is found by its value before the edit. Changing
    // family 5 to 7 sets CODIGO_FAMILIA to 7 where it is still 5; with the new value in the WHERE,
    // no row 5 would match.
    atualiza->modifySql = {QStringLiteral("UPDATE DURVO_MAT.FAMILIA SET CODIGO_FAMILIA = :CODIGO_FAMILIA, NOME = :NOME "
                                          "WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA")};
    atualiza->deleteSql = {QStringLiteral("DELETE FROM DURVO_MAT.FAMILIA WHERE CODIGO_FAMILIA = :OLD_CODIGO_FAMILIA")};
    familias->setUpdateObject(atualiza);
    auto *fonte = new ui::DataSource(janela, familias);
    auto *grade = new ui::DataGrid(janela);
    grade->setColumns({{QStringLiteral("CODIGO_FAMILIA"), QStringLiteral("Código")},
                       {QStringLiteral("NOME"), QStringLiteral("Nome"), -1, LarguraNome}});
    grade->setDataSource(fonte);
    grade->setAccessibleName(QStringLiteral("Famílias"));
    auto *detalhe = new Detalhe(janela);

    auto *layout = new QVBoxLayout(janela);
    layout->addWidget(grade);
    auto *botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    // This lambda may capture by reference because it is called only while abreFamilias runs. The
    // click handler inside it lives on with the window, so it copies the query pointer and the
    // action.
    const auto comando = [&](const char *legenda, std::function<void()> acao) {
        auto *b = new QPushButton(QString::fromUtf8(legenda), janela);
        botoes->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, janela, [familias, acao] {
            ui::guard([&] {
                // Read before the action, which may move or delete the current row. An empty list
                // gives an invalid QVariant, and the search afterwards is then skipped.
                const QVariant atual = familias->isEmpty() ? QVariant() : familias->fieldByName(QStringLiteral("CODIGO_FAMILIA")).value();
                // If the action throws, the lines below do not run and the list is not re-queried.
                acao();
                // The caller re-runs its query and goes back to the row it was on.
                familias->close();
                familias->open();
                // After a new record this goes back to the family that was current before, not to
                // the one just added. After a delete the old code is normally gone, so there is
                // nothing to go back to.
                if (atual.isValid())
                    familias->locate({QStringLiteral("CODIGO_FAMILIA")}, {atual});
            });
        });
    };
    comando("&Novo", [familias, detalhe] { detalhe->NovoRegistro(*familias); });
    comando("&Altera", [familias, detalhe] { detalhe->AlteraRegistro(*familias); });
    // The generations take different arguments for ExcluiRegistro. With if constexpr the branch
    // not chosen is never instantiated, so each detail class needs only its own form of the call;
    // a plain if would have to compile both.
    if constexpr (std::is_base_of_v<TF_DetailGrid2, Detalhe>)
        comando("&Exclui", [familias, detalhe] { detalhe->ExcluiRegistro(*familias); });
    else
        comando("&Exclui", [familias, detalhe] { detalhe->ExcluiRegistro(*familias, true, TF_DetailGrid5::mrNone); });
    comando("&Consulta", [familias, detalhe] { detalhe->ConsultaRegistro(*familias); });
    botoes->addStretch();
    // Opened last, when the grid, the update object and the buttons are already connected.
    familias->open();
    janela->resize(420, 360);
    janela->show();
}

// Constructed during static initialisation, which adds the page to the registry without any call
// from elsewhere. Within this file generation 5 registers before generation 2.
const harness::Registration detalhe5(QStringLiteral("Tela de detalhe (geração 5): famílias de materiais"),
                                     [](QWidget *parent) {
                                         abreFamilias<FamiliaDetalhe<TF_DetailGrid5>>(parent, QStringLiteral("Famílias (detalhe, geração 5)"));
                                     });
const harness::Registration detalhe2(QStringLiteral("Tela de detalhe (geração 2): famílias de materiais"),
                                     [](QWidget *parent) {
                                         abreFamilias<FamiliaDetalhe<TF_DetailGrid2>>(parent, QStringLiteral("Famílias (detalhe, geração 2)"));
                                     });

} // namespace
